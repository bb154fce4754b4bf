// The number type of every extended intermediate of the simulation: the
// x87's long double where the processor has it, else the same format worked
// in software (or on request, to test the software type on x86-64).
#pragma once

#if defined(FLYBY_SOFT_EXTENDED)
#include "sim/softext.h"

using ext = softext;

inline ext rootof(double argument) {
    return softroot(argument);
}
#else
#include "sim/hardext.h"
#endif
