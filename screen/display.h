// The display's own state: the raster, the outline colour, the text cursor
// and the key buffer. One instance, like the hardware it stands for.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int screenwidth = 640;
constexpr int screenheight = 480;
constexpr int keybuffersize = 64;

struct screendriver;

struct keybuffer {
    std::uint8_t code[keybuffersize];
    unsigned head; // next code to read
    unsigned tail; // next free place
};

struct displaystate {
    std::uint8_t pixel[screenheight][screenwidth]; // palette index 0..15
    int colour;                                    // outline colour, as passed
    int textcolumn, textrow;                       // console text cursor
    keybuffer keys;
    long long pollcountdown; // key tests left before the driver is asked again
    bool quitting;           // the user closed the program: every read says so
    const screendriver *driver;
    std::FILE *trace; // when set, every display call is written to it
};

extern displaystate display;

// Asks the driver for input; true when a key code is waiting afterwards.
bool polldriver();

// Puts one key code in the buffer; a full buffer drops it, as the keyboard
// controller would.
void pushkey(int code);

inline bool keybuffered() {
    return display.keys.head != display.keys.tail;
}

// One place is always left free, so that a full buffer differs from an empty one.
inline bool keybufferroom() {
    return (display.keys.tail + 1) % keybuffersize != display.keys.head;
}
