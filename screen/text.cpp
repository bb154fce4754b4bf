// Console text over the raster: 80 columns by 30 rows of 8x16 cells, light
// grey glyph pixels painted over what is there. The cursor moves on as text
// is written; past the bottom row it wraps to the top, since scrolling would
// move the picture.
#include "screen/font.h"
#include "screen/raster.h"
#include "screen/screen.h"
#include "screen/trace.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::uint8_t font8x16[256 * 16] = {
#include "font8x16.inc"
};

constexpr int columns = screenwidth / 8;
constexpr int rows = screenheight / 16;
constexpr int textcolour = 7;

void paintcell(unsigned char glyph) {
    const std::uint8_t *bits = &font8x16[std::size_t{glyph} * 16];
    const int left = display.textcolumn * 8;
    const int top = display.textrow * 16;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 8; ++col) {
            if (bits[row] & (0x80 >> col)) {
                rasterpixel(left + col, top + row, textcolour);
            }
        }
    }
}

void clearcell() {
    const int left = display.textcolumn * 8;
    const int top = display.textrow * 16;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 8; ++col) {
            rasterpixel(left + col, top + row, 0);
        }
    }
}

void newline() {
    display.textcolumn = 0;
    display.textrow = (display.textrow + 1) % rows;
}

} // namespace

const std::uint8_t *consoleglyph(unsigned char code) {
    return &font8x16[std::size_t{code} * 16];
}

void writetext(const char *text) {
    if (display.trace) {
        tracetext(text);
    }
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        switch (*p) {
        case '\r':
            display.textcolumn = 0;
            break;
        case '\n':
            newline();
            break;
        case '\b': // back one cell and blank it: the echo of an erased character
            if (display.textcolumn > 0) {
                --display.textcolumn;
                clearcell();
            }
            break;
        default:
            paintcell(*p);
            if (++display.textcolumn == columns) {
                newline();
            }
        }
    }
}
