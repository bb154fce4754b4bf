// The GIF's LZW coding against giflib's own encoder: whole files written
// both ways, byte for byte, on pictures that reach the coder's edges (one
// pixel, long runs, every index, table resets, block boundaries).
#include "image/lzwcode.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

int intomemory(GifFileType *file, const GifByteType *bytes, int size) {
    auto *out = static_cast<std::vector<std::uint8_t> *>(file->UserData);
    out->insert(out->end(), bytes, bytes + size);
    return size;
}

// A GIF of one w x h image, its pixels coded by giflib or by lzwencode.
std::vector<std::uint8_t> gifof(const std::vector<std::uint8_t> &pixels, int w, int h, bool ours) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType *file = EGifOpen(&out, intomemory, &error);
    EXPECT_NE(file, nullptr);
    GifColorType colours[32] = {};
    ColorMapObject *map = GifMakeMapObject(32, colours);
    EXPECT_EQ(EGifPutScreenDesc(file, w, h, 5, 0, map), GIF_OK);
    GifFreeMapObject(map);
    EXPECT_EQ(EGifPutImageDesc(file, 0, 0, w, h, false, nullptr), GIF_OK);
    if (ours) {
        lzwcoder coder;
        std::vector<std::uint8_t> coded;
        lzwencode(coder, pixels.data(), pixels.size(), coded);
        for (std::size_t at = 0;; at += coded[at] + 1u) {
            if (coded[at] == 0) {
                EXPECT_EQ(at + 1, coded.size()) << "the end block is the last";
                EXPECT_EQ(EGifPutCodeNext(file, nullptr), GIF_OK);
                break;
            }
            EXPECT_EQ(at == 0 ? EGifPutCode(file, 5, &coded[at])
                              : EGifPutCodeNext(file, &coded[at]),
                      GIF_OK);
        }
    } else {
        std::vector<std::uint8_t> copy = pixels;
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(EGifPutLine(file, &copy[static_cast<std::size_t>(y) * w], w), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(file, &error), GIF_OK);
    return out;
}

} // namespace

TEST(LzwCode, CodesEveryPictureAsGiflibDoes) {
    std::mt19937 g(5);
    const auto pictures = [&](int w, int h, auto pixel) {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < p.size(); ++i) {
            p[i] = static_cast<std::uint8_t>(pixel(i));
        }
        return p;
    };
    const struct {
        const char *what;
        int w, h;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {"one pixel", 1, 1, {16}},
        {"two pixels", 2, 1, {3, 3}},
        {"a whole frame left as it was", 640, 480, pictures(640, 480, [](auto) { return 16; })},
        {"every index at random: many table resets", 300, 200,
         pictures(300, 200, [&](auto) { return g() % 32; })},
        {"a trail: a few pixels of colour in the unchanged index", 640, 480,
         pictures(640, 480, [&](auto) { return g() % 500 == 0 ? g() % 16 : 16; })},
        {"runs of each length up to 300", 45150, 1,
         pictures(45150, 1,
                  [](std::size_t i) {
                      std::size_t run = 1, start = 0;
                      while (start + run <= i) {
                          start += run++;
                      }
                      return run % 2 == 0 ? 16 : run % 16;
                  })},
        {"stripes", 97, 89, pictures(97, 89, [](std::size_t i) { return (i / 7) % 3; })},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gifof(c.pixels, c.w, c.h, true), gifof(c.pixels, c.w, c.h, false)) << c.what;
    }
    // Every length up to 2000 of random indexes and of mostly one: the code
    // widths' steps and the sub-blocks' ends fall everywhere.
    for (int n = 1; n <= 2000; n += 1 + n / 50) {
        for (const int spread : {32, 2}) {
            std::vector<std::uint8_t> p(static_cast<std::size_t>(n));
            for (auto &pixel : p) {
                pixel = static_cast<std::uint8_t>(spread == 32 ? g() % 32 : 16 + (g() % 9 == 0));
            }
            ASSERT_EQ(gifof(p, n, 1, true), gifof(p, n, 1, false)) << n << " pixels";
        }
    }
}

TEST(LzwCode, ACoderKeptFromImageToImageCodesEachAfresh) {
    lzwcoder coder;
    std::vector<std::uint8_t> first, again, fresh;
    const std::vector<std::uint8_t> a(5000, 7), b = {1, 2, 1, 2, 1, 2, 7, 7, 7};
    lzwencode(coder, a.data(), a.size(), first);
    lzwencode(coder, b.data(), b.size(), again);
    lzwcoder other;
    lzwencode(other, b.data(), b.size(), fresh);
    EXPECT_EQ(again, fresh);
}
