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
// Two planets at a time: the squares of their distances from the offsets
// a[0..1], b[0..1], and the inverse cubes of their roots.
inline void squaresums(const double *a, const double *b, double *square) {
    const fusedwork::doubles s =
        softsquaresums(fusedwork::doubles{a[0], a[1]}, fusedwork::doubles{b[0], b[1]});
    square[0] = s[0];
    square[1] = s[1];
}
inline void inversecubes(const double *square, double *k) {
    softinversecubes(fusedwork::doubles{square[0], square[1]}, k[0], k[1]);
}
inline void lessproducts(double &ax, double &ay, std::int16_t gm, double dx, double dy, double k) {
    softlessproducts(ax, ay, gm, dx, dy, k);
}
inline void addproducts(double vx, double vy, double ax, double ay, double dt, double &x,
                        double &y) {
    softaddproducts(vx, vy, ax, ay, dt, x, y);
}
#else
#include "sim/hardext.h"
#endif
