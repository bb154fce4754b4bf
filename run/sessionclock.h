// The clock of a recorded session against its flight steps, from its replay.
#pragma once

#include "image/stepclock.h"
#include "replay/replayfile.h"

// A mark at the start, then one for every key, line and close record: the
// steps flown before it, all added up, and its time. Records at one step
// count make one mark, from the first's time to the last's.
stepclock sessionclock(const replaylog &log);
