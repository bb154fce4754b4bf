// The scripted keyboard: key scripts read into a compact form, and played
// into the key buffer a token at a time.
#include "script/keyscript.h"

#include "files/packednumber.h"
#include "files/quoted.h"
#include "screen/driver.h"
#include "script/keypack.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Each token is a kind byte and its value: a steps count or a text's length
// as a packed number (files/packednumber.h); a key's code in one byte; a
// text's bytes after its length.

void scriptcoder::put(std::string &bytes, const scriptstep &step) {
    bytes += static_cast<char>(step.what);
    switch (step.what) {
    case scriptstep::kind::steps:
        putnumber(bytes, static_cast<unsigned long long>(step.count));
        break;
    case scriptstep::kind::key:
        bytes += static_cast<char>(step.code);
        break;
    case scriptstep::kind::text:
        putnumber(bytes, step.text.size());
        bytes += step.text;
        break;
    }
}

void scriptcoder::get(const std::string &bytes, std::size_t &at, scriptstep &step) {
    step = {static_cast<scriptstep::kind>(bytes[at++]), 0, 0, {}};
    switch (step.what) {
    case scriptstep::kind::steps:
        step.count = static_cast<long long>(getnumber(bytes, at));
        break;
    case scriptstep::kind::key:
        step.code = static_cast<unsigned char>(bytes[at++]);
        break;
    case scriptstep::kind::text: {
        const auto length = static_cast<std::size_t>(getnumber(bytes, at));
        step.text.assign(bytes, at, length);
        at += length;
        break;
    }
    }
}

namespace {

bool readinteger(std::string_view digits, long long low, long long high, long long &value) {
    const char *end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

struct scriptplayer {
    const keyscript *script;
    std::optional<keyscript::iterator> next; // token to play
    std::size_t offset;                      // characters of a text token already typed
    long long left;                          // key tests of a long steps token still to hand out
};

scriptplayer player;

constexpr int escapecode = 27;
constexpr int entercode = 13;

// Plays key and text tokens into the key buffer until it holds something;
// steps tokens end a poll with no key. At the end of the script, the key a
// test finds is Escape; a line read gets Enter.
void play(bool inlinput) {
    const keyscript &script = *player.script;
    while (!keybuffered()) {
        if (*player.next == script.end()) {
            pushkey(inlinput ? entercode : escapecode);
            return;
        }
        // By reference, not copied: a text token is typed a key buffer at a
        // time, and a copy each time would make a long one quadratic. The
        // iterator holds the next token once moved, so nothing of this one
        // is read after that.
        const scriptstep &step = **player.next;
        switch (step.what) {
        case scriptstep::kind::steps: {
            const long long count = step.count;
            ++*player.next;
            if (!inlinput && count > 0) {
                setpollcountdown(count); // this test is the first of them
                return;
            }
            break;
        }
        case scriptstep::kind::key:
            pushkey(step.code);
            ++*player.next;
            break;
        case scriptstep::kind::text:
            while (player.offset < step.text.size() && keybufferroom()) {
                pushkey(static_cast<unsigned char>(step.text[player.offset++]));
            }
            if (player.offset == step.text.size() && keybufferroom()) {
                pushkey(entercode);
                player.offset = 0;
                ++*player.next;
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
        player.left = pollcountdownleft() > pollslice ? pollcountdownleft() : 0;
    }
    if (player.left > 0) {
        const long long now = player.left < pollslice ? player.left : pollslice;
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
    // The words of the "C" locale's white space, read in place: a key file
    // of 64 MiB is not copied.
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::string_view text = source;
    std::vector<packedkey> packed;
    for (std::size_t at = text.find_first_not_of(blanks); at != std::string_view::npos;) {
        const std::size_t stop = std::min(text.find_first_of(blanks, at), text.size());
        const std::string_view word = text.substr(at, stop - at);
        at = text.find_first_not_of(blanks, stop);
        const std::size_t colon = word.find(':');
        const std::string_view name = word.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view() : word.substr(colon + 1);
        long long number = 0;
        if (colon != std::string_view::npos && name == "steps" &&
            readinteger(value, 0, (1LL << 62), number)) {
            script.add({scriptstep::kind::steps, number, 0, {}});
        } else if (colon != std::string_view::npos && name == "key" &&
                   readinteger(value, 0, 255, number)) {
            script.add({scriptstep::kind::key, 0, static_cast<int>(number), {}});
        } else if (colon != std::string_view::npos && name == "text") {
            script.add({scriptstep::kind::text, 0, 0, std::string(value)});
        } else if (colon != std::string_view::npos && name == "pack" &&
                   unpackkeys(std::string(value), packed, number)) {
            for (const packedkey &k : packed) {
                if (k.steps > 0) {
                    script.add({scriptstep::kind::steps, k.steps, 0, {}});
                }
                script.add({scriptstep::kind::key, 0, k.code, {}});
            }
            if (number > 0) {
                script.add({scriptstep::kind::steps, number, 0, {}});
            }
        } else {
            // Quoted: a key file can hold anything, a NUL or bytes that are
            // not UTF-8, which a terminal would show garbled or not at all.
            error = "bad key script token '" + quotedbytes(word) +
                    "' (use steps:N, key:C, text:STRING or pack:DATA)";
            return false;
        }
    }
    return true;
}

const screendriver *scripteddriver(const keyscript &script) {
    player = {&script, script.begin(), 0, 0};
    servefiles(nullptr); // a script's loads and saves use the disk
    return &headless;
}

bool scriptplayed() {
    return player.script && *player.next == player.script->end() && player.left == 0;
}
