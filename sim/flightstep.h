// One step of the probe's flight.
#pragma once

#include "sim/lane.h"
#include "sim/low16.h"
#include "sim/state.h"

#include <cmath>
#include <cstdint>
#include <string>

enum class stepresult { plotted, escaped };

struct trailpixel {
    std::int16_t x, y;
    int colour; // unreduced: the screen keeps the low 4 bits
};

constexpr double escapedistance = 2000.0;

FLYBY_LANEBEGIN

// The trail pixel's coordinate for a probe coordinate (finite): what a step
// plots, and where a marker looks for the probe.
inline std::int16_t pixelof(double v) {
    return low16(std::ceil(v));
}

FLYBY_LANEEND

// The arithmetic of a step: move, attract, update the velocity and choose
// the trail pixel. No drawing. Escaped also covers a probe on a planet
// centre and a position or velocity that is no longer finite: the flight
// ends there instead of going on with numbers that mean nothing.
stepresult advanceprobe(simstate &s, trailpixel &pixel);

// A step with its trail pixel plotted.
stepresult flightstep(simstate &s);

// Up to count steps, each with its pixel, with no key test between them
// (the caller has counted the tests that find no key). On return count is
// the number flown; escaped when the last of them escaped.
stepresult flysteps(simstate &s, long long &count);

// The way of working the step in use ("x87", "soft", "fused", "lanes", "wide"):
// the fastest this build and processor have, unless FLYBY_STEP names
// another of them when the first step is taken.
const char *steppathname();
// Those this build and processor have (or, usable false, this build), fastest
// first, one space apart.
std::string steppathnames(bool usable = true);
// Takes the one named from here on; false, and no change, when this build
// or processor has no such way.
bool usesteppath(const char *name);
