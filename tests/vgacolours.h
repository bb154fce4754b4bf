// The standard 16-colour EGA/VGA default palette as 0xRRGGBB, written here
// apart from the program's own table, so that a wrong channel there shows.
#pragma once

#include <cstdint>

// Black, blue, green, cyan, red, magenta, brown, light grey, then the same
// eight bright: the dim ones at two thirds of full, the bright ones with a
// third added, and brown's green at a third, not two thirds.
constexpr std::uint32_t standardvga[16] = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
};
