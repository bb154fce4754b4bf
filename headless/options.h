// The command line of flyby-headless:
//   flyby-headless [--clock SECONDS] [--keys SCRIPT | --keys-file FILE]
//                  [--png FILE] [--trace FILE] [--] [ARG ...]
#pragma once

#include <optional>
#include <string>
#include <vector>

struct headlessoptions {
    std::optional<long long> clock; // seeds the random source; else the real clock
    std::optional<std::string> keys;
    std::optional<std::string> keysfile;
    std::optional<std::string> png;
    std::optional<std::string> trace;
    std::vector<std::string> args; // the program's own arguments
    bool help = false;
    bool version = false;
};

// False with a one-line message on a usage error.
bool parseheadless(int argc, const char *const *argv, headlessoptions &options, std::string &error);

extern const char headlessusage[];
extern const char headlesshelp[];
