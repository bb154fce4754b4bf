// Drawing into the raster. Coordinates off the 640x480 raster are dropped;
// colours keep their low 4 bits, as the 16-colour hardware does.
#pragma once

#include "screen/display.h"

#include <initializer_list>

inline void rasterpixel(int x, int y, int colour) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(screenwidth) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(screenheight)) {
        display.pixel[y][x] = static_cast<std::uint8_t>(colour & 15);
    }
}

// The points of a one-pixel circle outline by midpoint rasterisation, each
// handed to plot(x, y) (where two octants meet, twice): the raster's circles
// and the overlay's rings are one outline. Radius 0 is the centre point; a
// negative radius has none.
template <class plotter> void circlepoints(int cx, int cy, int radius, plotter plot) {
    int a = radius;
    int b = 0;
    int error = 1 - radius;
    while (a >= b) {
        for (const int sa : {-1, 1}) {
            for (const int sb : {-1, 1}) {
                plot(cx + sa * a, cy + sb * b);
                plot(cx + sb * b, cy + sa * a);
            }
        }
        ++b;
        if (error < 0) {
            error += 2 * b + 1;
        } else {
            --a;
            error += 2 * (b - a) + 1;
        }
    }
}

// A one-pixel outline, midpoint rasterisation. Radius 0 is the centre pixel;
// a negative radius draws nothing.
void rastercircle(int cx, int cy, int radius, int colour);

void rasterclear();
