// The flight's extended intermediates in hardware: the x87's long double.
#pragma once

#include <cfloat>
#include <cmath>

#if LDBL_MANT_DIG != 64
#error "long double is not the x87 extended format here: configure with FLYBY_SOFT_EXTENDED=ON"
#endif

using ext = long double;

// The root of a double argument, held in extended precision.
inline ext rootof(double argument) {
    return std::sqrt(ext(argument));
}
