// The flight step on the software extended type, in the instructions every
// processor of the build's kind has (on aarch64 those include fused
// multiply-add, and the software type takes its products' errors from it).
#include "sim/softshapes.h"
#include "sim/stepbody.h"
#include "sim/steppaths.h"

#if defined(FLYBY_FUSEDPRODUCTS)
const steppath softstep = {"fused", stepbody::advance, stepbody::fly};
#else
const steppath softstep = {"soft", stepbody::advance, stepbody::fly};
#endif
