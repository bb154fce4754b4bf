// The run loop's step against the plain exact step, step by step over
// flights that reach the corners of its shortcuts: generated and loaded
// planet fields of every count, kicks and stops, relaunches, and probes
// placed below 16 and beyond 2^63 (where the offsets are worked in extended
// precision), at infinities and NaNs. Both steps fly copies of one state;
// after every step the hashes of the two states and pixels must agree.
#pragma once

#include "sim/extended.h"
#include "sim/flightstep.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "sim/runloop.h"
#include "yardsticks/plainstep.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

struct diffresult {
    long long steps = 0;
    long long escapes = 0;
    long long slowsteps = 0; // steps at a coordinate outside 16 <= |x| < 2^63
    long long mismatches = 0;
    long long firstmismatch = -1;
    std::uint64_t hash = 0xcbf29ce484222325u; // over every step of the new step
};

namespace flightdiff {

inline void mix(std::uint64_t &hash, std::uint64_t value) {
    hash = (hash ^ value) * 0x100000001b3u;
}

inline std::uint64_t statehash(const simstate &s, stepresult result, const trailpixel &pixel) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (double v : {s.x, s.y, s.vx, s.vy, s.ax, s.ay, s.dt}) {
        mix(h, std::bit_cast<std::uint64_t>(v));
    }
    mix(h, s.randstate);
    mix(h, result == stepresult::plotted ? 1u : 2u);
    if (result == stepresult::plotted) {
        mix(h, static_cast<std::uint16_t>(pixel.x));
        mix(h, static_cast<std::uint16_t>(pixel.y));
        mix(h, static_cast<std::uint32_t>(pixel.colour));
    }
    return h;
}

// A small generator of the test's own, apart from the flight's.
struct dice {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    std::int16_t word() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(next())); }
};

// A loaded field: any 16-bit words, as a scenario file can hold them, or
// planets bunched near the origin so that flights pass below 16.
inline void loadfield(simstate &s, dice &d) {
    planettable &p = s.planets;
    const int kind = d.below(4);
    p.planetcount = static_cast<std::int16_t>(d.below(21));
    for (int i = 0; i < p.planetcount; ++i) {
        if (kind == 0) {
            p.planetx[i] = d.word();
            p.planety[i] = d.word();
            p.planetgm[i] = d.word();
        } else {
            const int reach = kind == 1 ? 40 : 700;
            p.planetx[i] = static_cast<std::int16_t>(d.below(reach) - reach / 4);
            p.planety[i] = static_cast<std::int16_t>(d.below(reach) - reach / 4);
            p.planetgm[i] = static_cast<std::int16_t>(d.below(4000) - 500);
        }
    }
    s.startx = static_cast<std::int16_t>(kind == 1 ? d.below(30) - 5 : d.below(640) + 1);
    s.starty = static_cast<std::int16_t>(kind == 1 ? d.below(30) - 5 : d.below(480) + 1);
    restatlaunch(s);
}

// A probe put where the shortcuts stop: tiny, around 16, around 2^63 and
// 2^64, and not finite.
inline void placeprobe(simstate &s, dice &d) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double places[] = {0.0,
                             -0.0,
                             1e-300,
                             -3e-310,
                             0.7,
                             15.999999999999998,
                             16.0,
                             -16.0,
                             0x1p63,
                             -0x1p63,
                             0x1p64,
                             0x1.fffffffffffffp62,
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN(),
                             1e-20,
                             3.0,
                             -7.25,
                             0x1p-44 + 0x1p-60,
                             0x1p-49 + 0x1p-64};
    constexpr int placecount = sizeof places / sizeof places[0];
    double &target = d.below(2) ? s.x : s.y;
    const double base = places[d.below(placecount)];
    target = d.below(3) == 0 ? base : base + static_cast<double>(d.below(64) - 32) * 0x1p-6;
    if (d.below(4) == 0) {
        s.vx = static_cast<double>(d.below(17) - 8) * 0x1p-3;
    }
}

} // namespace flightdiff

// Flies steps steps from seed with both steps and counts the differences.
inline diffresult flydifferential(std::uint64_t seed, long long steps) {
    using namespace flightdiff;
    diffresult r;
    dice d{seed * 0x9e3779b97f4a7c15u + 1};
    simstate a{};
    seedrandom(a, static_cast<std::time_t>(seed));
    a.planets.planetcount = static_cast<std::int16_t>(1 + d.below(20));
    generateplanets(a);
    newlaunch(a);
    simstate b = a;
    for (long long i = 0; i < steps; ++i) {
        // Now and then what a key or a load does between steps, to both.
        if (d.below(512) == 0) {
            const int what = d.below(16);
            if (what < 8) {
                a.vx += d.below(3) - 1;
                a.vy += d.below(3) - 1;
            } else if (what < 9) {
                a.vx = a.vy = 0;
            } else if (what < 10) {
                newlaunch(a);
            } else if (what < 12) {
                loadfield(a, d);
            } else if (what < 14) {
                placeprobe(a, d);
            } else {
                a.planets.planetcount = static_cast<std::int16_t>(1 + d.below(20));
                generateplanets(a);
                newlaunch(a);
            }
            b = a;
        }
        trailpixel pa{}, pb{};
        const stepresult ra = advanceprobe(a, pa);
        const stepresult rb = plainadvance<ext, rootof>(b, pb);
        const double ux = std::fabs(a.x), uy = std::fabs(a.y);
        if (!(ux >= 16 && ux < 0x1p63) || !(uy >= 16 && uy < 0x1p63)) {
            ++r.slowsteps;
        }
        const std::uint64_t ha = statehash(a, ra, pa);
        mix(r.hash, ha);
        if (ha != statehash(b, rb, pb)) {
            if (r.mismatches++ == 0) {
                r.firstmismatch = i;
            }
            b = a;
        }
        ++r.steps;
        if (ra == stepresult::escaped) {
            ++r.escapes;
            newlaunch(a);
            b = a;
        }
    }
    return r;
}
