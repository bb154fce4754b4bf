// A driver around another that takes a GIF frame every so many flight
// steps or recorded milliseconds, and shows the render's progress on a terminal.
#pragma once

#include "image/stepclock.h"

struct screendriver;

// Frames every framesteps failed key tests (flight steps) of a run driven
// by inner; the last frame when the run ends. totalsteps, when above 0, is
// how many steps the run will take, for the estimate of the time left.
const screendriver *gifdriver(const screendriver *inner, long long framesteps,
                              long long totalsteps);

// Frames whenever clock, a recorded session's (image/stepclock.h), passes
// the next multiple of framems; none past its last mark but the last frame
// when the run ends.
const screendriver *gifclockdriver(const screendriver *inner, stepclock clock, long long framems,
                                   long long totalsteps);
