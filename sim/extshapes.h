// The extended expressions the flight is made of, each under a name, over
// any extended number type: worked one operation at a time, each
// intermediate held in the type and the result rounded to double once.
// The x87 build flies these as they stand; the software type's fused
// versions must give the same doubles, and fall back on these.
#pragma once

#include <cstdint>

#include "sim/lane.h"

FLYBY_LANEBEGIN

namespace extshapes {

// x - planet: a probe's offset from a planet's centre.
template <class num> double difference(double x, std::int16_t planet) {
    return static_cast<double>(num(x) - num(planet));
}

// a*a + b*b
template <class num> double squaresum(double a, double b) {
    return static_cast<double>(num(a) * num(a) + num(b) * num(b));
}

// The root of a double, rounded to double.
template <class num, num (*root)(double)> double roundroot(double a) {
    return static_cast<double>(root(a));
}

// 1 / dr^3, dr the root of square rounded to double.
template <class num, num (*root)(double)> double inversecube(double square) {
    const double dr = static_cast<double>(root(square));
    return static_cast<double>(num(1) / (num(dr) * num(dr) * num(dr)));
}

// a - gm*d*k: the sum of the pulls with one planet's term taken off.
template <class num> double lessproduct(double a, std::int16_t gm, double d, double k) {
    return static_cast<double>(num(a) - num(gm) * num(d) * num(k));
}

// v + a*dt: a velocity or position moved on by one step.
template <class num> double addproduct(double v, double a, double dt) {
    return static_cast<double>(num(v) + num(a) * num(dt));
}

} // namespace extshapes

FLYBY_LANEEND
