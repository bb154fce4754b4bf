// A scripted keyboard for headless runs. The script is a list of tokens:
//   steps:N      the next N key tests find no key
//   key:C        a key with code C (0..255) is waiting
//   text:STRING  the codes of STRING, then Enter
//   pack:DATA    steps and keys packed, as the page's links give them
//                (script/keypack.h)
// When the script is used up, a key test finds Escape (27) and a line read
// ends as if Enter came.
#pragma once

#include "files/packedlist.h"

#include <cstddef>
#include <string>

struct screendriver;

struct scriptstep {
    enum class kind { steps, key, text } what;
    long long count; // steps
    int code;        // key
    std::string text;
};

// How a token is kept: a kind byte and its value.
struct scriptcoder {
    void put(std::string &bytes, const scriptstep &step);
    static void get(const std::string &bytes, std::size_t &at, scriptstep &step);
};

// The tokens in a compact form, read back one after another.
using keyscript = packedlist<scriptstep, scriptcoder>;

// False with a message naming the bad token.
bool parsekeyscript(const std::string &source, keyscript &script, std::string &error);

// The headless driver, reading keys from script (which must outlive the run).
const screendriver *scripteddriver(const keyscript &script);

// Every token of the script has been played: the next key test that finds
// the key buffer empty gets the Escape of the script's end.
bool scriptplayed();
