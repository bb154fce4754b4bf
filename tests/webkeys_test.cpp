// The page's key mapping: KeyboardEvent's key and code to DOS codes, and
// which keys the page keeps from the browser.
#include "web/webkeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> codes(const char *key, const char *code, unsigned mods = 0) {
    std::uint8_t out[maxkeycodes];
    const int n = browserkeys(key, code, mods, out);
    return {out, out + n};
}

using codelist = std::vector<int>;

} // namespace

TEST(WebKeys, EveryKindOfKey) {
    const struct {
        const char *key, *code;
        unsigned mods;
        codelist codes;
    } cases[] = {
        // Characters by the layout's key, Shift and Caps Lock already applied.
        {"6", "Digit6", 0, {'6'}},
        {"6", "Numpad6", 0, {'6'}}, // keypad with Num Lock on
        {"s", "KeyS", 0, {'s'}},
        {"S", "KeyS", keyshift, {'S'}},
        {" ", "Space", 0, {32}},
        {"\xc3\xa9", "Digit2", 0, {130}}, // e acute, code page 437's 130
        {"\xe2\x82\xac", "KeyE", 0, {}},  // the euro sign has no code
        // Keys that have a code of their own.
        {"Enter", "Enter", 0, {13}},
        {"Enter", "NumpadEnter", 0, {13}},
        {"Escape", "Escape", 0, {27}},
        {"Backspace", "Backspace", 0, {8}},
        {"Tab", "Tab", 0, {9}},
        {"Tab", "Tab", keyshift, {0, 15}},
        {"a", "KeyA", keyctrl, {1}},
        {"Z", "KeyZ", keyctrl | keyshift, {26}},
        {"1", "Digit1", keyctrl, {}},
        {"a", "KeyA", keyalt, {}},
        {"a", "KeyA", keymeta, {}},
        // Keys without a character: 0, then the scan code by the modifiers.
        {"ArrowUp", "ArrowUp", 0, {0, 72}},
        {"ArrowUp", "ArrowUp", keyctrl, {0, 141}},
        {"F1", "F1", 0, {0, 59}},
        {"F1", "F1", keyshift, {0, 84}},
        {"F12", "F12", keyalt, {0, 140}},
        {"Delete", "Delete", 0, {0, 83}},
        {"PageDown", "PageDown", keyalt, {0, 161}},
        // The keypad gives its digits by the key's place, whatever Num Lock
        // says; with Shift or Ctrl the DOS keyboard's cursor keys (Num Lock
        // on), with Alt nothing.
        {"Home", "Numpad7", 0, {'7'}},
        {"Clear", "Numpad5", 0, {'5'}},
        {"ArrowUp", "Numpad8", 0, {'8'}},
        {"Insert", "Numpad0", 0, {'0'}},
        {"Delete", "NumpadDecimal", 0, {'.'}},
        {",", "NumpadDecimal", 0, {'.'}}, // a layout's decimal comma
        {"3", "Numpad3", 0, {'3'}},
        {"Clear", "Numpad5", keyctrl, {0, 143}},
        {"5", "Numpad5", keyctrl, {0, 143}},
        {"ArrowLeft", "Numpad4", keyshift, {0, 75}},
        {"Home", "Numpad7", keyalt, {}},
        {"+", "NumpadAdd", 0, {'+'}},
        // Keys flyby does not read stay the browser's.
        {"Shift", "ShiftLeft", keyshift, {}},
        {"CapsLock", "CapsLock", 0, {}},
        {"Unidentified", "", 0, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(codes(c.key, c.code, c.mods), c.codes) << c.key << " " << c.code << " " << c.mods;
    }
}

TEST(WebKeys, AltEnterTogglesFullScreenAndIsNotDelivered) {
    EXPECT_TRUE(isfullscreenkey("Enter", keyalt));
    EXPECT_FALSE(isfullscreenkey("Enter", 0));
    EXPECT_EQ(codes("Enter", "Enter", keyalt), codelist{});
}
