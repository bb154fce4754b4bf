// From SDL keyboard events to the codes a DOS keyboard read gives. Pure: no
// display is needed, so the whole mapping can be checked from a table.
#pragma once

#include "screen/doskeys.h"

#include <SDL2/SDL_events.h>

#include <cstdint>

// The most codes one event can give: a text event carries a few characters
// (a composed input), a key event two (0 and a scan code), and a waiting
// keypad key may go first.
constexpr int maxeventcodes = 32;

// A keypad key is a digit or a cursor key by the Num Lock state that the
// window system keeps; SDL's own copy of that state can be wrong (it drifts
// when Num Lock is pressed through synthetic input). So a keypad key waits:
// when its text follows in the same batch of events it is a digit, otherwise
// it is the cursor key.
//
// A held key repeats like the DOS keyboard's typematic, not at the desktop's
// rate: the desktop's repeats are dropped, and the codes of the key pressed
// last are kept until it is released, for the driver to repeat on time.
struct keyboardstate {
    std::uint8_t pending[2]; // the scan-code pair of a keypad key with no text yet
    int pendingcount;
    bool desktoprepeat; // the latest key event was a desktop repeat: drop its text
    SDL_Scancode held;  // the key pressed last, until it is released
    std::uint8_t heldcodes[maxeventcodes]; // what its press gave
    int heldcount;
};

// Writes the DOS key codes that event gives into codes and returns how many.
// A key with a character arrives twice from SDL, as a key event and as text:
// the text gives its code (by the keyboard layout, Shift and Caps Lock), and
// the key event gives nothing, so one press is never delivered twice. Keys
// whose character SDL does not send as text (Enter, Escape, Backspace, Tab,
// Ctrl+letter) and keys without a character (0 and the scan code) come from
// the key event. The desktop's own repeats give nothing.
int doskeys(keyboardstate &state, const SDL_Event &event, std::uint8_t codes[maxeventcodes]);

// After the last event of a batch: the codes of a keypad key whose text did
// not come.
int endofevents(keyboardstate &state, std::uint8_t codes[maxeventcodes]);

// The codes one typematic repeat of the held key gives (none when the key
// gave none, or none is held).
int repeatcodes(const keyboardstate &state, std::uint8_t codes[maxeventcodes]);

// Alt+Enter: the window toggles full screen, and the key is not delivered.
bool isfullscreentoggle(const SDL_Event &event);
