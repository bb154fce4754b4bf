// The flight's extended intermediates in software: the type and the
// flight's expressions under their names (sim/extshapes.h), which it works
// whole (sim/softfused.h).
#pragma once

#include "sim/lane.h"
#include "sim/softfused.h"

#include <cstdint>

#define FLYBY_SOFTSHAPES

FLYBY_LANEBEGIN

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
#if defined(FLYBY_OCTLANES)
// Planets worked side by side: eight with 512-bit vectors, four with 256 (the
// step itself takes softfused.h's entry points for them), else two.
constexpr int lanes = 8;
#elif defined(FLYBY_QUADLANES)
constexpr int lanes = 4;
#else
// Two planets at a time: the squares of their distances from the offsets
// a[0..1], b[0..1], and the inverse cubes of their roots.
constexpr int lanes = 2;
inline void squaresums(const double *a, const double *b, double *square) {
    const fusedwork::doubles s =
        softsquaresums(fusedwork::doubles{a[0], a[1]}, fusedwork::doubles{b[0], b[1]});
    square[0] = s[0];
    square[1] = s[1];
}
inline void inversecubes(const double *square, double *k) {
    softinversecubes(fusedwork::doubles{square[0], square[1]}, k[0], k[1]);
}
#endif
inline void lessproducts(double &ax, double &ay, std::int16_t gm, double dx, double dy, double k) {
    softlessproducts(ax, ay, gm, dx, dy, k);
}
inline void addproducts(double vx, double vy, double ax, double ay, double dt, double &x,
                        double &y) {
    softaddproducts(vx, vy, ax, ay, dt, x, y);
}

FLYBY_LANEEND
