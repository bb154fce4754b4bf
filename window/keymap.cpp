#include "window/keymap.h"

#include "screen/driver.h"

#include <SDL2/SDL_keyboard.h>

namespace {

// The keys without a character, by the DOS key they stand for.
struct scankey {
    SDL_Scancode key;
    scankeyname name;
};

constexpr scankey scankeys[] = {
    {SDL_SCANCODE_F1, scankeyname::f1},         {SDL_SCANCODE_F2, scankeyname::f2},
    {SDL_SCANCODE_F3, scankeyname::f3},         {SDL_SCANCODE_F4, scankeyname::f4},
    {SDL_SCANCODE_F5, scankeyname::f5},         {SDL_SCANCODE_F6, scankeyname::f6},
    {SDL_SCANCODE_F7, scankeyname::f7},         {SDL_SCANCODE_F8, scankeyname::f8},
    {SDL_SCANCODE_F9, scankeyname::f9},         {SDL_SCANCODE_F10, scankeyname::f10},
    {SDL_SCANCODE_F11, scankeyname::f11},       {SDL_SCANCODE_F12, scankeyname::f12},
    {SDL_SCANCODE_HOME, scankeyname::home},     {SDL_SCANCODE_UP, scankeyname::up},
    {SDL_SCANCODE_PAGEUP, scankeyname::pageup}, {SDL_SCANCODE_LEFT, scankeyname::left},
    {SDL_SCANCODE_RIGHT, scankeyname::right},   {SDL_SCANCODE_END, scankeyname::end},
    {SDL_SCANCODE_DOWN, scankeyname::down},     {SDL_SCANCODE_PAGEDOWN, scankeyname::pagedown},
    {SDL_SCANCODE_INSERT, scankeyname::insert}, {SDL_SCANCODE_DELETE, scankeyname::del},
};

// The keypad: its digit, and the cursor key it gives with Shift or Ctrl (a
// DOS keyboard with Num Lock on).
struct keypadkey {
    SDL_Scancode key;
    char digit;
    scankeyname name;
};

constexpr keypadkey keypadkeys[] = {
    {SDL_SCANCODE_KP_7, '7', scankeyname::kp7},
    {SDL_SCANCODE_KP_8, '8', scankeyname::kp8},
    {SDL_SCANCODE_KP_9, '9', scankeyname::kp9},
    {SDL_SCANCODE_KP_4, '4', scankeyname::kp4},
    {SDL_SCANCODE_KP_5, '5', scankeyname::kp5},
    {SDL_SCANCODE_KP_6, '6', scankeyname::kp6},
    {SDL_SCANCODE_KP_1, '1', scankeyname::kp1},
    {SDL_SCANCODE_KP_2, '2', scankeyname::kp2},
    {SDL_SCANCODE_KP_3, '3', scankeyname::kp3},
    {SDL_SCANCODE_KP_0, '0', scankeyname::kp0},
    {SDL_SCANCODE_KP_PERIOD, '.', scankeyname::kpperiod},
};

int textcodes(const char *text, std::uint8_t codes[maxeventcodes]) {
    int count = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
         *p && count < maxeventcodes;) {
        if (const std::uint8_t code = cp437code(nextutf8(p))) {
            codes[count++] = code;
        }
    }
    return count;
}

std::uint8_t withmodifiers(scankeyname name, Uint16 mod) {
    const scancoderow &k = scancodes(name);
    if (mod & KMOD_ALT) {
        return k.alt;
    }
    if (mod & KMOD_CTRL) {
        return k.ctrl;
    }
    return mod & KMOD_SHIFT ? k.shift : k.plain;
}

int scancodes(scankeyname name, Uint16 mod, std::uint8_t codes[]) {
    const std::uint8_t scan = withmodifiers(name, mod);
    if (scan == 0) {
        return 0;
    }
    codes[0] = 0;
    codes[1] = scan;
    return 2;
}

