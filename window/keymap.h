// From SDL keyboard events to the codes a DOS keyboard read gives. Pure: no
// display is needed, so the whole mapping can be checked from a table.
#pragma once

#include "screen/doskeys.h"

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <string>

// The most codes one event can give: a text event carries a few characters
// (a composed input), a key event two (0 and a scan code).
constexpr int maxeventcodes = 32;

// The keypad gives its digits whatever the window system's Num Lock says, as
// a DOS PC's did once its BIOS had switched Num Lock on: by the key's place,
// from the key event, since with Num Lock off no text comes (and SDL's copy
// of the Num Lock state drifts under synthetic input). The text that comes
// with Num Lock on is then dropped, so a press is delivered once.
//
// A held key repeats like the DOS keyboard's typematic, not at the desktop's
// rate: the desktop's repeats are dropped, and the codes of the key pressed
// last are kept until it is released, for the driver to repeat on time.
struct keyboardstate {
    bool keypadtext;    // a keypad press gave its code: the text that follows it is dropped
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

// The codes one typematic repeat of the held key gives (none when the key
// gave none, or none is held).
int repeatcodes(const keyboardstate &state, std::uint8_t codes[maxeventcodes]);

// The name of the key an event that gave codes stands for, for the user
// ("F1", "q", "Keypad .", "Ctrl+C"): a character by itself, other keys by
// their place on the keyboard with the modifiers that changed their code.
std::string keyname(const SDL_Event &event);

// Alt+Enter: the window toggles full screen, and the key is not delivered.
bool isfullscreentoggle(const SDL_Event &event);
