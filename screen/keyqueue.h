// The key buffer and the key-test countdown: all that the key test, run
// inline before every flight step, has to see of the display. The raster and
// the rest stay private to screen/.
#pragma once

#include <cstdint>

constexpr int keybuffersize = 64;

struct keybuffer {
    unsigned head;           // next code to read
    unsigned tail;           // next free place
    long long pollcountdown; // key tests left before the driver is asked again
    std::uint8_t code[keybuffersize];
};

extern keybuffer keyqueue;

// Asks the driver for input; true when a key code is waiting afterwards or
// the run was closed.
bool polldriver();
