// One build holds the flight step compiled for several sets of processor
// features (the x87, fused multiply-add, 256-bit vectors); each set's copy
// of the inline arithmetic gets a namespace of its own, so that the linker
// never hands one set's code to another's callers.
#pragma once

#if defined(FLYBY_LANE)
#define FLYBY_LANEBEGIN inline namespace FLYBY_LANE {
#define FLYBY_LANEEND }
#else
#define FLYBY_LANEBEGIN
#define FLYBY_LANEEND
#endif
