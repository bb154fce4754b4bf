// Drawing into the raster. Coordinates off the 640x480 raster are dropped;
// colours keep their low 4 bits, as the 16-colour hardware does.
#pragma once

#include "screen/display.h"

inline void rasterpixel(int x, int y, int colour) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(screenwidth) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(screenheight)) {
        display.pixel[y][x] = static_cast<std::uint8_t>(colour & 15);
    }
}

// A one-pixel outline, midpoint rasterisation. Radius 0 is the centre pixel;
// a negative radius draws nothing.
void rastercircle(int cx, int cy, int radius, int colour);

void rasterclear();
