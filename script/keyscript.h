// A scripted keyboard for headless runs. The script is a list of tokens:
//   steps:N      the next N key tests find no key
//   key:C        a key with code C (0..255) is waiting
//   text:STRING  the codes of STRING, then Enter
//   pack:DATA    steps and keys packed, as the page's links give them
//                (script/keypack.h)
// When the script is used up, a key test finds Escape (27) and a line read
// ends as if Enter came.
#pragma once

#include <cstddef>
#include <string>

struct screendriver;

struct scriptstep {
    enum class kind { steps, key, text } what;
    long long count; // steps
    int code;        // key
    std::string text;
};

// The tokens in a compact form, a few bytes each (a key file of 64 MiB
// holds millions), read back one after another.
class keyscript {
  public:
    class iterator {
      public:
        const scriptstep &operator*() const { return step; }
        const scriptstep *operator->() const { return &step; }
        iterator &operator++();
        bool operator==(const iterator &other) const { return at == other.at; }

      private:
        friend class keyscript;
        iterator(const std::string *bytes, std::size_t at);
        const std::string *bytes;
        std::size_t at;   // where the token starts
        std::size_t next; // where the one after it starts
        scriptstep step;
    };

    void add(const scriptstep &step);
    iterator begin() const { return {&bytes, 0}; }
    iterator end() const { return {&bytes, bytes.size()}; }
    std::size_t size() const { return count; }

  private:
    std::string bytes;
    std::size_t count = 0;
};

// False with a message naming the bad token.
bool parsekeyscript(const std::string &source, keyscript &script, std::string &error);

// The headless driver, reading keys from script (which must outlive the run).
const screendriver *scripteddriver(const keyscript &script);

// Every token of the script has been played: the next key test that finds
// the key buffer empty gets the Escape of the script's end.
bool scriptplayed();
