// The low 16 bits of an integral double, as a signed value: what a 16-bit
// integer store of it keeps. Defined for every finite value, however large.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/lane.h"

FLYBY_LANEBEGIN

inline std::int16_t low16(double integral) {
    // Doubles of this size convert to 64 bits exactly; beyond it fmod is
    // exact too and keeps the sign, so the wrap below still holds.
    if (!(integral > -4.0e18 && integral < 4.0e18)) {
        integral = std::fmod(integral, 65536.0);
    }
    const auto wide = static_cast<std::int64_t>(integral);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(wide)));
}

FLYBY_LANEEND
