// A scripted keyboard for headless runs. The script is a list of tokens:
//   steps:N      the next N key tests find no key
//   key:C        a key with code C (0..255) is waiting
//   text:STRING  the codes of STRING, then Enter
// When the script is used up, a key test finds Escape (27) and a line read
// ends as if Enter came.
#pragma once

#include <string>
#include <vector>

struct screendriver;

struct scriptstep {
    enum class kind { steps, key, text } what;
    long long count; // steps
    int code;        // key
    std::string text;
};

using keyscript = std::vector<scriptstep>;

// False with a message naming the bad token.
bool parsekeyscript(const std::string &source, keyscript &script, std::string &error);

// The headless driver, reading keys from script (which must outlive the run).
const screendriver *scripteddriver(const keyscript &script);

// Every token of the script has been played: the next key test that finds
// the key buffer empty gets the Escape of the script's end.
bool scriptplayed();
