/*
 * Converts a scenario record to the bytes of its file and back, in memory only. Both directions go
 * through putword or getword, so the byte order does not depend on the machine, and both bound
 * their loops with records, so a wild planet count cannot run past the table.
 */
#include "scenario/scenariofile.h"

namespace {

void putword(unsigned char *at, std::int16_t word) {
    const auto bits = static_cast<std::uint16_t>(word);
    at[0] = static_cast<unsigned char>(bits & 0xffu);
    at[1] = static_cast<unsigned char>(bits >> 8);
}

// Word n of the file, or -1 when one or both of its bytes lie past the end.
std::int16_t getword(const unsigned char *bytes, std::size_t size, std::size_t n) {
    // The size is tested first because size - 2 would wrap round below 2. With 9 bytes the limit
    // is (9 - 2) / 2 = 3: word 3 is bytes 6 and 7, and the odd last byte is ignored.
    if (size < 2 || n > (size - 2) / 2) {
        return -1;
    }
    const auto low = static_cast<unsigned>(bytes[2 * n]);
    const auto high = static_cast<unsigned>(bytes[2 * n + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

int records(std::int16_t count) {
    if (count < 0) {
        return 0;
    }
    return count > planetcapacity ? planetcapacity : count;
}

} // namespace

std::size_t encodescenario(const scenariorecord &r, unsigned char (&bytes)[scenariomaxbytes]) {
    const planettable &p = r.planets;
    putword(&bytes[0], r.startx);
    putword(&bytes[2], r.starty);
    putword(&bytes[4], p.planetcount);
    const int n = records(p.planetcount);
    for (int i = 0; i < n; ++i) {
        unsigned char *at = &bytes[6 + 6 * i];
        putword(at, p.planetx[i]);
        putword(at + 2, p.planety[i]);
        putword(at + 4, p.planetgm[i]);
    }
    return 6 + 6 * static_cast<std::size_t>(n);
}

void decodescenario(const unsigned char *bytes, std::size_t size, scenariorecord &r) {
    r = scenariorecord{};
    r.startx = getword(bytes, size, 0);
    r.starty = getword(bytes, size, 1);
    // A file under 6 bytes gives -1 here, hence no planets.
    const std::int16_t count = getword(bytes, size, 2);
    const int n = records(count);
    planettable &p = r.planets;
    for (int i = 0; i < n; ++i) {
        // Three header words come first, so planet 2 starts at word 9, byte 18, where
        // encodescenario puts it (6 + 6 * 2).
        const std::size_t word = 3 + 3 * static_cast<std::size_t>(i);
        p.planetx[i] = getword(bytes, size, word);
        p.planety[i] = getword(bytes, size, word + 1);
        p.planetgm[i] = getword(bytes, size, word + 2);
    }
    p.planetcount = count > planetcapacity ? static_cast<std::int16_t>(planetcapacity) : count;
}
