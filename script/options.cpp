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
