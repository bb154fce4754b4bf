#include "window/keymap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

SDL_Event keydown(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event keyup(SDL_Keycode sym, SDL_Scancode scan) {
    SDL_Event e = keydown(sym, scan);
    e.type = SDL_KEYUP;
    return e;
}

SDL_Event text(const char *utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// The codes a batch of events gives, as the window driver reads a batch.
std::vector<int> codes(const std::vector<SDL_Event> &batch) {
    keyboardstate state{};
    std::vector<int> all;
    std::uint8_t out[maxeventcodes];
    for (const SDL_Event &e : batch) {
        const int n = doskeys(state, e, out);
        all.insert(all.end(), out, out + n);
    }
    return all;
}

using codelist = std::vector<int>;

} // namespace

TEST(KeyMap, EveryKindOfKey) {
    const struct {
        const char *what;
        std::vector<SDL_Event> events;
        codelist codes;
    } cases[] = {
        // Characters come from text, by layout, Shift and Caps Lock; their
        // key events give nothing, so a press is not delivered twice.
        {"6 as text", {text("6")}, {'6'}},
        {"6 pressed", {keydown(SDLK_6, SDL_SCANCODE_6), text("6")}, {'6'}},
        {"space", {text(" ")}, {32}},
        {"Shift+a", {keydown(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), text("A")}, {'A'}},
        {"a with Caps Lock", {keydown(SDLK_a, SDL_SCANCODE_A, KMOD_CAPS), text("A")}, {'A'}},
        {"Shift+a with Caps Lock",
         {keydown(SDLK_a, SDL_SCANCODE_A, KMOD_CAPS | KMOD_LSHIFT), text("a")},
         {'a'}},
        {"a German layout's umlaut", {text("\xc3\xa4")}, {132}},
        {"e acute", {text("\xc3\xa9")}, {130}},
        {"a character outside code page 437", {text("\xe2\x82\xac")}, {}},
        {"a composed input", {text("ab")}, {'a', 'b'}},
        {"malformed UTF-8", {text("\xff")}, {}},
        // Control keys, whose text SDL never sends.
        {"Enter", {keydown(SDLK_RETURN, SDL_SCANCODE_RETURN)}, {13}},
        {"keypad Enter", {keydown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)}, {13}},
        {"Escape", {keydown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {27}},
        {"Backspace", {keydown(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)}, {8}},
        {"Tab", {keydown(SDLK_TAB, SDL_SCANCODE_TAB)}, {9}},
        {"Shift+Tab", {keydown(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT)}, {0, 15}},
        {"Ctrl+A", {keydown(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL)}, {1}},
        {"Ctrl+Z", {keydown(SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL)}, {26}},
        {"Ctrl+Shift+C", {keydown(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT)}, {3}},
        {"Ctrl+A with Caps Lock", {keydown(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_CAPS)}, {1}},
        {"Ctrl+1 is no control code", {keydown(SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL)}, {}},
        // Keys without a character: 0, then the scan code.
        {"up", {keydown(SDLK_UP, SDL_SCANCODE_UP)}, {0, 72}},
        {"down", {keydown(SDLK_DOWN, SDL_SCANCODE_DOWN)}, {0, 80}},
        {"left", {keydown(SDLK_LEFT, SDL_SCANCODE_LEFT)}, {0, 75}},
        {"right", {keydown(SDLK_RIGHT, SDL_SCANCODE_RIGHT)}, {0, 77}},
        {"F1", {keydown(SDLK_F1, SDL_SCANCODE_F1)}, {0, 59}},
        {"F10", {keydown(SDLK_F10, SDL_SCANCODE_F10)}, {0, 68}},
        {"F12", {keydown(SDLK_F12, SDL_SCANCODE_F12)}, {0, 134}},
        {"Shift+F1", {keydown(SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT)}, {0, 84}},
        {"Ctrl+F1", {keydown(SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL)}, {0, 94}},
        {"Alt+F1", {keydown(SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT)}, {0, 104}},
        {"Home", {keydown(SDLK_HOME, SDL_SCANCODE_HOME)}, {0, 71}},
        {"End", {keydown(SDLK_END, SDL_SCANCODE_END)}, {0, 79}},
        {"PgUp", {keydown(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP)}, {0, 73}},
        {"PgDn", {keydown(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN)}, {0, 81}},
        {"Ins", {keydown(SDLK_INSERT, SDL_SCANCODE_INSERT)}, {0, 82}},
        {"Del", {keydown(SDLK_DELETE, SDL_SCANCODE_DELETE)}, {0, 83}},
        {"Ctrl+left", {keydown(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL)}, {0, 115}},
        // The keypad gives its digit by the key, whatever Num Lock says and
        // whether or not the window system sends text for it; with Shift or
        // Ctrl it is the DOS keyboard's cursor key (Num Lock on), with Alt
        // nothing. The text that comes with it, in any layout, is not
        // delivered again.
        {"keypad 6 with its text",
         {keydown(SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NUM), text("6")},
         {'6'}},
        {"keypad 6 with its text, no Num Lock flag",
         {keydown(SDLK_KP_6, SDL_SCANCODE_KP_6), text("6")},
         {'6'}},
        {"keypad 6 without text (Num Lock off)", {keydown(SDLK_RIGHT, SDL_SCANCODE_KP_6)}, {'6'}},
        {"keypad 6 without text, Num Lock flag set",
         {keydown(SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NUM)},
         {'6'}},
        {"every keypad digit without text",
         {keydown(SDLK_HOME, SDL_SCANCODE_KP_7), keydown(SDLK_UP, SDL_SCANCODE_KP_8),
          keydown(SDLK_PAGEUP, SDL_SCANCODE_KP_9), keydown(SDLK_LEFT, SDL_SCANCODE_KP_4),
          keydown(SDLK_CLEAR, SDL_SCANCODE_KP_5), keydown(SDLK_RIGHT, SDL_SCANCODE_KP_6),
          keydown(SDLK_END, SDL_SCANCODE_KP_1), keydown(SDLK_DOWN, SDL_SCANCODE_KP_2),
          keydown(SDLK_PAGEDOWN, SDL_SCANCODE_KP_3), keydown(SDLK_INSERT, SDL_SCANCODE_KP_0),
          keydown(SDLK_DELETE, SDL_SCANCODE_KP_PERIOD)},
         {'7', '8', '9', '4', '5', '6', '1', '2', '3', '0', '.'}},
        {"keypad . with a layout's comma",
         {keydown(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD), text(",")},
         {'.'}},
        {"Shift+keypad 6 with its text (Num Lock off)",
         {keydown(SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_LSHIFT), text("6")},
         {0, 77}},
        {"Shift+keypad 6 without text (Num Lock on)",
         {keydown(SDLK_RIGHT, SDL_SCANCODE_KP_6, KMOD_LSHIFT | KMOD_NUM)},
         {0, 77}},
        {"Ctrl+keypad 4", {keydown(SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_LCTRL)}, {0, 115}},
        {"Alt+keypad 4", {keydown(SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_LALT)}, {}},
        {"keypad +", {keydown(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS), text("+")}, {'+'}},
        {"keypad digit, then the next key in order",
         {keydown(SDLK_UP, SDL_SCANCODE_KP_8), keydown(SDLK_RETURN, SDL_SCANCODE_RETURN)},
         {'8', 13}},
        {"two digits from the keypad",
         {keydown(SDLK_KP_1, SDL_SCANCODE_KP_1), text("1"), keydown(SDLK_KP_2, SDL_SCANCODE_KP_2),
          text("2")},
         {'1', '2'}},
        {"only the keypad's own text is dropped",
         {keydown(SDLK_UP, SDL_SCANCODE_KP_8), keyup(SDLK_UP, SDL_SCANCODE_KP_8),
          keydown(SDLK_6, SDL_SCANCODE_6), text("6")},
         {'8', '6'}},
        // The desktop's repeats give nothing: the typematic repeats instead.
        {"up, desktop repeat", {keydown(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true)}, {}},
        {"6, held",
         {keydown(SDLK_6, SDL_SCANCODE_6), text("6"),
          keydown(SDLK_6, SDL_SCANCODE_6, KMOD_NONE, true), text("6")},
         {'6'}},
        {"a press after a desktop repeat",
         {keydown(SDLK_6, SDL_SCANCODE_6, KMOD_NONE, true), text("6"),
          keydown(SDLK_7, SDL_SCANCODE_7), text("7")},
         {'7'}},
        // Alt+Enter is the full-screen toggle, never a key.
        {"Alt+Enter", {keydown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)}, {}},
        // Keys that are only modifiers give nothing.
        {"Shift alone", {keydown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)}, {}},
        {"Num Lock alone", {keydown(SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR)}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(codes(c.events), c.codes) << c.what;
    }
}

