// The run's random source: a 32-bit linear congruential generator whose
// draws are bits 16..30 of the new state.
#pragma once

#include "sim/state.h"

#include <cstdint>
#include <ctime>

#include "sim/lane.h"

FLYBY_LANEBEGIN

// The state becomes the low 16 bits of the calendar time.
inline void seedrandom(simstate &s, std::time_t now) {
    s.randstate = static_cast<std::uint32_t>(now) & 0xffffu;
}

// One value from 0 to 32767.
inline int drawrandom(simstate &s) {
    s.randstate = s.randstate * 22695477u + 1u;
    return static_cast<int>((s.randstate >> 16) & 0x7fffu);
}

// One value from 0 to n-1, for n from 1 to 65536.
inline int randbelow(simstate &s, int n) {
    const std::uint32_t r = static_cast<std::uint32_t>(drawrandom(s));
    return static_cast<int>((r * static_cast<std::uint32_t>(n)) / 32768u);
}

FLYBY_LANEEND
