/*
 * Turns SDL key and text events into the byte codes a DOS program reads: one byte for a character,
 * or 0 and then a scan code for other keys. doskeys takes the events in order; keys with a
 * character give nothing on the press and wait for their text event. A keypad key's cursor codes
 * stay pending until the next event shows whether it was a digit, or endofevents says no more are
 * waiting. What a press gave is also kept in the keyboardstate, so that repeatcodes can give it
 * again while the key is held.
 */
#include "screen/window/keymap.h"

#include "screen/driver.h"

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

// Characters for which cp437code gives 0 are dropped. The loop has no step of its own: nextutf8
// must move p on.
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

// Alt wins over Ctrl, and Ctrl over Shift: Ctrl+Shift+F1 gives 94, the Ctrl code.
std::uint8_t withmodifiers(const scankey &k, Uint16 mod) {
    if (mod & KMOD_ALT) {
        return k.alt;
    }
    if (mod & KMOD_CTRL) {
        return k.ctrl;
    }
    return mod & KMOD_SHIFT ? k.shift : k.plain;
}

// A 0 in the table means the combination gives nothing, as with Alt on the keypad. Alt+F1 gives
// the two codes 0, 104.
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
        // Alt+Enter gives no code because isfullscreentoggle claims it.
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
    // Ctrl+A to Ctrl+Z give 1 to 26, so Ctrl+C gives 3. This goes by the key's symbol and follows
    // the keyboard layout, while the table below goes by the key's position.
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
    // Text can arrive with no key down; there is then nothing to repeat it for.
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
        // Repeats come from repeatcodes, so the text that follows a desktop repeat is dropped as
        // well.
        if (state.desktoprepeat) {
            return 0;
        }
        const int count = textcodes(event.text.text, codes);
        holdcodes(state, codes, count);
        return count;
    }
    // Any event but text settles a pending keypad key as a cursor key. This must come before the
    // release below, so that its codes are still credited to the key that gave them.
    int count = endofevents(state, codes);
    // Releasing some other key leaves the repeat alone: with A then B pressed, letting go of A
    // keeps B held.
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
    // The latest press takes over the repeat even if it gives no codes, so pressing Shift stops a
    // held letter from repeating.
    state.held = key.scancode;
    state.heldcount = 0;
    for (const scankey &k : keypadkeys) {
        if (k.key == key.scancode) {
            state.pendingcount = scancodes(k, key.mod & ~KMOD_SHIFT, state.pending);
            return count;
        }
    }
    // Up to two codes may already stand in front and keycodes writes up to two more without
    // checking, so maxeventcodes must be at least 4. Only the new ones belong to this key.
    const int more = keycodes(key, codes + count);
    holdcodes(state, codes + count, more);
    return count + more;
}

// To be called once the event queue is empty: a digit's text event would have cancelled the
// pending codes by then. A second call gives nothing.
int endofevents(keyboardstate &state, std::uint8_t codes[maxeventcodes]) {
    const int count = state.pendingcount;
    for (int i = 0; i < count; ++i) {
        codes[i] = state.pending[i];
    }
    state.pendingcount = 0;
    holdcodes(state, codes, count);
    return count;
}

// Leaves the state as it is; when to repeat is the caller's choice.
int repeatcodes(const keyboardstate &state, std::uint8_t codes[maxeventcodes]) {
    for (int i = 0; i < state.heldcount; ++i) {
        codes[i] = state.heldcodes[i];
    }
    return state.heldcount;
}

// Desktop repeats do not count, or holding the keys would flip the mode back and forth.
bool isfullscreentoggle(const SDL_Event &event) {
    return event.type == SDL_KEYDOWN && !event.key.repeat && (event.key.keysym.mod & KMOD_ALT) &&
           (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER);
}
