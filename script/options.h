// The command line of flyby-headless:
//   flyby-headless [--clock SECONDS] [--keys SCRIPT | --keys-file FILE]
//                  [--replay FILE] [--record FILE] [--png FILE] [--trace FILE]
//                  [--gif FILE [--frame-steps N | --by-time] [--frame-ms M]]
//                  [--gallery [NAME]] [--] [ARG ...]
//   flyby-headless --search --clocks FROM-TO [--jobs J] [--top K]
//                  [--steps S | --keys SCRIPT] [--shard I/N] [--] [N | FROM-TO ...]
#pragma once

#include "script/optiontable.h" // headlessusage, headlesshelp
#include "script/runrequest.h"

#include <optional>
#include <string>
#include <vector>

// The run's own settings first, parsed where the run module takes them.
struct headlessoptions : runrequest {
    std::optional<long long> clock; // seeds the random source; else the real clock
    std::optional<std::string> keys;
    std::optional<std::string> keysfile;
    bool gallery = false; // --gallery: list the entries, or play galleryname
    std::optional<std::string> galleryname;
    bool search = false; // --search: many runs flown and ranked
    std::optional<long long> clocksfrom, clocksto;
    long long jobs = 0;                  // 0: one a processor
    std::optional<long long> top, steps; // 20 rows and 200000 steps when not given
    long long shard = 1, shards = 1;
    std::vector<std::string> args; // the program's own arguments
    bool help = false;
    bool version = false;
};

// False with a one-line message on a usage error. Files named twice are the
// run's to check (checkrunnames, run/runfiles.h).
bool parseheadless(int argc, const char *const *argv, headlessoptions &options, std::string &error);