// What the typematic repeats after a batch of events.
std::vector<int> held(const std::vector<SDL_Event> &batch) {
    keyboardstate state{};
    std::uint8_t out[maxeventcodes];
    for (const SDL_Event &e : batch) {
        doskeys(state, e, out);
    }
    const int n = repeatcodes(state, out);
    return std::vector<int>(out, out + n);
}

TEST(KeyMap, TheTypematicRepeatsTheKeyPressedLastUntilItIsReleased) {
    const struct {
        const char *what;
        std::vector<SDL_Event> events;
        codelist repeats;
    } cases[] = {
        {"a character", {keydown(SDLK_6, SDL_SCANCODE_6), text("6")}, {'6'}},
        {"through desktop repeats",
         {keydown(SDLK_6, SDL_SCANCODE_6), text("6"),
          keydown(SDLK_6, SDL_SCANCODE_6, KMOD_NONE, true), text("6")},
         {'6'}},
        {"Shift+a", {keydown(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), text("A")}, {'A'}},
        {"an arrow", {keydown(SDLK_UP, SDL_SCANCODE_UP)}, {0, 72}},
        {"a keypad key with Num Lock off", {keydown(SDLK_LEFT, SDL_SCANCODE_KP_4)}, {'4'}},
        {"a keypad digit", {keydown(SDLK_KP_4, SDL_SCANCODE_KP_4), text("4")}, {'4'}},
        {"a keypad key held through desktop repeats",
         {keydown(SDLK_KP_4, SDL_SCANCODE_KP_4), text("4"),
          keydown(SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, true), text("4")},
         {'4'}},
        {"released",
         {keydown(SDLK_6, SDL_SCANCODE_6), text("6"), keyup(SDLK_6, SDL_SCANCODE_6)},
         {}},
        {"another key released",
         {keydown(SDLK_6, SDL_SCANCODE_6), text("6"), keyup(SDLK_7, SDL_SCANCODE_7)},
         {'6'}},
        {"a later key takes over",
         {keydown(SDLK_6, SDL_SCANCODE_6), text("6"), keydown(SDLK_4, SDL_SCANCODE_4), text("4")},
         {'4'}},
        {"a modifier pressed later stops it",
         {keydown(SDLK_6, SDL_SCANCODE_6), text("6"),
          keydown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)},
         {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(held(c.events), c.repeats) << c.what;
    }
}

TEST(KeyMap, OnlyKeyPressesAndTextGiveCodes) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    EXPECT_TRUE(codes({keyup(SDLK_q, SDL_SCANCODE_Q)}).empty());
    EXPECT_TRUE(codes({wheel}).empty());
    EXPECT_TRUE(codes({keyup(SDLK_RETURN, SDL_SCANCODE_RETURN)}).empty());
}

