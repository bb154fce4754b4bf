// A driver around another that takes a GIF frame every so many flight
// steps, and shows the render's progress on a terminal.
#pragma once

struct screendriver;

// Frames every framesteps failed key tests (flight steps) of a run driven
// by inner; the last frame when the run ends. totalsteps, when above 0, is
// how many steps the run will take, for the estimate of the time left.
const screendriver *gifdriver(const screendriver *inner, long long framesteps,
                              long long totalsteps);
