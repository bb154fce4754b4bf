// Numbers packed into bytes as kept in memory: 7-bit groups, low group
// first, the high bit of each byte saying that another follows, so that the
// small numbers most records hold take a byte or two. Key scripts and replays
// keep their tokens and records this way.
#pragma once

#include <cstddef>
#include <string>

inline void putnumber(std::string &bytes, unsigned long long value) {
    for (; value >= 0x80; value >>= 7) {
        bytes += static_cast<char>((value & 0x7f) | 0x80);
    }
    bytes += static_cast<char>(value);
}

// The number at bytes[at], which must be one that putnumber wrote; at moves
// past it.
inline unsigned long long getnumber(const std::string &bytes, std::size_t &at) {
    unsigned long long value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= static_cast<unsigned long long>(byte & 0x7f) << shift;
        if (byte < 0x80) {
            return value;
        }
    }
}
