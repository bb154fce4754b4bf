#include "headless/keyscript.h"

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
    std::size_t offset; // characters of a text token already typed
    long long left;     // key tests of a long steps token still to hand out
};

scriptplayer player;

// The most key tests handed out at one poll, so that a long steps token
// still comes back to the screen layer now and then: a signal ends it within
// a fraction of a second.
constexpr long long stepslice = 1LL << 20;

constexpr int escapecode = 27;
constexpr int entercode = 13;

// Plays key and text tokens into the key buffer until it holds something;
// steps tokens end a poll with no key. At the end of the script, the key a
// test finds is Escape; a line read gets Enter.
void play(bool inlinput) {
    const keyscript &script = *player.script;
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
                setpollcountdown(step.count); // this test is the first of them
                return;
            }
            break;
        case scriptstep::kind::key:
            pushkey(step.code);
            ++player.next;
            break;
        case scriptstep::kind::text:
            while (player.offset < step.text.size() && keybufferroom()) {
                pushkey(static_cast<unsigned char>(step.text[player.offset++]));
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
    if (player.left == 0) {
        play(false);
        // A steps token set the countdown (a poll that found a key leaves it
        // spent): a long one is handed out a slice at a time.
        player.left = pollcountdownleft() > stepslice ? pollcountdownleft() : 0;
    }
    if (player.left > 0) {
        const long long now = player.left < stepslice ? player.left : stepslice;
        player.left -= now;
        setpollcountdown(now); // this test is the first of them
    }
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
    servefiles(nullptr); // a script's loads and saves use the disk
    return &headless;
}

bool scriptplayed() {
    return player.script && player.next == player.script->size() && player.left == 0;
}
