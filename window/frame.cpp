#include "window/frame.h"

#include "screen/driver.h"
#include "screen/palette.h"
#include "window/presenter.h"

#include <SDL2/SDL_surface.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Where an output column (or row) of a filling picture takes its colour
// from: the raster column it starts in, and the share (of 256) of the next
// one, when it straddles their edge.
struct sample {
    int from, next, share;
};

// The output columns (or rows) [from, to) each raster column (or row)
// reaches into: two or three at the factors below 2.
struct reach {
    int from, to;
};

struct framestate {
    SDL_Surface *surface; // the window's, as last drawn
    SDL_Surface *shadow;  // 32-bit stand-in when the window's is not 32-bit
    int width, height;    // its size
    bool fill;            // asked to fill the window as far as its shape allows
    int scale, left, top; // where the raster goes on it
    // Filling by a factor that is not a whole number: the picture is
    // outwidth x outheight, each output pixel the raster's colours over its
    // area, so every raster pixel stays a sharp block and only the pixels on
    // the edges between two blocks are mixed.
    bool fractional;
    int outwidth, outheight;
    std::vector<sample> columns, rows;
    std::vector<reach> columnreach, rowreach;
    int rshift, gshift, bshift;
    std::uint32_t alpha;
    std::uint32_t colour[16];
    std::uint8_t shown[screenheight][screenwidth]; // the raster as last sent
};

framestate frame;

std::vector<sample> samples(int out, int in) {
    std::vector<sample> table(static_cast<std::size_t>(out));
    const double per = static_cast<double>(in) / out; // raster pixels an output pixel spans
    for (int i = 0; i < out; ++i) {
        const double start = i * per, end = (i + 1) * per;
        const int from = std::min(in - 1, static_cast<int>(std::floor(start)));
        const double over = end - (from + 1); // the part in the next raster pixel
        sample &s = table[static_cast<std::size_t>(i)];
        s.from = from;
        s.next = std::min(in - 1, from + 1);
        s.share = over > 0 ? static_cast<int>(std::lround(over / per * 256)) : 0;
    }
    return table;
}

std::vector<reach> reaches(const std::vector<sample> &table, int in) {
    std::vector<reach> r(static_cast<std::size_t>(in), reach{-1, -1});
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const sample &s = table[static_cast<std::size_t>(i)];
        for (const int x : {s.from, s.share > 0 ? s.next : s.from}) {
            reach &at = r[static_cast<std::size_t>(x)];
            at.from = at.from < 0 ? i : at.from;
            at.to = i + 1;
        }
    }
    return r;
}

int lowbit(std::uint32_t mask) {
    int shift = 0;
    while (mask && !((mask >> shift) & 1)) {
        ++shift;
    }
    return shift;
}

// Sets the layout for a new window surface; false when there is none to draw.
bool layout(SDL_Surface *surface, bool fill) {
    frame.surface = surface;
    frame.width = surface->w;
    frame.height = surface->h;
    frame.fill = fill;
    frame.scale = std::max(1, std::min(frame.width / screenwidth, frame.height / screenheight));
    const double fits = std::min(static_cast<double>(frame.width) / screenwidth,
                                 static_cast<double>(frame.height) / screenheight);
    frame.fractional = fill && fits > 1 && fits != frame.scale;
    if (frame.fractional) {
        frame.outwidth = std::min(frame.width, static_cast<int>(std::lround(screenwidth * fits)));
        frame.outheight =
            std::min(frame.height, static_cast<int>(std::lround(screenheight * fits)));
        frame.columns = samples(frame.outwidth, screenwidth);
        frame.rows = samples(frame.outheight, screenheight);
        frame.columnreach = reaches(frame.columns, screenwidth);
        frame.rowreach = reaches(frame.rows, screenheight);
    } else {
        frame.outwidth = screenwidth * frame.scale;
        frame.outheight = screenheight * frame.scale;
    }
    frame.left = std::max(0, (frame.width - frame.outwidth) / 2);
    frame.top = std::max(0, (frame.height - frame.outheight) / 2);
    if (frame.shadow) {
        SDL_FreeSurface(frame.shadow);
        frame.shadow = nullptr;
    }
    if (surface->format->BytesPerPixel != 4) {
        frame.shadow = SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32,
                                                      SDL_PIXELFORMAT_XRGB8888);
        if (!frame.shadow) {
            return false;
        }
    }
    const SDL_PixelFormat *format = frame.shadow ? frame.shadow->format : surface->format;
    for (int i = 0; i < 16; ++i) {
        frame.colour[i] = SDL_MapRGB(format, vgapalette[i].r, vgapalette[i].g, vgapalette[i].b);
    }
    frame.rshift = lowbit(format->Rmask);
    frame.gshift = lowbit(format->Gmask);
    frame.bshift = lowbit(format->Bmask);
    frame.alpha = format->Amask;
    return true;
}

