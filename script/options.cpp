// flyby-headless's command line, read by walking its option table.
#include "script/options.h"

#include <charconv>
#include <cstring>

namespace {

bool readclock(const char *text, long long &value) {
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return *text && result.ec == std::errc() && result.ptr == end;
}

// A whole number from low to high for the option named word.
bool readcount(const std::string &word, const char *text, long long low, long long high,
               long long &value, std::string &error) {
    if (!readclock(text, value) || value < low || value > high) {
        error = word + " takes a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + text + "'";
        return false;
    }
    return true;
}

// "A-B" (or "A") as two whole numbers from low to high, a <= b.
bool readpair(const std::string &word, const char *text, char between, long long low,
              long long high, long long &a, long long &b, std::string &error) {
    const std::string whole(text);
    const std::size_t at = whole.find(between);
    const std::string first = whole.substr(0, at);
    const std::string second = at == std::string::npos ? first : whole.substr(at + 1);
    if (!readclock(first.c_str(), a) || !readclock(second.c_str(), b) || a < low || b > high ||
        a > b) {
        // Appended piece by piece: GCC 12 for aarch64 sees an overlap in the
        // chain of temporaries that is not there (-Wrestrict).
        error = word;
        error += " takes FROM";
        error += between;
        error += "TO, whole numbers from " + std::to_string(low) + " to " + std::to_string(high);
        error += " in order, not '";
        error += text;
        error += "'";
        return false;
    }
    return true;
}

// The value of the option in row, where options keeps it.
bool take(const option<headlessopt> &row, const char *value, headlessoptions &options,
          std::string &error) {
    const std::string word(row.name);
    switch (row.id) {
    case headlessopt::clock: {
        long long seconds = 0;
        if (!readclock(value, seconds)) {
            error = std::string("--clock takes whole seconds, not '") + value + "'";
            return false;
        }
        options.clock = seconds;
        return true;
    }
    case headlessopt::keys:
        options.keys = value;
        return true;
    case headlessopt::keysfile:
        options.keysfile = value;
        return true;
    case headlessopt::replay:
        options.replay = value;
        return true;
    case headlessopt::record:
        options.record = value;
        return true;
    case headlessopt::png:
        options.png = value;
        return true;
    case headlessopt::trace:
        options.trace = value;
        return true;
    case headlessopt::gif:
        options.gif = value;
        return true;
    case headlessopt::framesteps:
        return readcount(word, value, 1, 1LL << 40, options.framesteps, error);
    case headlessopt::framems:
        return readcount(word, value, 1, 655350, options.framems, error);
    case headlessopt::bytime:
        options.bytime = true;
        return true;
    case headlessopt::gallery:
        options.gallery = true;
        if (*value) {
            options.galleryname = value;
        }
        return true;
    case headlessopt::search:
        options.search = true;
        return true;
    case headlessopt::clocks: {
        long long from = 0, to = 0;
        if (!readpair(word, value, '-', 0, 1LL << 40, from, to, error)) {
            return false;
        }
        options.clocksfrom = from;
        options.clocksto = to;
        return true;
    }
    case headlessopt::jobs:
        return readcount(word, value, 1, 1024, options.jobs, error);
    case headlessopt::top:
        return readcount(word, value, 1, 10000000, options.top.emplace(), error);
    case headlessopt::steps:
        return readcount(word, value, 1, 1LL << 40, options.steps.emplace(), error);
    case headlessopt::shard: {
        long long shard = 0, shards = 0;
        const std::string text(value);
        const std::size_t slash = text.find('/');
        if (slash == std::string::npos || !readclock(text.substr(0, slash).c_str(), shard) ||
            !readclock(text.substr(slash + 1).c_str(), shards) || shards < 1 || shards > 1000000 ||
            shard < 1 || shard > shards) {
            error = "--shard takes I/N, 1 <= I <= N <= 1000000, not '" + text + "'";
            return false;
        }
        options.shard = shard;
        options.shards = shards;
        return true;
    }
    case headlessopt::help:
        options.help = true;
        return true;
    case headlessopt::version:
        options.version = true;
        return true;
    case headlessopt::operands:
        return true; // never matched
    }
    return true;
}

// The search's options go with --search alone, and it with no single run's.
bool searchfits(const headlessoptions &options, std::string &error) {
    if (options.help || options.version) {
        return true; // they answer before anything runs
    }
    const bool searchonly = options.clocksfrom || options.jobs != 0 || options.top ||
                            options.steps || options.shards != 1;
    if (!options.search) {
        if (searchonly) {
            error = "--clocks, --jobs, --top, --steps and --shard go with --search";
            return false;
        }
        return true;
    }
    if (options.replay || options.record || options.png || options.trace || options.gif ||
        options.clock || options.gallery) {
        error = "--search flies many runs: it takes no --replay, --record, --png, --trace, "
                "--gif, --clock or --gallery";
        return false;
    }
    if (options.steps && (options.keys || options.keysfile)) {
        error = "--steps and --keys exclude each other: the script says how far a run flies";
        return false;
    }
    if (!options.clocksfrom) {
        error = "--search needs --clocks FROM-TO";
        return false;
    }
    return true;
}

} // namespace

bool parseheadless(int argc, const char *const *argv, headlessoptions &options,
                   std::string &error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            options.args.insert(options.args.end(), argv + i + 1, argv + argc);
            break;
        }
        const option<headlessopt> *row = findoption(headlesstable, word);
        if (!row) {
            if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
                error = "unknown option " + word;
                return false;
            }
            options.args.push_back(word);
            continue;
        }
        const char *value = "";
        if (row->id == headlessopt::gallery) {
            // The name is optional; no name starts with '-'.
            if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0') {
                value = argv[++i];
            }
        } else if (!row->arg.empty()) {
            if (i + 1 == argc) {
                error = word + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!take(*row, value, options, error)) {
            return false;
        }
    }
    if (options.keys && options.keysfile) {
        error = "--keys and --keys-file exclude each other";
        return false;
    }
    if (!searchfits(options, error)) {
        return false;
    }
    if (options.gallery && options.replay) {
        error = "--gallery and --replay exclude each other";
        return false;
    }
    if (options.galleryname && (options.clock || !options.args.empty())) {
        error = "--gallery takes its clock and arguments from the entry";
        return false;
    }
    if (options.replay && (options.clock || !options.args.empty())) {
        error = "--replay takes its clock and arguments from the recording";
        return false;
    }
    // --help and --version answer before anything runs, so they still do.
    if (options.gallery && !options.galleryname &&
        (options.png || options.trace || options.gif || options.record || options.keys ||
         options.keysfile || options.clock || !options.args.empty())) {
        error = "--gallery without a name lists the entries: name one to play it";
        return false;
    }
    if (options.bytime && (!(options.replay || options.galleryname) || !options.gif) &&
        !options.help && !options.version) {
        error = "--by-time frames a --gif by a --replay's clock: it needs both";
        return false;
    }
    return true;
}
