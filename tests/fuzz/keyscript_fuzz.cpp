// The key-script parser against arbitrary text: it must take exactly the
// scripts whose every word is a well-formed token, keep each token's value,
// and name the first bad word otherwise; the scripted keyboard must then
// play the tokens back in order, in flight and in line input.
#include "files/quoted.h"
#include "screen/driver.h"
#include "script/keypack.h"
#include "script/keyscript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// The white space of the "C" locale, which separates the words.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string> words(const std::string &source) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < source.size()) {
        while (at < source.size() && blank(source[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < source.size() && !blank(source[at])) {
            ++at;
        }
        if (at > start) {
            found.push_back(source.substr(start, at - start));
        }
    }
    return found;
}

// A decimal integer: an optional minus, then digits and nothing else, within
// low..high.
bool integer(const std::string &text, long long low, long long high, long long &value) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (text.size() == first) {
        return false;
    }
    unsigned long long magnitude = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > ((1ULL << 62) - digit) / 10) {
            return false; // beyond every bound, and more digits keep it there
        }
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return value >= low && value <= high;
}

// The steps a pack token must give: its keys, each after its stretch, and
// the trailing stretch (a stretch of 0 is no token). What it holds packs
// again into a token that reads back the same.
bool pack(const std::string &value, std::vector<scriptstep> &steps) {
    std::vector<packedkey> keys;
    long long trailing = 0;
    if (!unpackkeys(value, keys, trailing)) {
        return false;
    }
    std::vector<packedkey> again;
    long long trailingagain = 0;
    check(unpackkeys(packkeys(keys, trailing), again, trailingagain));
    check(trailingagain == trailing && again.size() == keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        check(again[i].steps == keys[i].steps && again[i].code == keys[i].code);
        check(keys[i].steps >= 0 && keys[i].steps <= (1LL << 62));
        check(keys[i].code >= 0 && keys[i].code <= 255);
        if (keys[i].steps > 0) {
            steps.push_back({scriptstep::kind::steps, keys[i].steps, 0, {}});
        }
        steps.push_back({scriptstep::kind::key, 0, keys[i].code, {}});
    }
    if (trailing > 0) {
        steps.push_back({scriptstep::kind::steps, trailing, 0, {}});
    }
    return true;
}

// The step one word must give, or false for a bad word.
bool token(const std::string &word, scriptstep &step) {
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string name = word.substr(0, colon), value = word.substr(colon + 1);
    long long number = 0;
    if (name == "steps" && integer(value, 0, 1LL << 62, number)) {
        step = {scriptstep::kind::steps, number, 0, {}};
        return true;
    }
    if (name == "key" && integer(value, 0, 255, number)) {
        step = {scriptstep::kind::key, 0, static_cast<int>(number), {}};
        return true;
    }
    if (name == "text") {
        step = {scriptstep::kind::text, 0, 0, value};
        return true;
    }
    return false;
}

// What a key test or a line read meets: a code, or (in flight) a pause of
// count key tests with no key.
struct event {
    bool pause;
    long long count;
    int code;
};

std::vector<event> expectedplay(const std::vector<scriptstep> &script, bool inlinput) {
    std::vector<event> events;
    for (const scriptstep &step : script) {
        switch (step.what) {
        case scriptstep::kind::steps:
            if (!inlinput && step.count > 0) {
                events.push_back({true, step.count, 0});
            }
            break;
        case scriptstep::kind::key:
            events.push_back({false, 0, step.code});
            break;
        case scriptstep::kind::text:
            for (const char c : step.text) {
                events.push_back({false, 0, static_cast<unsigned char>(c)});
            }
            events.push_back({false, 0, 13});
            break;
        }
    }
    events.push_back({false, 0, inlinput ? 13 : 27}); // then it repeats
    return events;
}

// Plays the script through the driver, taking the keys out as a reader
// would, and compares with what the tokens call for.
void checkplay(const keyscript &script, const std::vector<scriptstep> &steps, bool inlinput) {
    const std::vector<event> events = expectedplay(steps, inlinput);
    const screendriver *driver = scripteddriver(script);
    keyqueue.head = keyqueue.tail = 0;
    std::size_t next = 0;
    // Every wait brings at least one event.
    for (std::size_t wait = 0; wait < events.size() && next < events.size(); ++wait) {
        setpollcountdown(0);
        driver->waitkey(inlinput);
        if (!keybuffered()) {
            check(events[next].pause && pollcountdownleft() == events[next].count);
            ++next;
            continue;
        }
        while (keybuffered()) {
            check(next < events.size() && !events[next].pause);
            check(keyqueue.code[keyqueue.head] == events[next].code);
            keyqueue.head = (keyqueue.head + 1) % keybuffersize;
            ++next;
        }
    }
    check(next == events.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string source(reinterpret_cast<const char *>(data), size);
    std::vector<scriptstep> want;
    std::string firstbad;
    for (const std::string &word : words(source)) {
        scriptstep step{};
        if (word.starts_with("pack:")) {
            if (!pack(word.substr(5), want)) {
                firstbad = word;
                break;
            }
            continue;
        }
        if (!token(word, step)) {
            firstbad = word;
            break;
        }
        want.push_back(step);
    }
    keyscript script;
    std::string error;
    const bool parsed = parsekeyscript(source, script, error);
    if (!firstbad.empty()) {
        check(!parsed);
        check(error.rfind("bad key script token '" + quotedbytes(firstbad) + "'", 0) == 0);
        return 0;
    }
    check(parsed);
    check(script.size() == want.size());
    std::size_t i = 0;
    for (const scriptstep &step : script) {
        check(i < want.size());
        check(step.what == want[i].what);
        check(step.count == want[i].count);
        check(step.code == want[i].code);
        check(step.text == want[i].text);
        ++i;
    }
    check(i == want.size());
    checkplay(script, want, false);
    checkplay(script, want, true);
    return 0;
}
