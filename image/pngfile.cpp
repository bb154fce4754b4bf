/*
 * Encodes the raster with libpng as a 4-bit palette image, one packed row at a time, onto the
 * caller's stream. A fatal libpng error calls onerror, which stores the text in the pngerror and
 * jumps back into encode; encode then frees the libpng structs, and writeraster passes the text on
 * as its error.
 */
#include "image/pngfile.h"

#include "screen/driver.h"
#include "screen/palette.h"

#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace {

struct pngerror {
    std::jmp_buf jump;
    char message[256];
};

void onerror(png_structp png, png_const_charp message) {
    auto *failure = static_cast<pngerror *>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

void onwarning(png_structp, png_const_charp) {}

// Two pixels a byte, the left one in the high nibble.
void packrow(int y, png_byte *row) {
    const rasterpixels &pixel = raster();
    for (int x = 0; x < screenwidth; x += 2) {
        // Colours 3 and 10 side by side become 0x3a; a right-hand colour above 15 would spill into
        // the left one.
        row[x / 2] = static_cast<png_byte>(pixel[y][x] << 4 | pixel[y][x + 1]);
    }
}

bool encode(std::FILE *file, pngerror &failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onerror, onwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    static png_byte row[screenwidth / 2];
    // The jump target is set after png and info have their final values, so both can be destroyed
    // after a jump, and before the first call that writes.
    if (setjmp(failure.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screenwidth, screenheight, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = {vgapalette[i].r, vgapalette[i].g, vgapalette[i].b};
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < screenheight; ++y) {
        packrow(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writeraster(std::FILE *file, std::string &error) {
    pngerror failure{};
    if (!encode(file, failure)) {
        error = failure.message;
        return false;
    }
    return true;
}