int keycodes(const SDL_Keysym &key, std::uint8_t codes[]) {
    const Uint16 mod = key.mod;
    auto one = [&](std::uint8_t code) {
        codes[0] = code;
        return 1;
    };
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return mod & KMOD_ALT ? 0 : one(13);
    case SDLK_ESCAPE:
        return one(27);
    case SDLK_BACKSPACE:
        return one(8);
    case SDLK_TAB:
        if (mod & KMOD_SHIFT) {
            codes[0] = 0;
            codes[1] = 15;
            return 2;
        }
        return one(9);
    default:
        break;
    }
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        return one(static_cast<std::uint8_t>(key.sym - SDLK_a + 1));
    }
    for (const scankey &k : scankeys) {
        if (k.key == key.scancode) {
            return scancodes(k.name, mod, codes);
        }
    }
    return 0; // a key with a character: its text event gives the code
}

// A keypad press: its digit, or with a modifier the DOS keyboard's code for it.
int keypadcodes(const keypadkey &k, Uint16 mod, std::uint8_t codes[]) {
    if (mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)) {
        return scancodes(k.name, mod, codes);
    }
    codes[0] = static_cast<std::uint8_t>(k.digit);
    return 1;
}

// Adds what the held key's press gave to its codes.
void holdcodes(keyboardstate &state, const std::uint8_t *codes, int count) {
    if (state.held == SDL_SCANCODE_UNKNOWN) {
        return;
    }
    for (int i = 0; i < count && state.heldcount < maxeventcodes; ++i) {
        state.heldcodes[state.heldcount++] = codes[i];
    }
}

} // namespace

int doskeys(keyboardstate &state, const SDL_Event &event, std::uint8_t codes[maxeventcodes]) {
    if (event.type == SDL_TEXTINPUT) {
        const bool keypad = state.keypadtext;
        state.keypadtext = false;
        if (state.desktoprepeat || keypad) {
            return 0;
        }
        const int count = textcodes(event.text.text, codes);
        holdcodes(state, codes, count);
        return count;
    }
    if (event.type == SDL_KEYUP && event.key.keysym.scancode == state.held) {
        state.held = SDL_SCANCODE_UNKNOWN;
        state.heldcount = 0;
    }
    if (event.type != SDL_KEYDOWN) {
        return 0;
    }
    state.desktoprepeat = event.key.repeat != 0;
    if (state.desktoprepeat) {
        return 0;
    }
    const SDL_Keysym &key = event.key.keysym;
    state.held = key.scancode;
    state.heldcount = 0;
    state.keypadtext = false;
    int count = 0;
    const keypadkey *keypad = nullptr;
    for (const keypadkey &k : keypadkeys) {
        if (k.key == key.scancode) {
            keypad = &k;
        }
    }
    if (keypad) {
        // Its text, if the window system sends one (with Num Lock on, or off
        // under Shift), comes next, in the layout's own character for it.
        state.keypadtext = true;
        count = keypadcodes(*keypad, key.mod, codes);
    } else {
        count = keycodes(key, codes);
    }
    holdcodes(state, codes, count);
    return count;
}

int repeatcodes(const keyboardstate &state, std::uint8_t codes[maxeventcodes]) {
    for (int i = 0; i < state.heldcount; ++i) {
        codes[i] = state.heldcodes[i];
    }
    return state.heldcount;
}

bool isfullscreentoggle(const SDL_Event &event) {
    return event.type == SDL_KEYDOWN && !event.key.repeat && (event.key.keysym.mod & KMOD_ALT) &&
           (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER);
}

std::string keyname(const SDL_Event &event) {
    if (event.type == SDL_TEXTINPUT) {
        return event.text.text;
    }
    if (event.type != SDL_KEYDOWN) {
        return "";
    }
    const SDL_Keysym &key = event.key.keysym;
    std::string name;
    if (key.mod & KMOD_CTRL) {
        name += "Ctrl+";
    }
    if (key.mod & KMOD_ALT) {
        name += "Alt+";
    }
    // Shift is named only where it changed a key without a character.
    if ((key.mod & KMOD_SHIFT) && !(key.mod & (KMOD_CTRL | KMOD_ALT))) {
        name += "Shift+";
    }
    const char *place = SDL_GetScancodeName(key.scancode);
    return name + (place && *place ? place : "a key");
}