// The output pixels [from, to) whose area reaches into raster pixels
// [first, last) of a filling picture's columns (or rows).
void outputspan(const std::vector<sample> &table, int in, int first, int last, int &from, int &to) {
    const int count = static_cast<int>(table.size());
    // Near where the span starts, from the factor; then exactly.
    from = std::clamp(first * count / in - 2, 0, count);
    while (from > 0 && table[static_cast<std::size_t>(from - 1)].next >= first) {
        --from;
    }
    while (from < count && table[static_cast<std::size_t>(from)].next < first) {
        ++from;
    }
    to = from;
    while (to < count && table[static_cast<std::size_t>(to)].from < last) {
        ++to;
    }
}

std::uint32_t mix(const rasterpixels &pixel, const sample &column, const sample &row) {
    if (column.share == 0 && row.share == 0) {
        return frame.colour[pixel[row.from][column.from]];
    }
    const int weights[4] = {(256 - column.share) * (256 - row.share),
                            column.share * (256 - row.share), (256 - column.share) * row.share,
                            column.share * row.share};
    const std::uint8_t index[4] = {pixel[row.from][column.from], pixel[row.from][column.next],
                                   pixel[row.next][column.from], pixel[row.next][column.next]};
    int r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        const rgb &c = vgapalette[index[i]];
        r += c.r * weights[i];
        g += c.g * weights[i];
        b += c.b * weights[i];
    }
    constexpr int half = 1 << 15;
    return std::uint32_t((r + half) >> 16) << frame.rshift |
           std::uint32_t((g + half) >> 16) << frame.gshift |
           std::uint32_t((b + half) >> 16) << frame.bshift | frame.alpha;
}

// drawarea for a filling picture: the output pixels each raster pixel
// reaches into (all of them, or only those of the raster pixels that
// changed), from the picture as it is now, so those it shares with an
// unchanged neighbour come out right too.
void drawmixed(SDL_Surface *target, const rasterpixels &pixel, int x0, int x1, int y0, int y1,
               bool all) {
    auto *base = static_cast<std::uint8_t *>(target->pixels);
    const std::ptrdiff_t pitch = target->pitch;
    for (int y = y0; y < y1; ++y) {
        const reach rows = frame.rowreach[static_cast<std::size_t>(y)];
        for (int x = x0; x < x1; ++x) {
            if (!all && pixel[y][x] == frame.shown[y][x]) {
                continue;
            }
            frame.shown[y][x] = pixel[y][x];
            const reach columns = frame.columnreach[static_cast<std::size_t>(x)];
            for (int oy = rows.from; oy < rows.to; ++oy) {
                auto *out =
                    reinterpret_cast<std::uint32_t *>(base + (frame.top + oy) * pitch) + frame.left;
                const sample &row = frame.rows[static_cast<std::size_t>(oy)];
                for (int ox = columns.from; ox < columns.to; ++ox) {
                    out[ox] = mix(pixel, frame.columns[static_cast<std::size_t>(ox)], row);
                }
            }
        }
    }
}

// The raster is compared and sent in tiles, so a frame sends little more
// than the pixels that changed: the window system's copy of what is sent is
// waited for, and it costs by the byte.
constexpr int tilewidth = 32, tileheight = 8;
constexpr int tilecolumns = screenwidth / tilewidth, tilerows = screenheight / tileheight;

bool tilechanged(const rasterpixels &pixel, int column, int row) {
    const int x = column * tilewidth;
    for (int y = row * tileheight; y < (row + 1) * tileheight; ++y) {
        if (std::memcmp(&pixel[y][x], &frame.shown[y][x], tilewidth) != 0) {
            return true;
        }
    }
    return false;
}

