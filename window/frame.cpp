#include "window/frame.h"

#include "screen/driver.h"
#include "screen/palette.h"
#include "window/presenter.h"

#include <SDL2/SDL_surface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct framestate {
    SDL_Surface *surface; // the window's, as last drawn
    SDL_Surface *shadow;  // 32-bit stand-in when the window's is not 32-bit
    int width, height;    // its size
    int scale, left, top; // where the raster goes on it
    std::uint32_t colour[16];
    std::uint8_t shown[screenheight][screenwidth]; // the raster as last sent
};

framestate frame;

// Sets the layout for a new window surface; false when there is none to draw.
bool layout(SDL_Surface *surface) {
    frame.surface = surface;
    frame.width = surface->w;
    frame.height = surface->h;
    frame.scale = std::max(1, std::min(frame.width / screenwidth, frame.height / screenheight));
    frame.left = std::max(0, (frame.width - screenwidth * frame.scale) / 2);
    frame.top = std::max(0, (frame.height - screenheight * frame.scale) / 2);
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
    return true;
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
    const int s = frame.scale;
    const int left = frame.left + x0 * s, top = frame.top + y0 * s;
    const int right = std::min(frame.width, frame.left + x1 * s);
    const int bottom = std::min(frame.height, frame.top + y1 * s);
    area = {left, top, right - left, bottom - top};
    return area.w > 0 && area.h > 0;
}

} // namespace

bool showframe(SDL_Window *window, const rasterpixels &picture, bool whole) {
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (!surface) {
        return false;
    }
    if (surface != frame.surface || surface->w != frame.width || surface->h != frame.height) {
        if (!layout(surface)) {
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

void endframes() {
    if (frame.shadow) {
        SDL_FreeSurface(frame.shadow);
    }
    frame = framestate{};
}
