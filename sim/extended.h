// The number type of every extended intermediate of the simulation: the
// x87's long double where the processor has it, else the same format worked
// in software (or on request, to test the software type on x86-64). With it
// come the flight's expressions under their names (sim/extshapes.h), which
// the software type works whole.
#pragma once

#if defined(FLYBY_SOFT_EXTENDED)
#include "sim/softfused.h"

#include <cstdint>

using ext = softext;

inline ext rootof(double argument) {
    return softroot(argument);
}

inline double difference(double x, std::int16_t planet) {
    return softdifference(x, planet);
}
inline double squaresum(double a, double b) {
    return softsquaresum(a, b);
}
inline double roundroot(double a) {
    return softroundroot(a);
}
inline double inversecube(double square) {
    return softinversecube(square);
}
inline double lessproduct(double a, std::int16_t gm, double d, double k) {
    return softlessproduct(a, gm, d, k);
}
inline double addproduct(double v, double a, double dt) {
    return softaddproduct(v, a, dt);
}
#else
#include "sim/hardext.h"
#endif
