// The picture fitted to a window: its place and the raster pixels under each window pixel.
#include "saver/fit.h"

#include <algorithm>

namespace {

// Splits size raster pixels over span window pixels: the raster pixel each
// window pixel starts at, and the window pixels each raster pixel covers.
void split(int size, int span, std::vector<int> &from, std::vector<int> &first,
           std::vector<int> &last) {
    from.assign(static_cast<std::size_t>(span) + 1, size);
    first.assign(static_cast<std::size_t>(size), span);
    last.assign(static_cast<std::size_t>(size), 0);
    for (int d = 0; d < span; ++d) {
        const int a = static_cast<int>(static_cast<long long>(d) * size / span);
        const int b =
            std::max(a + 1, static_cast<int>(static_cast<long long>(d + 1) * size / span));
        from[static_cast<std::size_t>(d)] = a;
        for (int s = a; s < b; ++s) {
            first[static_cast<std::size_t>(s)] = std::min(first[static_cast<std::size_t>(s)], d);
            last[static_cast<std::size_t>(s)] = d + 1;
        }
    }
}

} // namespace

picturefit fitpicture(int width, int height) {
    picturefit f;
    f.windowwidth = std::max(0, width);
    f.windowheight = std::max(0, height);
    // The largest 4:3 that fits, rounded down.
    if (static_cast<long long>(f.windowwidth) * screenheight <=
        static_cast<long long>(f.windowheight) * screenwidth) {
        f.width = f.windowwidth;
        f.height =
            static_cast<int>(static_cast<long long>(f.windowwidth) * screenheight / screenwidth);
    } else {
        f.height = f.windowheight;
        f.width =
            static_cast<int>(static_cast<long long>(f.windowheight) * screenwidth / screenheight);
    }
    if (f.width == 0 || f.height == 0) {
        f.width = f.height = 0;
    }
    f.left = (f.windowwidth - f.width) / 2;
    f.top = (f.windowheight - f.height) / 2;
    split(screenwidth, f.width, f.columnfrom, f.firstcolumn, f.lastcolumn);
    split(screenheight, f.height, f.rowfrom, f.firstrow, f.lastrow);
    return f;
}

std::uint8_t fittedpixel(const picturefit &f, const rasterpixels &picture, int x, int y) {
    const int x0 = f.columnfrom[static_cast<std::size_t>(x)];
    const int x1 = std::max(x0 + 1, f.columnfrom[static_cast<std::size_t>(x) + 1]);
    const int y0 = f.rowfrom[static_cast<std::size_t>(y)];
    const int y1 = std::max(y0 + 1, f.rowfrom[static_cast<std::size_t>(y) + 1]);
    std::uint8_t index = 0;
    for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
            index = std::max(index, picture[sy][sx]);
        }
    }
    return index;
}
