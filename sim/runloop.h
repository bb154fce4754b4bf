// The run: start-up, flights and key commands until a key without an entry.
#pragma once

#include "sim/state.h"

#include <ctime>

struct screendriver;

// A new flight, at rest, from a random launch point; the old trails stay.
void newlaunch(simstate &s);

// newlaunch without its one display call: the launch point drawn, the probe
// at rest on it, and the outline colour it sets returned, for a caller that
// keeps a raster of its own (the search flies many runs side by side).
int launchprobe(simstate &s);

// The probe at rest on the launch point (startx, starty) and the outline
// colour of a launch set: how every flight starts, a loaded one too.
void restatlaunch(simstate &s);

// Everything the program does between its start and its exit status (0).
// The caller owns the state and chooses the platform driver and the calendar
// time that seeds the random source.
int runflyby(simstate &s, int argc, const char *const *argv, const screendriver *driver,
             std::time_t now);
