// The run: start-up, flights and key commands until a key without an entry.
#pragma once

#include "sim/state.h"

#include <ctime>

struct screendriver;

// A new flight, at rest, from a random launch point; the old trails stay.
void newlaunch(simstate &s);

// The state and random draws of a launch without its display call: returns
// the outline colour that newlaunch sets.
int placeprobe(simstate &s);

// Everything the program does between its start and its exit status (0).
// The caller owns the state and chooses the platform driver and the calendar
// time that seeds the random source.
int runflyby(simstate &s, int argc, const char *const *argv, const screendriver *driver,
             std::time_t now);
