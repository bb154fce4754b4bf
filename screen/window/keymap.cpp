#include "screen/window/keymap.h"

namespace {

// DOS scan codes of the keys without a character, as the BIOS gives them
// alone and with Shift, Ctrl or Alt held.
struct scankey {
    SDL_Scancode key;
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr scankey scankeys[] = {
    {SDL_SCANCODE_F1, 59, 84, 94, 104},      {SDL_SCANCODE_F2, 60, 85, 95, 105},
    {SDL_SCANCODE_F3, 61, 86, 96, 106},      {SDL_SCANCODE_F4, 62, 87, 97, 107},
    {SDL_SCANCODE_F5, 63, 88, 98, 108},      {SDL_SCANCODE_F6, 64, 89, 99, 109},
    {SDL_SCANCODE_F7, 65, 90, 100, 110},     {SDL_SCANCODE_F8, 66, 91, 101, 111},
    {SDL_SCANCODE_F9, 67, 92, 102, 112},     {SDL_SCANCODE_F10, 68, 93, 103, 113},
    {SDL_SCANCODE_F11, 133, 135, 137, 139},  {SDL_SCANCODE_F12, 134, 136, 138, 140},
    {SDL_SCANCODE_HOME, 71, 71, 119, 151},   {SDL_SCANCODE_UP, 72, 72, 141, 152},
    {SDL_SCANCODE_PAGEUP, 73, 73, 132, 153}, {SDL_SCANCODE_LEFT, 75, 75, 115, 155},
    {SDL_SCANCODE_RIGHT, 77, 77, 116, 157},  {SDL_SCANCODE_END, 79, 79, 117, 159},
    {SDL_SCANCODE_DOWN, 80, 80, 145, 154},   {SDL_SCANCODE_PAGEDOWN, 81, 81, 118, 161},
    {SDL_SCANCODE_INSERT, 82, 82, 146, 162}, {SDL_SCANCODE_DELETE, 83, 83, 147, 163},
};

// The keypad's cursor keys, which it gives when Num Lock is off.
constexpr scankey keypadkeys[] = {
    {SDL_SCANCODE_KP_7, 71, 71, 119, 0},      {SDL_SCANCODE_KP_8, 72, 72, 141, 0},
    {SDL_SCANCODE_KP_9, 73, 73, 132, 0},      {SDL_SCANCODE_KP_4, 75, 75, 115, 0},
    {SDL_SCANCODE_KP_5, 76, 76, 143, 0},      {SDL_SCANCODE_KP_6, 77, 77, 116, 0},
    {SDL_SCANCODE_KP_1, 79, 79, 117, 0},      {SDL_SCANCODE_KP_2, 80, 80, 145, 0},
    {SDL_SCANCODE_KP_3, 81, 81, 118, 0},      {SDL_SCANCODE_KP_0, 82, 82, 146, 0},
    {SDL_SCANCODE_KP_PERIOD, 83, 83, 147, 0},
};

// Unicode code points of code page 437's upper half (128..255), the
// character set the console font and the DOS keyboard use.
constexpr char32_t cp437upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code page 437 code of a character, or 0 when it has none.
std::uint8_t cp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) {
        return static_cast<std::uint8_t>(c);
    }
    for (int i = 0; i < 128; ++i) {
        if (cp437upper[i] == c) {
            return static_cast<std::uint8_t>(128 + i);
        }
    }
    return 0;
}

// Decodes one UTF-8 character at *p and moves p past it; malformed bytes
// decode as U+FFFD, which has no code.
char32_t nextutf8(const unsigned char *&p) {
    const unsigned char lead = *p++;
    int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) {
        return 0xFFFD;
    }
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more) {
        if ((*p & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = (c << 6) | (*p++ & 0x3F);
    }
    return c;
}

int textcodes(const char *text, std::uint8_t codes[maxeventcodes]) {
    int count = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
         *p && count < maxeventcodes;) {
        if (const std::uint8_t code = cp437(nextutf8(p))) {
            codes[count++] = code;
        }
    }
    return count;
}

std::uint8_t withmodifiers(const scankey &k, Uint16 mod) {
    if (mod & KMOD_ALT) {
        return k.alt;
    }
    if (mod & KMOD_CTRL) {
        return k.ctrl;
    }
    return mod & KMOD_SHIFT ? k.shift : k.plain;
}

int scancodes(const scankey &k, Uint16 mod, std::uint8_t codes[]) {
    const std::uint8_t scan = withmodifiers(k, mod);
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
            return scancodes(k, mod, codes);
        }
    }
    return 0; // a key with a character: its text event gives the code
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
        state.pendingcount = 0; // the keypad key was a digit: its text says which
        if (state.desktoprepeat) {
            return 0;
        }
        const int count = textcodes(event.text.text, codes);
        holdcodes(state, codes, count);
        return count;
    }
    int count = endofevents(state, codes);
    if (event.type == SDL_KEYUP && event.key.keysym.scancode == state.held) {
        state.held = SDL_SCANCODE_UNKNOWN;
        state.heldcount = 0;
    }
    if (event.type != SDL_KEYDOWN) {
        return count;
    }
    state.desktoprepeat = event.key.repeat != 0;
    if (state.desktoprepeat) {
        return count;
    }
    const SDL_Keysym &key = event.key.keysym;
    state.held = key.scancode;
    state.heldcount = 0;
    for (const scankey &k : keypadkeys) {
        if (k.key == key.scancode) {
            state.pendingcount = scancodes(k, key.mod & ~KMOD_SHIFT, state.pending);
            return count;
        }
    }
    const int more = keycodes(key, codes + count);
    holdcodes(state, codes + count, more);
    return count + more;
}

int endofevents(keyboardstate &state, std::uint8_t codes[maxeventcodes]) {
    const int count = state.pendingcount;
    for (int i = 0; i < count; ++i) {
        codes[i] = state.pending[i];
    }
    state.pendingcount = 0;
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
