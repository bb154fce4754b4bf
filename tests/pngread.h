// Reads a PNG back for the tests: its header fields and its pixels as RGB.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct rgbimage {
    unsigned width = 0, height = 0;
    std::vector<png_byte> pixels; // RGB
    png_byte bitdepth = 0, colourtype = 0;
    int palettesize = 0;
    std::vector<std::uint32_t> palette; // its PLTE entries as 0xRRGGBB
};

inline rgbimage decodepng(const std::string &path) {
    rgbimage image;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return image;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return rgbimage{};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.bitdepth = png_get_bit_depth(png, info);
    image.colourtype = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    png_get_PLTE(png, info, &palette, &image.palettesize);
    for (int i = 0; i < image.palettesize; ++i) {
        image.palette.push_back(std::uint32_t{palette[i].red} << 16 |
                                std::uint32_t{palette[i].green} << 8 | palette[i].blue);
    }
    png_set_expand(png); // palette to RGB
    png_read_update_info(png, info);
    image.pixels.resize(std::size_t(image.width) * image.height * 3);
    std::vector<png_bytep> rows(image.height);
    for (unsigned y = 0; y < image.height; ++y) {
        rows[y] = &image.pixels[std::size_t(y) * image.width * 3];
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}
