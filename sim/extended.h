// The number type of every extended intermediate of the simulation: the
// x87's long double where the processor has it, else the same format worked
// in software (or on request, to test the software type on x86-64). With it
// come the flight's expressions under their names (sim/extshapes.h), which
// the software type works whole.
#pragma once

#if defined(FLYBY_SOFT_EXTENDED)
#include "sim/softshapes.h"
#else
#include "sim/hardext.h"
#endif
