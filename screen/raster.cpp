#include "screen/raster.h"

#include <cstring>

namespace {

void plotoctants(int cx, int cy, int a, int b, int colour) {
    rasterpixel(cx + a, cy + b, colour);
    rasterpixel(cx - a, cy + b, colour);
    rasterpixel(cx + a, cy - b, colour);
    rasterpixel(cx - a, cy - b, colour);
    rasterpixel(cx + b, cy + a, colour);
    rasterpixel(cx - b, cy + a, colour);
    rasterpixel(cx + b, cy - a, colour);
    rasterpixel(cx - b, cy - a, colour);
}

} // namespace

void rastercircle(int cx, int cy, int radius, int colour) {
    if (radius < 0) {
        return;
    }
    int a = radius;
    int b = 0;
    int error = 1 - radius;
    while (a >= b) {
        plotoctants(cx, cy, a, b, colour);
        ++b;
        if (error < 0) {
            error += 2 * b + 1;
        } else {
            --a;
            error += 2 * (b - a) + 1;
        }
    }
}

void rasterclear() {
    std::memset(display.pixel, 0, sizeof display.pixel);
}
