#!/usr/bin/python3
"""An independent model of a flight, written from the rules rather than from
the C++ code, with numpy's 80-bit long double for the intermediates. It
printed the expected values of tests/flight_golden_test.cpp, and with
31337 1 200000 those of the run loop's escape test:

    /usr/bin/python3 tests/reference/flight_reference.py [SEED PLANETS STEPS]

(needs python3-numpy; the defaults are 1000 5 30000).

The field mode prints, for a clock, the planets it generates, the launch
points that follow and any further random trail colours, each with the
random state after it. It gave the planet tables of tests/planets_test.cpp
and the launch points, outline colours and random states of the run loop,
flight step and scenario key tests:

    /usr/bin/python3 tests/reference/flight_reference.py field SEED PLANETS LAUNCHES [COLOURS]
"""
import math
import sys
import numpy as np

E = np.longdouble
D = np.float64
assert np.finfo(E).nmant == 63, "needs x87 extended precision"



class Random:
    def __init__(self, clock):
        self.state = clock & 0xFFFF

    def below(self, n):
        self.state = (self.state * 22695477 + 1) % 2**32
        return ((self.state >> 16) & 0x7FFF) * n // 32768


def low16(v):
    v = int(v) & 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def field(rnd, count):
    planets = []
    for _ in range(count):
        t2 = rnd.below(20) + 46
        t3 = rnd.below(4) + 1
        gm = math.ceil(0.628 * t2 * t2 * t3)
        planets.append((rnd.below(600) + 41, rnd.below(450) + 31, gm))
    return planets


def launchpoint(rnd):
    """The launch point and the outline colour drawn after it."""
    sx = rnd.below(640) + 1
    sy = rnd.below(480) + 1
    return sx, sy, rnd.below(15) + 1


def printfield(seed, count, launches, colours):
    rnd = Random(seed)
    for i, (px, py, gm) in enumerate(field(rnd, count)):
        print(f"planet {i} x {px} y {py} gm {gm} radius {gm // 1000}")
    print(f"random state {rnd.state}")
    for i in range(launches):
        sx, sy, colour = launchpoint(rnd)
        print(f"launch {i + 1} x {sx} y {sy} colour {colour} random state {rnd.state}")
    for _ in range(colours):
        print(f"colour {rnd.below(15) + 1} random state {rnd.state}")


if len(sys.argv) > 1 and sys.argv[1] == "field":
    printfield(*(int(a) for a in sys.argv[2:5]), int(sys.argv[5]) if len(sys.argv) == 6 else 0)
    sys.exit(0)

SEED, PLANETS, STEPS = (int(a) for a in sys.argv[1:4]) if len(sys.argv) == 4 else (1000, 5, 30000)
rnd = Random(SEED)
planets = field(rnd, PLANETS)


def launch():
    sx, sy, _ = launchpoint(rnd)
    return [D(sx), D(sy), D(0), D(0)]


x, y, vx, vy = launch()
dt = D(0.25)
fnv = 0xCBF29CE484222325
state_fnv = 0xCBF29CE484222325
escapes = 0


def mix(h, value):
    return ((h ^ value) * 0x100000001B3) % 2**64


def bits(d):
    return int(np.array([d], dtype=D).view(np.uint64)[0])

for _ in range(STEPS):
    x = D(E(x) + E(vx) * E(dt))
    y = D(E(y) + E(vy) * E(dt))
    ax = ay = D(0)
    ddx = ddy = D(1000)
    escaped = False
    for px, py, gm in planets:
        dx = D(E(x) - E(px))
        dy = D(E(y) - E(py))
        dr = D(np.sqrt(E(D(E(dx) * E(dx) + E(dy) * E(dy)))))
        if dr > 2000 or dr == 0:
            escaped = True
            break
        k = D(E(1) / (E(dr) * E(dr) * E(dr)))
        ax = D(E(ax) - E(gm) * E(dx) * E(k))
        ay = D(E(ay) - E(gm) * E(dy) * E(k))
        ddx = min(ddx, dx)
        ddy = min(ddy, dy)
    if escaped:
        escapes += 1
        x, y, vx, vy = launch()
        continue
    ddr = D(np.sqrt(E(D(E(ddx) * E(ddx) + E(ddy) * E(ddy)))))
    vx = D(E(vx) + E(ax) * E(dt))
    vy = D(E(vy) + E(ay) * E(dt))
    shade = E(ddr) / E(10)
    colour = math.ceil(D(shade)) if shade < 165 else rnd.below(15) + 1
    for value in (low16(math.ceil(x)), low16(math.ceil(y)), colour):
        fnv = mix(fnv, value & 0xFFFFFFFF)
    for value in (x, y, vx, vy):
        state_fnv = mix(state_fnv, bits(value))

print(f"steps {STEPS} escapes {escapes}")
print(f"pixel hash 0x{fnv:016x}")
print(f"state hash 0x{state_fnv:016x}")
print(f"x {x.hex()} y {y.hex()} vx {vx.hex()} vy {vy.hex()}")
print(f"random state {rnd.state}")
