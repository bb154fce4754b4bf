// The flight's extended intermediates in hardware: the x87's long double.
#pragma once

#include "sim/extshapes.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#if LDBL_MANT_DIG != 64
#error "long double is not the x87 extended format here: configure with FLYBY_SOFT_EXTENDED=ON"
#endif

#include "sim/lane.h"

FLYBY_LANEBEGIN

using ext = long double;

// The root of a double argument, held in extended precision.
inline ext rootof(double argument) {
    return std::sqrt(ext(argument));
}

// The flight's expressions (sim/extshapes.h), as the x87 works them.
inline double difference(double x, std::int16_t planet) {
    return extshapes::difference<ext>(x, planet);
}
inline double squaresum(double a, double b) {
    return extshapes::squaresum<ext>(a, b);
}
inline double roundroot(double a) {
    return extshapes::roundroot<ext, rootof>(a);
}
inline double inversecube(double square) {
    return extshapes::inversecube<ext, rootof>(square);
}
// Both components of a planet's pull taken off the sums.
inline void lessproducts(double &ax, double &ay, std::int16_t gm, double dx, double dy, double k) {
    ax = extshapes::lessproduct<ext>(ax, gm, dx, k);
    ay = extshapes::lessproduct<ext>(ay, gm, dy, k);
}
// Both components of a velocity or position moved on by one step.
inline void addproducts(double vx, double vy, double ax, double ay, double dt, double &x,
                        double &y) {
    x = extshapes::addproduct<ext>(vx, ax, dt);
    y = extshapes::addproduct<ext>(vy, ay, dt);
}

FLYBY_LANEEND
