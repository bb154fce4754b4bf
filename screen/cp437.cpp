// The code page 437 table, both ways.
#include "screen/driver.h"
#include "screen/screen.h"

namespace {

// Unicode code points of code page 437's upper half (128..255).
constexpr char32_t cp437upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

std::uint8_t cp437code(char32_t c) {
    if (c >= 0x20 && c < 0x7F) {
        return static_cast<std::uint8_t>(c);
    }
    for (int i = 0; i < 128; ++i) {
        if (cp437upper[i] == c) {
            return static_cast<std::uint8_t>(128 + i);
        }
    }
    return 0;
}

char32_t nextutf8(const unsigned char *&p) {
    const unsigned char lead = *p++;
    int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) {
        return 0xFFFD;
    }
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more) {
        if ((*p & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = (c << 6) | (*p++ & 0x3F);
    }
    return c;
}

std::size_t cp437toutf8(const char *text, char *out, std::size_t size) {
    std::size_t length = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        const char32_t c = *p < 0x80 ? *p : cp437upper[*p - 0x80];
        unsigned char bytes[3];
        std::size_t count = 0;
        if (c < 0x80) {
            bytes[count++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            bytes[count++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[count++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            bytes[count++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        if (length + count >= size) {
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            out[length++] = static_cast<char>(bytes[i]);
        }
    }
    if (size > 0) {
        out[length] = '\0';
    }
    return length;
}
