// The browser's keys (KeyboardEvent key, code and modifiers) as the DOS keyboard
// gives them.
#include "web/webkeys.h"

#include "screen/doskeys.h"
#include "screen/driver.h"

#include <cstring>

namespace {

struct namedkey {
    const char *name;
    scankeyname key;
};

// KeyboardEvent's key names of the keys without a character.
constexpr namedkey scankeys[] = {
    {"F1", scankeyname::f1},
    {"F2", scankeyname::f2},
    {"F3", scankeyname::f3},
    {"F4", scankeyname::f4},
    {"F5", scankeyname::f5},
    {"F6", scankeyname::f6},
    {"F7", scankeyname::f7},
    {"F8", scankeyname::f8},
    {"F9", scankeyname::f9},
    {"F10", scankeyname::f10},
    {"F11", scankeyname::f11},
    {"F12", scankeyname::f12},
    {"Home", scankeyname::home},
    {"ArrowUp", scankeyname::up},
    {"PageUp", scankeyname::pageup},
    {"ArrowLeft", scankeyname::left},
    {"ArrowRight", scankeyname::right},
    {"End", scankeyname::end},
    {"ArrowDown", scankeyname::down},
    {"PageDown", scankeyname::pagedown},
    {"Insert", scankeyname::insert},
    {"Delete", scankeyname::del},
};

// KeyboardEvent's codes of the keypad keys: their digit, and the cursor key
// they give with Shift or Ctrl (a DOS keyboard with Num Lock on).
struct keypadkey {
    const char *name;
    char digit;
    scankeyname key;
};

constexpr keypadkey keypadkeys[] = {
    {"Numpad7", '7', scankeyname::kp7},
    {"Numpad8", '8', scankeyname::kp8},
    {"Numpad9", '9', scankeyname::kp9},
    {"Numpad4", '4', scankeyname::kp4},
    {"Numpad5", '5', scankeyname::kp5},
    {"Numpad6", '6', scankeyname::kp6},
    {"Numpad1", '1', scankeyname::kp1},
    {"Numpad2", '2', scankeyname::kp2},
    {"Numpad3", '3', scankeyname::kp3},
    {"Numpad0", '0', scankeyname::kp0},
    {"NumpadDecimal", '.', scankeyname::kpperiod},
};

int scan(scankeyname name, unsigned mods, std::uint8_t codes[maxkeycodes]) {
    const scancoderow &row = scancodes(name);
    const std::uint8_t code = mods & keyalt     ? row.alt
                              : mods & keyctrl  ? row.ctrl
                              : mods & keyshift ? row.shift
                                                : row.plain;
    if (code == 0) {
        return 0;
    }
    codes[0] = 0;
    codes[1] = code;
    return 2;
}

int one(std::uint8_t code, std::uint8_t codes[maxkeycodes]) {
    codes[0] = code;
    return 1;
}

// The character of a key that has one: its key is that one character.
bool onecharacter(const char *key, char32_t &c) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(key);
    if (*p == '\0') {
        return false;
    }
    c = nextutf8(p);
    return *p == '\0';
}

} // namespace

int browserkeys(const char *key, const char *code, unsigned mods, std::uint8_t codes[maxkeycodes]) {
    if (mods & keymeta) {
        return 0; // the desktop's and the browser's own shortcuts
    }
    // The keypad by the key's place, whatever Num Lock says: its key is then
    // a digit, a name such as "Home", or the layout's decimal sign.
    for (const keypadkey &k : keypadkeys) {
        if (std::strcmp(code, k.name) == 0) {
            return mods & (keyshift | keyctrl | keyalt)
                       ? scan(k.key, mods, codes)
                       : one(static_cast<std::uint8_t>(k.digit), codes);
        }
    }
    if (std::strcmp(key, "Enter") == 0) {
        return mods & keyalt ? 0 : one(13, codes);
    }
    if (std::strcmp(key, "Escape") == 0) {
        return one(27, codes);
    }
    if (std::strcmp(key, "Backspace") == 0) {
        return one(8, codes);
    }
    if (std::strcmp(key, "Tab") == 0) {
        if (mods & keyshift) {
            codes[0] = 0;
            codes[1] = 15;
            return 2;
        }
        return one(9, codes);
    }
    char32_t c = 0;
    const bool character = onecharacter(key, c);
    if (character && (mods & keyctrl) && !(mods & keyalt)) {
        if (c >= 'a' && c <= 'z') {
            return one(static_cast<std::uint8_t>(c - 'a' + 1), codes);
        }
        if (c >= 'A' && c <= 'Z') {
            return one(static_cast<std::uint8_t>(c - 'A' + 1), codes);
        }
        return 0;
    }
    if (character) {
        if (mods & (keyctrl | keyalt)) {
            return 0;
        }
        const std::uint8_t dos = cp437code(c);
        return dos ? one(dos, codes) : 0;
    }
    for (const namedkey &k : scankeys) {
        if (std::strcmp(key, k.name) == 0) {
            return scan(k.key, mods, codes);
        }
    }
    return 0;
}

bool isfullscreenkey(const char *key, unsigned mods) {
    return (mods & keyalt) && std::strcmp(key, "Enter") == 0;
}
