// The screensaver's driver: one field at a time in the X window, flown at
// the settings' pace with a sleep between frames, and ended when its time
// is up or its picture has filled. It reads no keys.
#pragma once

#include "saver/settings.h"

struct screendriver;

// Frames a second: enough for a trail to grow smoothly, few enough that
// the screensaver sleeps most of the time.
constexpr double saverframerate = 25;

// A field whose picture has this many lit pixels has filled: a third of
// the raster, well past what its orbits show clearly.
constexpr long long filledpixels = 640 * 480 / 3;

// A flight that has lit no new pixel for this long circles the same orbit
// for good: the field goes on with a new launch, as the space bar gives.
constexpr double stalltime = 6;

// The driver for the X window openxtarget opened, showing fields as s says.
const screendriver *saverdriver(const saversettings &s);

// The flight steps to hand out at one frame at pace, carrying the fraction
// of a step to the next frame in carry.
long long framesteps(long long pace, double &carry);

// Why a field ends at a frame: it has shown for its time, or it filled.
enum class fieldend { goeson, timeup, filled };
fieldend fieldover(double shown, double fieldtime, long long lit);
