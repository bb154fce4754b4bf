// The flight step on the software extended type, four planets at a time in
// 256-bit vectors: built for x86-64 processors with AVX2 and FMA3, and taken
// only where the processor says it has them.
#include "sim/softshapes.h"
#include "sim/stepbody.h"
#include "sim/steppaths.h"

#if !defined(FLYBY_QUADLANES)
#error "built without 256-bit vectors"
#endif

const steppath lanesstep = {"lanes", stepbody::advance, stepbody::fly};
