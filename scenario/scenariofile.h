// The scenario file layout: headerless signed 16-bit words, low byte first:
// startx, starty, planetcount, then x, y and gm of each planet. Other
// programs exchange files in this layout, so not one byte of it may change.
#pragma once

#include "sim/state.h"

#include <cstddef>
#include <cstdint>

// What a scenario file holds: the planet table and a launch point.
struct scenariorecord {
    std::int16_t startx, starty;
    planettable planets;
};

// The longest file that is ever written or read: words past the 20th
// planet record are never used.
constexpr std::size_t scenariomaxbytes = 6 + 6 * planetcapacity;

// The bytes of a scenario file; returns their number, 6 + 6N, or 6 when N
// is zero or negative (the count is written as it stands, with no records).
std::size_t encodescenario(const scenariorecord &r, unsigned char (&bytes)[scenariomaxbytes]);

// The scenario in the first size bytes of a file. A word that the bytes do
// not hold in full reads as -1. A count above the table's capacity reads
// that many records and becomes the capacity; a zero or negative count stays
// as read, with no records. Table entries past the count are zero.
void decodescenario(const unsigned char *bytes, std::size_t size, scenariorecord &r);
