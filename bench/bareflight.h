// The flight with no key test and no trail drawn, flown by the plain exact
// step: the yardstick that the benchmarks hold the run loop against. Launches are the run loop's
// own (their one display call, the outline colour, comes once a flight), so both fly the same
// flights.
#pragma once

#include "sim/extended.h"
#include "sim/flightstep.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "sim/runloop.h"
#include "yardsticks/plainstep.h"

#include <cstdint>
#include <ctime>

inline void startbareflight(simstate &s, int planets, std::time_t seed) {
    s = simstate{};
    seedrandom(s, seed);
    s.planets.planetcount = static_cast<std::int16_t>(planets);
    generateplanets(s);
    newlaunch(s);
}

// Flies steps steps; returns a sum of the trail pixels, for the caller to
// keep so that the arithmetic is not optimised away.
template <stepresult (*step)(simstate &, trailpixel &) = plainadvance<ext, rootof>>
int bareflight(simstate &s, long long steps) {
    int checksum = 0;
    for (long long i = 0; i < steps; ++i) {
        trailpixel pixel;
        if (step(s, pixel) == stepresult::escaped) {
            newlaunch(s);
        } else {
            checksum += pixel.x + pixel.y + pixel.colour;
        }
    }
    return checksum;
}
