// Build-time converter of the window's icon: a square PNG (rendered from
// data/flyby.svg) as a C++ initialiser list of 0xAARRGGBB pixels.
//   pngicon ICON.png SIZE OUT.inc
// fails unless the picture is SIZE x SIZE, so the window's array is filled exactly.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pngicon ICON.png SIZE OUT.inc\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "pngicon: cannot read %s\n", argv[1]);
        return 1;
    }
    const long size = std::atol(argv[2]);
    if (image.width != static_cast<png_uint_32>(size) ||
        image.height != static_cast<png_uint_32>(size)) {
        std::fprintf(stderr, "pngicon: %s is %ux%u, not %ldx%ld\n", argv[1], image.width,
                     image.height, size, size);
        return 1;
    }
    // Straight (not premultiplied) alpha, as SDL's ARGB8888 surfaces take it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "pngicon: cannot read %s\n", argv[1]);
        return 1;
    }
    std::FILE *out = std::fopen(argv[3], "w");
    if (!out) {
        std::fprintf(stderr, "pngicon: cannot write %s\n", argv[3]);
        return 1;
    }
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned long pixel = static_cast<unsigned long>(rgba[i + 3]) << 24 |
                                    static_cast<unsigned long>(rgba[i]) << 16 |
                                    static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2];
        std::fprintf(out, "0x%08lx,%s", pixel, (i / 4 + 1) % 8 ? " " : "\n");
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "pngicon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
