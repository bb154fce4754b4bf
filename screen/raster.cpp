/*
 * Draws circles through rasterpixel, which clips and masks colours, and clears the raster.
 */
#include "screen/raster.h"

#include <cstring>

void rastercircle(int cx, int cy, int radius, int colour) {
    circlepoints(cx, cy, radius, [colour](int x, int y) { rasterpixel(x, y, colour); });
}

void rasterclear() {
    std::memset(display.pixel, 0, sizeof display.pixel);
}
