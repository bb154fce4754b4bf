// The console font's glyphs, for drivers that write over the picture they
// present in the same font as the console text.
#pragma once

#include <cstdint>

constexpr int glyphwidth = 8, glyphheight = 16;

// The 16 rows of the glyph of a code page 437 code, the leftmost pixel in
// each row's high bit.
const std::uint8_t *consoleglyph(unsigned char code);
