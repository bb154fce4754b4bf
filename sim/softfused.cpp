// The flight's expressions one operation at a time over the software
// extended type: where the fused short paths of sim/softfused.h give way.
#include "sim/softfused.h"

FLYBY_LANEBEGIN

namespace fusedwork {

double differenceslow(double x, std::int16_t planet) {
    return extshapes::difference<softext>(x, planet);
}

double squaresumslow(double a, double b) {
    return extshapes::squaresum<softext>(a, b);
}

double roundrootslow(double a) {
    return extshapes::roundroot<softext, softroot>(a);
}

double inversecubeslow(double square) {
    return extshapes::inversecube<softext, softroot>(square);
}

double lessproductslow(double a, std::int16_t gm, double d, double k) {
    return extshapes::lessproduct<softext>(a, gm, d, k);
}

double addproductslow(double v, double a, double dt) {
    return extshapes::addproduct<softext>(v, a, dt);
}

} // namespace fusedwork

FLYBY_LANEEND