TEST(KeyMap, AltEnterTogglesFullScreenOncePerPress) {
    EXPECT_TRUE(isfullscreentoggle(keydown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)));
    EXPECT_TRUE(isfullscreentoggle(keydown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT)));
    EXPECT_FALSE(isfullscreentoggle(keydown(SDLK_RETURN, SDL_SCANCODE_RETURN)));
    EXPECT_FALSE(
        isfullscreentoggle(keydown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, /*repeat=*/true)));
}

TEST(KeyMap, AKeyIsNamedAsTheUserKnowsIt) {
    const struct {
        SDL_Event event;
        const char *name;
    } cases[] = {
        {text("q"), "q"},
        {text("\xc3\xa4"), "\xc3\xa4"},
        {keydown(SDLK_F1, SDL_SCANCODE_F1), "F1"},
        {keydown(SDLK_F2, SDL_SCANCODE_F2, KMOD_LSHIFT), "Shift+F2"},
        {keydown(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT), "Ctrl+C"},
        {keydown(SDLK_UP, SDL_SCANCODE_UP, KMOD_RALT), "Alt+Up"},
        {keydown(SDLK_DELETE, SDL_SCANCODE_KP_PERIOD), "Keypad ."}, // by its place
        {keydown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), "Escape"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(keyname(c.event), c.name);
    }
}