// Draws the picture's pixels [x0, x1) of rows [y0, y1) scaled onto target
// (all of them, or only those that changed) and records them as shown;
// parts that fall off a window smaller than the raster are left out.
void drawarea(SDL_Surface *target, const rasterpixels &pixel, int x0, int x1, int y0, int y1,
              bool all) {
    if (frame.fractional) {
        drawmixed(target, pixel, x0, x1, y0, y1, all);
        return;
    }
    const int s = frame.scale;
    x1 = std::min(x1, (frame.width - frame.left) / s);
    y1 = std::min(y1, (frame.height - frame.top) / s);
    auto *base = static_cast<std::uint8_t *>(target->pixels);
    const std::ptrdiff_t pitch = target->pitch;
    for (int y = y0; y < y1; ++y) {
        std::uint8_t *top = base + (frame.top + y * s) * pitch;
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t index = pixel[y][x];
            if (!all && index == frame.shown[y][x]) {
                continue;
            }
            frame.shown[y][x] = index;
            const std::uint32_t colour = frame.colour[index];
            for (int row = 0; row < s; ++row) {
                std::fill_n(reinterpret_cast<std::uint32_t *>(top + row * pitch) + frame.left +
                                std::ptrdiff_t{x} * s,
                            s, colour);
            }
        }
    }
}

// The window area of raster pixels [x0, x1) of rows [y0, y1), cut to the
// window: where no window manager keeps it at its minimum size the window
// can be smaller than the raster, and the window system refuses an area
// that reaches past its edge. False when nothing of it is inside.
bool windowrect(int x0, int x1, int y0, int y1, SDL_Rect &area) {
    if (frame.fractional) {
        int left = 0, right = 0, top = 0, bottom = 0;
        outputspan(frame.columns, screenwidth, x0, x1, left, right);
        outputspan(frame.rows, screenheight, y0, y1, top, bottom);
        area = {frame.left + left, frame.top + top, right - left, bottom - top};
        return area.w > 0 && area.h > 0;
    }
    const int s = frame.scale;
    const int left = frame.left + x0 * s, top = frame.top + y0 * s;
    const int right = std::min(frame.width, frame.left + x1 * s);
    const int bottom = std::min(frame.height, frame.top + y1 * s);
    area = {left, top, right - left, bottom - top};
    return area.w > 0 && area.h > 0;
}

} // namespace

bool showframe(SDL_Window *window, const rasterpixels &picture, bool whole, bool fill) {
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (!surface) {
        return false;
    }
    if (surface != frame.surface || surface->w != frame.width || surface->h != frame.height ||
        fill != frame.fill) {
        if (!layout(surface, fill)) {
            return false;
        }
        whole = true;
    }
    SDL_Surface *target = frame.shadow ? frame.shadow : surface;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return false;
    }
    if (whole) {
        SDL_FillRect(target, nullptr, frame.colour[0]);
    }
    // Runs of changed tiles along a tile row, each sent as one rectangle.
    static SDL_Rect areas[tilerows * tilecolumns / 2 + tilerows];
    static_assert(sizeof areas / sizeof areas[0] <= maxpresentareas);
    int count = 0;
    if (whole) {
        drawarea(target, picture, 0, screenwidth, 0, screenheight, true);
        areas[count++] = {0, 0, frame.width, frame.height};
    }
    for (int row = 0; row < tilerows && !whole; ++row) {
        for (int column = 0; column < tilecolumns;) {
            if (!tilechanged(picture, column, row)) {
                ++column;
                continue;
            }
            int end = column + 1;
            while (end < tilecolumns && tilechanged(picture, end, row)) {
                ++end;
            }
            const int x0 = column * tilewidth, x1 = end * tilewidth;
            const int y0 = row * tileheight, y1 = y0 + tileheight;
            drawarea(target, picture, x0, x1, y0, y1, false);
            count += windowrect(x0, x1, y0, y1, areas[count]);
            column = end;
        }
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    if (count == 0) {
        return false;
    }
    for (int i = 0; frame.shadow && i < count; ++i) {
        SDL_Rect area = areas[i];
        SDL_BlitSurface(frame.shadow, &area, surface, &area);
    }
    presentareas(areas, count);
    return true;
}

bool rasterpoint(int windowx, int windowy, int &x, int &y) {
    if (!frame.surface) {
        return false;
    }
    const int outx = windowx - frame.left, outy = windowy - frame.top;
    if (outx < 0 || outy < 0 || outx >= frame.outwidth || outy >= frame.outheight) {
        return false;
    }
    if (frame.fractional) {
        x = frame.columns[static_cast<std::size_t>(outx)].from;
        y = frame.rows[static_cast<std::size_t>(outy)].from;
    } else {
        x = outx / frame.scale;
        y = outy / frame.scale;
    }
    return x < screenwidth && y < screenheight;
}

void endframes() {
    if (frame.shadow) {
        SDL_FreeSurface(frame.shadow);
    }
    frame = framestate{};
}
