// The flight step on the software extended type, eight planets at a time
// in 512-bit vectors: built for x86-64 processors with AVX-512 (F and DQ),
// AVX2 and FMA3, and taken only where the processor says it has them.
#include "sim/softshapes.h"
#include "sim/stepbody.h"
#include "sim/steppaths.h"

#if !defined(FLYBY_OCTLANES)
#error "built without 512-bit vectors"
#endif

const steppath widestep = {"wide", stepbody::advance, stepbody::fly};
