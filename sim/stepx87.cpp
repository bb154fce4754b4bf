// The flight step on the x87's long double.
#include "sim/hardext.h"
#include "sim/stepbody.h"
#include "sim/steppaths.h"

const steppath x87step = {"x87", stepbody::advance, stepbody::fly};
