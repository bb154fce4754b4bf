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
#if defined(FLYBY_QUADLANES)
// Four planets at a time: the squares of their distances from the offsets
// a[0..3], b[0..3], and the inverse cubes of their roots.
constexpr int lanes = 4;
inline void squaresums(const double *a, const double *b, double *square) {
    fusedwork::quads va, vb;
    __builtin_memcpy(&va, a, sizeof va);
    __builtin_memcpy(&vb, b, sizeof vb);
    const fusedwork::quads s = softsquaresums(va, vb);
    __builtin_memcpy(square, &s, sizeof s);
}
inline void inversecubes(const double *square, double *k) {
    fusedwork::quads v;
    __builtin_memcpy(&v, square, sizeof v);
    softinversecubes(v, k);
}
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
