// Build-time maker of flyby's icons from a picture of its own: the middle
// square of the picture, averaged down to each size, as PNG files, and one
// size as a C++ initialiser list of 0xAARRGGBB pixels for the window icon.
//   pngicon PICTURE.png OUTDIR INCSIZE SIZE...
// writes OUTDIR/flyby-SIZE.png for every SIZE and OUTDIR/windowicon.inc.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

bool readpicture(const char *path, picture &p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr) != 0;
}

// The middle square of the picture averaged down to size x size: each icon
// pixel is the mean of the picture pixels it covers, so thin trails stay as
// colour instead of vanishing between samples.
picture shrink(const picture &p, int size) {
    const int side = std::min(p.width, p.height);
    const int left = (p.width - side) / 2, top = (p.height - side) / 2;
    picture icon;
    icon.width = icon.height = size;
    icon.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int x0 = left + x * side / size, x1 = left + (x + 1) * side / size;
            const int y0 = top + y * side / size, y1 = top + (y + 1) * side / size;
            unsigned long sum[3] = {0, 0, 0};
            for (int v = y0; v < y1; ++v) {
                for (int u = x0; u < x1; ++u) {
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += p.rgba[(static_cast<std::size_t>(v) * p.width + u) * 4 + c];
                    }
                }
            }
            const unsigned long count = static_cast<unsigned long>(x1 - x0) * (y1 - y0);
            unsigned char *out = &icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<unsigned char>(sum[c] / count);
            }
            out[3] = 255;
        }
    }
    return icon;
}

bool writepicture(const std::string &path, const picture &p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgba.data(), 0, nullptr) != 0;
}

bool writeinclude(const std::string &path, const picture &p) {
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (!out) {
        return false;
    }
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        const unsigned long pixel = static_cast<unsigned long>(p.rgba[i + 3]) << 24 |
                                    static_cast<unsigned long>(p.rgba[i]) << 16 |
                                    static_cast<unsigned long>(p.rgba[i + 1]) << 8 | p.rgba[i + 2];
        std::fprintf(out, "0x%08lx,%s", pixel, (i / 4 + 1) % 8 ? " " : "\n");
    }
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: pngicon PICTURE.png OUTDIR INCSIZE SIZE...\n");
        return 2;
    }
    picture source;
    if (!readpicture(argv[1], source)) {
        std::fprintf(stderr, "pngicon: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string dir = argv[2];
    if (!writeinclude(dir + "/windowicon.inc", shrink(source, std::atoi(argv[3])))) {
        std::fprintf(stderr, "pngicon: cannot write %s/windowicon.inc\n", argv[2]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const std::string path = dir + "/flyby-" + argv[i] + ".png";
        if (!writepicture(path, shrink(source, std::atoi(argv[i])))) {
            std::fprintf(stderr, "pngicon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
