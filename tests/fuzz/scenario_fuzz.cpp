// The scenario loader against arbitrary file contents. Decoding must read
// nothing past the bytes it is given (AddressSanitizer sees the end of each
// input) nor past the planet table, and what it reads must be the file's own
// words; the file path must hand the decoder exactly the file's bytes.
#include "scenario/scenario.h"
#include "scenario/scenariofile.h"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// Word n of the input as the file layout defines it, -1 when not all there.
std::int16_t word(const std::uint8_t *data, std::size_t size, std::size_t n) {
    if (2 * n + 2 > size) {
        return -1;
    }
    return static_cast<std::int16_t>(data[2 * n] | data[2 * n + 1] << 8);
}

void checkdecode(const std::uint8_t *data, std::size_t size) {
    scenariorecord r;
    decodescenario(data, size, r);
    check(r.startx == word(data, size, 0));
    check(r.starty == word(data, size, 1));
    const std::int16_t count = word(data, size, 2);
    const int records = count < 0 ? 0 : count > planetcapacity ? planetcapacity : count;
    check(r.planets.planetcount == (count > planetcapacity ? planetcapacity : count));
    for (int i = 0; i < planetcapacity; ++i) {
        const std::size_t at = 3 + 3 * static_cast<std::size_t>(i);
        const bool live = i < records;
        check(r.planets.planetx[i] == (live ? word(data, size, at) : 0));
        check(r.planets.planety[i] == (live ? word(data, size, at + 1) : 0));
        check(r.planets.planetgm[i] == (live ? word(data, size, at + 2) : 0));
    }

    // Saved back and loaded again, the scenario is the same; and a file that
    // held all its words, with a count the table holds, saves back as its
    // own first bytes.
    unsigned char bytes[scenariomaxbytes];
    const std::size_t length = encodescenario(r, bytes);
    check(length == 6 + 6 * static_cast<std::size_t>(records));
    scenariorecord again;
    decodescenario(bytes, length, again);
    check(std::memcmp(&again, &r, sizeof r) == 0);
    if (size >= length && count <= planetcapacity) {
        check(std::memcmp(bytes, data, length) == 0);
    }
}

void checkfile(const std::uint8_t *data, std::size_t size) {
    const int fd = memfd_create("scenario", MFD_CLOEXEC);
    check(fd >= 0);
    check(write(fd, data, size) == static_cast<ssize_t>(size));
    check(lseek(fd, 0, SEEK_SET) == 0);
    unsigned char bytes[scenariomaxbytes];
    std::size_t got = 0;
    int error = 0;
    check(readscenario(fd, bytes, got, error));
    close(fd);
    check(got == (size < scenariomaxbytes ? size : scenariomaxbytes));
    check(got == 0 || std::memcmp(bytes, data, got) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    checkdecode(data, size);
    checkfile(data, size);
    return 0;
}
