// Lines of the overlay as a screenshot of the window shows them: where the
// raster lies in the shot, and how much of a line drawn over an empty raster
// the shot shows at its place.
#pragma once

#include "screen/overlay.h"
#include "vgacolours.h"
#include "xsession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Where the raster shows in a screenshot: filling (the largest factor that
// fits, whole or not) or at the largest whole factor, centred. A raster
// point's output pixel is the one under its centre.
struct layout {
    double fx, fy;
    int width, height, left, top;
    layout(const screenshot &shot, bool fill) {
        const double fits = std::min(shot.width / 640.0, shot.height / 480.0);
        const double factor = fill ? fits : std::max(1.0, std::floor(fits));
        width = static_cast<int>(std::lround(640 * factor));
        height = static_cast<int>(std::lround(480 * factor));
        fx = width / 640.0;
        fy = height / 480.0;
        left = (shot.width - width) / 2;
        top = (shot.height - height) / 2;
    }
    int x(double rasterx) const { return left + static_cast<int>(std::floor(rasterx * fx)); }
    int y(double rastery) const { return top + static_cast<int>(std::floor(rastery * fy)); }
};

// The overlay's line along the bottom as drawn over an empty raster: the
// raster points that are text (15) and those of its box that are not.
// With count lines, the first of them.
struct expectedline {
    std::vector<std::pair<int, int>> lit, dark;
    expectedline(const char *text, bool strip, int count = 1) {
        static rasterpixels picture;
        std::memset(picture, 0, sizeof picture);
        overlayview view{};
        view.lines[0] = text;
        view.linecount = 1;
        const stripbutton none[] = {{"", false}};
        if (strip) {
            view.strip = none;
            view.stripcount = 1;
        }
        drawoverlay(picture, view);
        // Drawn alone, the line sits where the last of count does.
        const int shift = (count - 1) * (glyphheight + 2);
        // The box: the text's rows and one more either side.
        for (int y = 480 - (strip ? stripheight : 0) - glyphheight - 5;
             y < 480 - (strip ? stripheight : 0) - 3; ++y) {
            for (int x = 0; x < 640; ++x) {
                (picture[y][x] == 15 ? lit : dark).emplace_back(x, y - shift);
            }
        }
        // Only the box: what lies either side of the text is the picture.
        int minx = 640, maxx = 0;
        for (const auto &[x, y] : lit) {
            minx = std::min(minx, x);
            maxx = std::max(maxx, x);
        }
        dark.erase(std::remove_if(dark.begin(), dark.end(),
                                  [&](const auto &p) { return p.first < minx || p.first > maxx; }),
                   dark.end());
    }
};

// The share of the line's points the screenshot shows as the line: text
// white, the box round it black, each at the centre of its raster pixel.
inline double lineshown(const screenshot &shot, const expectedline &line, bool fill) {
    const layout at(shot, fill);
    int right = 0;
    auto near = [](std::uint32_t shown, std::uint32_t want) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((shown >> shift) & 255) -
                         static_cast<int>((want >> shift) & 255)) > 80) {
                return false;
            }
        }
        return true;
    };
    for (const auto &[x, y] : line.lit) {
        right += near(shot.at(at.x(x + 0.5), at.y(y + 0.5)), standardvga[15]);
    }
    for (const auto &[x, y] : line.dark) {
        right += near(shot.at(at.x(x + 0.5), at.y(y + 0.5)), standardvga[0]);
    }
    return static_cast<double>(right) / static_cast<double>(line.lit.size() + line.dark.size());
}
