// GIF's LZW coding of one image's pixels, code for code and bit for bit as
// giflib's own encoder codes them, but with a table indexed by code and
// pixel where giflib hashes, and runs of one index (a frame's unchanged
// pixels are nearly all of it) taken whole: the strings of one index
// repeated are kept in order of length, so a run goes as far as the table
// has them in one step, not a pixel at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Codes at most 12 bits; pixels below 2^pixelbits.
struct lzwcoder {
    static constexpr int pixelbits = 5;
    static constexpr unsigned symbols = 1u << pixelbits;
    static constexpr unsigned codes = 4096;
    // The code for the string of code c followed by pixel p: next[c][p], 0
    // for none (no string's code is 0: the first strings' codes follow the
    // clear and end codes).
    std::vector<std::uint16_t> next = std::vector<std::uint16_t>(std::size_t{codes} * symbols);
    // The entries set since the table was last cleared, to clear only those.
    std::vector<std::uint32_t> used;
    // The codes of p, pp, ppp ... for each pixel p, from [1].
    std::vector<std::uint16_t> runs[symbols];
};

// The data sub-blocks of an image of count pixels (each below 32, count at
// least 1) with the LZW minimum code size 5, as giflib writes them after
// that size byte: blocks of at most 255 bytes, each after its length, and
// the empty block that ends them. Appended to out.
void lzwencode(lzwcoder &coder, const std::uint8_t *pixels, std::size_t count,
               std::vector<std::uint8_t> &out);
