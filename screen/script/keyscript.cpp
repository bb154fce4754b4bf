#include "screen/script/keyscript.h"

#include "screen/cp437.h"
#include "screen/driver.h"

#include <charconv>
#include <cstddef>
#include <sstream>

namespace {

bool readinteger(const std::string &digits, long long low, long long high, long long &value) {
    const char *end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

struct scriptplayer {
    const keyscript *script;
    std::size_t next;   // token to play
    std::size_t offset; // bytes of a text token already typed
    long long left;     // key tests of the steps token before it still to hand out
};

scriptplayer player;

// The most key tests handed out at once, so that a long steps token still
// looks at the screen layer now and then: a signal ends it within a fraction
// of a second.
constexpr long long stepslice = 1LL << 20;

// Hands out the next slice of a steps token's key tests; this test is the
// first of them.
void handout(long long tests) {
    const long long now = tests < stepslice ? tests : stepslice;
    player.left = tests - now;
    setpollcountdown(now);
}

constexpr int escapecode = 27;
constexpr int entercode = 13;

// Plays key and text tokens into the key buffer until it holds something;
// steps tokens end a poll with no key. At the end of the script, the key a
// test finds is Escape; a line read gets Enter. A text token types the
// characters of its UTF-8 text as the keyboard gives them, in code page 437;
// a character outside it gives nothing, ASCII bytes give their own codes.
void play(bool inlinput) {
    const keyscript &script = *player.script;
    if (!inlinput && player.left > 0) {
        handout(player.left);
        return;
    }
    while (!keybuffered()) {
        if (player.next == script.size()) {
            pushkey(inlinput ? entercode : escapecode);
            return;
        }
        const scriptstep &step = script[player.next];
        switch (step.what) {
        case scriptstep::kind::steps:
            ++player.next;
            if (!inlinput && step.count > 0) {
                handout(step.count);
                return;
            }
            break;
        case scriptstep::kind::key:
            pushkey(step.code);
            ++player.next;
            break;
        case scriptstep::kind::text:
            while (player.offset < step.text.size() && keybufferroom()) {
                const auto *start = reinterpret_cast<const unsigned char *>(step.text.c_str());
                const unsigned char *at = start + player.offset;
                if (*at < 0x80) {
                    pushkey(*at); // ASCII, control codes too, as they stand
                    ++player.offset;
                    continue;
                }
                const std::uint8_t code = cp437code(nextutf8(at));
                player.offset = static_cast<std::size_t>(at - start);
                if (code != 0) {
                    pushkey(code);
                }
            }
            if (player.offset == step.text.size() && keybufferroom()) {
                pushkey(entercode);
                player.offset = 0;
                ++player.next;
            }
            break;
        }
    }
}

void openheadless() {}
void pollscript() {
    play(false);
}
void waitscript(bool inlinput) {
    play(inlinput);
}
void closeheadless() {}

constexpr screendriver headless = {openheadless, pollscript, waitscript, closeheadless};

} // namespace

bool parsekeyscript(const std::string &source, keyscript &script, std::string &error) {
    std::istringstream words(source);
    std::string word;
    while (words >> word) {
        const std::size_t colon = word.find(':');
        const std::string name = word.substr(0, colon);
        const std::string value = colon == std::string::npos ? "" : word.substr(colon + 1);
        long long number = 0;
        if (colon != std::string::npos && name == "steps" &&
            readinteger(value, 0, (1LL << 62), number)) {
            script.push_back({scriptstep::kind::steps, number, 0, {}});
        } else if (colon != std::string::npos && name == "key" &&
                   readinteger(value, 0, 255, number)) {
            script.push_back({scriptstep::kind::key, 0, static_cast<int>(number), {}});
        } else if (colon != std::string::npos && name == "text") {
            script.push_back({scriptstep::kind::text, 0, 0, value});
        } else {
            error = "bad key script token '" + word + "' (use steps:N, key:C or text:STRING)";
            return false;
        }
    }
    return true;
}

const screendriver *scripteddriver(const keyscript &script) {
    player = {&script, 0, 0, 0};
    return &headless;
}
