// The flight step on the software extended type with its products' errors
// from fused multiply-subtract: built for x86-64 processors with FMA3, and
// taken only where the processor says it has them.
#include "sim/softshapes.h"
#include "sim/stepbody.h"
#include "sim/steppaths.h"

#if !defined(FLYBY_FUSEDPRODUCTS)
#error "built without fused multiply-add"
#endif

const steppath fusedstep = {"fused", stepbody::advance, stepbody::fly};
