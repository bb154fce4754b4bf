#!/usr/bin/python3
"""Pixel-exact circle outlines of radii 0 to 10, from a definition by
distance rather than from the incremental error term of the rasteriser:

    a pixel (x, y) off the centre belongs to the outline of radius r when,
    with p the larger and q the smaller of |x| and |y|, q <= p and p is the
    integer nearest to sqrt(r*r - q*q).

The midpoint rasteriser picks, at every step of its octant, the column
whose midpoint brackets the exact root, which is this nearest integer (a
tie would need r*r - q*q to be a square plus a quarter, which no integer
is); the two agree pixel for pixel at every radius below 600. Roots are
taken with integers only, so no rounding of a float enters. It wrote
tests/circletable.h:

    /usr/bin/python3 tests/reference/circle_reference.py > tests/circletable.h
"""
import math

RADII = range(0, 11)


def nearestroot(n):
    """The integer nearest to sqrt(n): (2a - 1)^2 <= 4n < (2a + 1)^2."""
    return (math.isqrt(4 * n) + 1) // 2


def outline(r):
    pixels = set()
    for x in range(-r, r + 1):
        for y in range(-r, r + 1):
            p, q = max(abs(x), abs(y)), min(abs(x), abs(y))
            if q <= p and p == nearestroot(r * r - q * q):
                pixels.add((x, y))
    return pixels


print("// Circle outlines of radii 0 to 10, one string a row from the top, '#'")
print("// for a lit pixel. Written by tests/reference/circle_reference.py; do not")
print("// edit by hand.")
print("#pragma once")
print()
print("#include <vector>")
print()
print("struct circleoutline {")
print("    int radius;")
print("    std::vector<const char *> rows;")
print("};")
print()
print("// clang-format off")
print("inline const circleoutline circleoutlines[] = {")
for r in RADII:
    pixels = outline(r)
    print(f"    {{{r}, {{")
    for y in range(-r, r + 1):
        row = "".join("#" if (x, y) in pixels else "." for x in range(-r, r + 1))
        print(f'        "{row}",')
    print("    }},")
print("};")
print("// clang-format on")
