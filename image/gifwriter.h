// The raster as an animated GIF: 640x480, the 16-colour VGA palette, each
// frame only the rectangle that changed since the one before (its pixels
// that did not change left transparent), the last frame held.
#pragma once

#include <cstdio>
#include <string>

// Starts the animation on out, which stays open and the caller's; every
// frame shows framems milliseconds. False with the reason when giflib
// cannot start.
bool opengif(std::FILE *out, long long framems, std::string &error);

// The raster as it stands is the next frame. A frame that changes nothing
// lengthens the one before instead; the last one, taken when the run ends,
// then adds nothing.
void addgifframe(bool last = false);

// The raster as it stands is the next count frames (count >= 1), shown as
// one frame count times as long.
void addgifframes(long long count);

// Writes the last frame, held for a few seconds before the animation starts
// again, and ends the animation (the stream stays open). False with the
// reason when giflib failed on the way.
bool closegif(std::string &error);

// Frames so far, counting those that only lengthened the one before.
long long gifframes();
