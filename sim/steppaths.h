// The ways of working a flight step that this build holds, each compiled
// for the processor features it needs; flightstep.cpp picks one at run time.
#pragma once

#include "sim/flightstep.h"

struct steppath {
    const char *name;
    stepresult (*advance)(simstate &, trailpixel &);
    stepresult (*fly)(simstate &, long long &);
};

// Each defined by its own file, where the build has it (sim/CMakeLists.txt).
extern const steppath x87step;   // the x87's long double (stepx87.cpp)
extern const steppath softstep;  // the software type, baseline instructions (stepsoft.cpp)
extern const steppath fusedstep; // the software type with fused products (stepfused.cpp)
extern const steppath lanesstep; // four planets at once in 256-bit vectors (steplanes.cpp)
extern const steppath widestep;  // eight planets at once in 512-bit vectors (stepwide.cpp)
