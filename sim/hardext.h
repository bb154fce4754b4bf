// The flight's extended intermediates in hardware: the x87's long double.
#pragma once

#include "sim/extshapes.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#if LDBL_MANT_DIG != 64
#error "long double is not the x87 extended format here: configure with FLYBY_SOFT_EXTENDED=ON"
#endif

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
inline double lessproduct(double a, std::int16_t gm, double d, double k) {
    return extshapes::lessproduct<ext>(a, gm, d, k);
}
inline double addproduct(double v, double a, double dt) {
    return extshapes::addproduct<ext>(v, a, dt);
}
