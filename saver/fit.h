// The picture scaled to a window of any size: as large as fits with its
// shape kept, centred, every pixel a whole number of window pixels across
// (nearest neighbour, no blur). Pure arithmetic, checked without a display.
#pragma once

#include "screen/driver.h"

#include <cstdint>
#include <vector>

struct picturefit {
    int windowwidth = 0, windowheight = 0;
    int left = 0, top = 0, width = 0, height = 0; // the picture's place in the window
    // For each column (row) of the picture's place, the raster columns
    // (rows) it shows: from one to the next entry. Shrunk, a window pixel
    // shows several raster pixels; grown, neighbours show the same one.
    std::vector<int> columnfrom, rowfrom; // width + 1 (height + 1) entries
    // For each raster column (row), the first window column (row) of the
    // picture's place that shows it, and one past the last.
    std::vector<int> firstcolumn, lastcolumn, firstrow, lastrow;
};

// The fit for a window of width x height (either may be 0: nothing shows).
picturefit fitpicture(int width, int height);

// The palette index the window pixel at (x, y) of the picture's place
// shows: of the raster pixels under it, the highest index, so that a lit
// pixel (a one-pixel trail) never vanishes in a small preview.
std::uint8_t fittedpixel(const picturefit &f, const rasterpixels &picture, int x, int y);
