// From the browser's keyboard events to the codes a DOS keyboard read gives.
// Pure: the event's strings in, codes out, so the whole mapping can be
// checked from a table without a browser.
#pragma once

#include <cstdint>

// A key event gives at most two codes: 0 and a scan code.
constexpr int maxkeycodes = 2;

// KeyboardEvent's modifier flags, as the page passes them.
constexpr unsigned keyshift = 1, keyctrl = 2, keyalt = 4, keymeta = 8;

// The codes of one key press, from KeyboardEvent's key (the character, by
// the layout, Shift and Caps Lock, or the key's name) and code (the key's
// place, which tells the keypad from the other keys). Returns how many; 0
// means flyby does not read the key and the browser keeps it.
int browserkeys(const char *key, const char *code, unsigned mods, std::uint8_t codes[maxkeycodes]);

// Alt+Enter: the page toggles full screen, and the key is not delivered.
bool isfullscreenkey(const char *key, unsigned mods);
