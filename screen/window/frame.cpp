/*
 * Scales the raster in display.pixel by a whole factor, centres it on the window's surface and
 * sends the rows that changed. showframe asks SDL for the surface, has layout redo the sizes and
 * colours when that surface is new or resized, then compares each row with the copy in frame.shown
 * and lets drawrows paint the runs that differ. All state sits in the one static frame, so this
 * serves one window at a time, until endframes clears it.
 */
#include "screen/window/frame.h"

#include "screen/display.h"
#include "screen/palette.h"

#include <SDL2/SDL_surface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct framestate {
    // Only compared with the surface SDL hands out next, never read through: SDL owns it and may
    // have replaced it.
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
    // Whole factors only, the smaller of the two. A window 2.5 rasters wide and 3 high gets scale
    // 2, with margins of a quarter raster left and half a raster above.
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

// Draws raster rows [from, to) scaled onto target; columns and rows that fall
// off a window smaller than the raster are left out.
void drawrows(SDL_Surface *target, int from, int to) {
    const int s = frame.scale;
    const int columns = std::min(screenwidth, (frame.width - frame.left) / s);
    auto *base = static_cast<std::uint8_t *>(target->pixels);
    for (int y = from; y < to; ++y) {
        const int top = frame.top + y * s;
        if (top + s > frame.height) {
            break;
        }
        auto *line = reinterpret_cast<std::uint32_t *>(base + top * target->pitch) + frame.left;
        const std::uint8_t *source = display.pixel[y];
        for (int x = 0; x < columns; ++x) {
            std::fill_n(line + x * s, s, frame.colour[source[x]]);
        }
        // The first line is copied whole, margins included, so the margins must already be filled
        // there.
        for (int copy = 1; copy < s; ++copy) {
            std::memcpy(base + (top + copy) * target->pitch, base + top * target->pitch,
                        static_cast<std::size_t>(target->pitch));
        }
    }
}

} // namespace

// True when something was sent; false covers both a failure and a raster that has not changed.
bool showframe(SDL_Window *window, bool whole) {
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
    // drawrows paints no margins, so a whole frame clears them first.
    if (whole) {
        SDL_FillRect(target, nullptr, frame.colour[0]);
    }
    // Runs of changed rows, each sent as one rectangle.
    constexpr int maxbands = 64;
    SDL_Rect bands[maxbands];
    int count = 0;
    for (int y = 0; y < screenheight;) {
        if (!whole && std::memcmp(display.pixel[y], frame.shown[y], screenwidth) == 0) {
            ++y;
            continue;
        }
        int end = y + 1;
        // Once 63 bands are used, the last one takes in all remaining rows, changed or not, so
        // bands cannot overflow. A whole frame makes a single run.
        while (end < screenheight &&
               (whole || std::memcmp(display.pixel[end], frame.shown[end], screenwidth) != 0 ||
                count == maxbands - 1)) {
            ++end;
        }
        std::memcpy(frame.shown[y], display.pixel[y],
                    static_cast<std::size_t>(end - y) * screenwidth);
        drawrows(target, y, end);
        bands[count++] = {0, frame.top + y * frame.scale, frame.width, (end - y) * frame.scale};
        y = end;
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    // The bands leave out the margins above and below, so a whole frame sends the full window
    // instead.
    if (whole) {
        count = 1;
        bands[0] = {0, 0, frame.width, frame.height};
    }
    if (count == 0) {
        return false;
    }
    for (int i = 0; frame.shadow && i < count; ++i) {
        // A copy, because SDL_BlitSurface writes the clipped rectangle back into its destination
        // argument and bands is still needed below.
        SDL_Rect band = bands[i];
        SDL_BlitSurface(frame.shadow, &band, surface, &band);
    }
    SDL_UpdateWindowSurfaceRects(window, bands, count);
    return true;
}

// Clearing frame.surface makes the next showframe lay everything out afresh.
void endframes() {
    if (frame.shadow) {
        SDL_FreeSurface(frame.shadow);
    }
    frame = framestate{};
}
