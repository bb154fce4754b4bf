// Build-time maker of the gallery's thumbnails and contact sheet, from the
// entries' pictures as flyby-headless --gallery NAME --png draws them:
//   gallerysheet OUTDIR SHEET.png NAME PICTURE.png [NAME PICTURE.png ...]
// writes OUTDIR/NAME.png (half the size each way) for every entry and
// SHEET.png, the thumbnails three a row in showing order with their names.
#include "screen/font.h"
#include "screen/palette.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int width = 640, height = 480, shrink = 2;
constexpr int thumbwidth = width / shrink, thumbheight = height / shrink;
constexpr int columns = 3, gap = 8, label = glyphheight + 6;
constexpr int namecolour = 7; // light grey

struct picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb; // row by row
};

// The palette index of an RGB pixel of the 16 colours, -1 for another.
int paletteindex(const unsigned char *p) {
    for (int i = 0; i < 16; ++i) {
        if (vgapalette[i].r == p[0] && vgapalette[i].g == p[1] && vgapalette[i].b == p[2]) {
            return i;
        }
    }
    return -1;
}

bool readpicture(const char *path, picture &out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != width ||
        image.height != height) {
        return false;
    }
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        if (paletteindex(&rgb[i]) < 0) {
            return false;
        }
    }
    out.w = width;
    out.h = height;
    out.rgb = std::move(rgb);
    return true;
}

// Each block of shrink x shrink pixels becomes the mean of its lit pixels,
// at half its light when only one is lit: a one-pixel trail stays a line in
// its own colours, and a lone speck stays faint.
picture thumbnail(const picture &full) {
    picture thumb;
    thumb.w = thumbwidth;
    thumb.h = thumbheight;
    thumb.rgb.assign(std::size_t{thumbwidth} * thumbheight * 3, 0);
    for (int ty = 0; ty < thumbheight; ++ty) {
        for (int tx = 0; tx < thumbwidth; ++tx) {
            int sum[3] = {}, lit = 0;
            for (int y = ty * shrink; y < (ty + 1) * shrink; ++y) {
                for (int x = tx * shrink; x < (tx + 1) * shrink; ++x) {
                    const unsigned char *p =
                        &full.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                    if (p[0] | p[1] | p[2]) {
                        ++lit;
                        for (int c = 0; c < 3; ++c) {
                            sum[c] += p[c];
                        }
                    }
                }
            }
            unsigned char *out = &thumb.rgb[(static_cast<std::size_t>(ty) * thumbwidth + tx) * 3];
            for (int c = 0; c < 3 && lit > 0; ++c) {
                out[c] = static_cast<unsigned char>(lit == 1 ? sum[c] / 2 : sum[c] / lit);
            }
        }
    }
    return thumb;
}

bool writepicture(const std::string &path, const picture &p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.w);
    image.height = static_cast<png_uint_32>(p.h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), 0, nullptr) != 0;
}

// name in the console font, centred under the cell at left, top.
void writename(picture &sheet, const std::string &name, int left, int top) {
    const int most = thumbwidth / glyphwidth;
    const std::string shown = name.size() > static_cast<std::size_t>(most)
                                  ? name.substr(0, static_cast<std::size_t>(most))
                                  : name;
    int x = left + (thumbwidth - static_cast<int>(shown.size()) * glyphwidth) / 2;
    for (const char c : shown) {
        const std::uint8_t *glyph = consoleglyph(static_cast<unsigned char>(c));
        for (int row = 0; row < glyphheight; ++row) {
            for (int bit = 0; bit < glyphwidth; ++bit) {
                if (glyph[row] & (0x80 >> bit)) {
                    unsigned char *p =
                        &sheet.rgb[(static_cast<std::size_t>(top + row) * sheet.w + x + bit) * 3];
                    p[0] = vgapalette[namecolour].r;
                    p[1] = vgapalette[namecolour].g;
                    p[2] = vgapalette[namecolour].b;
                }
            }
        }
        x += glyphwidth;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 5 || argc % 2 == 0) {
        std::fprintf(
            stderr,
            "usage: gallerysheet OUTDIR SHEET.png NAME PICTURE.png [NAME PICTURE.png ...]\n");
        return 2;
    }
    const std::string outdir = argv[1];
    const int entries = (argc - 3) / 2;
    const int rows = (entries + columns - 1) / columns;
    picture sheet;
    sheet.w = gap + columns * (thumbwidth + gap);
    sheet.h = gap + rows * (thumbheight + label + gap);
    sheet.rgb.assign(static_cast<std::size_t>(sheet.w) * sheet.h * 3, 0);
    for (int i = 0; i < entries; ++i) {
        const std::string name = argv[3 + 2 * i];
        const char *path = argv[4 + 2 * i];
        picture full;
        if (!readpicture(path, full)) {
            std::fprintf(stderr, "gallerysheet: %s is not a 640x480 picture of the 16 colours\n",
                         path);
            return 1;
        }
        const picture thumb = thumbnail(full);
        std::string thumbpath = outdir;
        thumbpath += "/" + name + ".png";
        if (!writepicture(thumbpath, thumb)) {
            std::fprintf(stderr, "gallerysheet: cannot write %s/%s.png\n", outdir.c_str(),
                         name.c_str());
            return 1;
        }
        const int left = gap + (i % columns) * (thumbwidth + gap);
        const int top = gap + (i / columns) * (thumbheight + label + gap);
        for (int y = 0; y < thumbheight; ++y) {
            std::copy_n(&thumb.rgb[static_cast<std::size_t>(y) * thumbwidth * 3], thumbwidth * 3,
                        &sheet.rgb[(static_cast<std::size_t>(top + y) * sheet.w + left) * 3]);
        }
        writename(sheet, name, left, top + thumbheight + 3);
    }
    if (!writepicture(argv[2], sheet)) {
        std::fprintf(stderr, "gallerysheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
