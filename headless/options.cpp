#include "headless/options.h"

#include <charconv>
#include <cstring>

const char headlessusage[] =
    "usage: flyby-headless [--clock SECONDS] [--keys SCRIPT | --keys-file FILE] [--replay FILE] "
    "[--record FILE] [--png FILE] [--trace FILE] [--gif FILE [--frame-steps N] [--frame-ms M]] "
    "[--] [ARG ...]";

const char headlesshelp[] =
    "Runs flyby against a scripted keyboard and an in-memory 640x480 raster.\n"
    "\n"
    "  --clock SECONDS   calendar time that seeds the random source (default: now)\n"
    "  --keys SCRIPT     key script: steps:N (N flight steps with no key), key:C\n"
    "                    (key code C, 0-255), text:STRING (STRING, then Enter);\n"
    "                    when it is used up, Escape ends the run\n"
    "  --keys-file FILE  the key script from a regular file of at most 64 MiB\n"
    "  --replay FILE     plays a recorded run (its clock, arguments, keys and loaded\n"
    "                    files) before the key script; takes no --clock and no ARG\n"
    "  --record FILE     records the run as a replay file\n"
    "  --png FILE        the picture at the end of the run, as PNG\n"
    "  --trace FILE      every display call, one a line\n"
    "  --gif FILE        the flight as an animated GIF, one frame every N steps\n"
    "  --frame-steps N   flight steps between two frames (default 20000)\n"
    "  --frame-ms M      how long each frame shows, in milliseconds (default 40)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  ARG ...           the program's own arguments: one is the planet count\n";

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

} // namespace

bool parseheadless(int argc, const char *const *argv, headlessoptions &options,
                   std::string &error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            options.args.insert(options.args.end(), argv + i + 1, argv + argc);
            break;
        }
        std::optional<std::string> *target = nullptr;
        if (word == "--help") {
            options.help = true;
            continue;
        }
        if (word == "--version") {
            options.version = true;
            continue;
        }
        if (word == "--keys") {
            target = &options.keys;
        } else if (word == "--keys-file") {
            target = &options.keysfile;
        } else if (word == "--png") {
            target = &options.png;
        } else if (word == "--trace") {
            target = &options.trace;
        } else if (word == "--replay") {
            target = &options.replay;
        } else if (word == "--record") {
            target = &options.record;
        } else if (word == "--gif") {
            target = &options.gif;
        } else if (word != "--clock" && word != "--frame-steps" && word != "--frame-ms") {
            if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
                error = "unknown option " + word;
                return false;
            }
            options.args.push_back(word);
            continue;
        }
        if (i + 1 == argc) {
            error = word + " needs a value";
            return false;
        }
        const char *value = argv[++i];
        if (target) {
            *target = value;
            continue;
        }
        if (word == "--frame-steps" || word == "--frame-ms") {
            if (!readcount(word, value, 1, word == "--frame-ms" ? 655350 : 1LL << 40,
                           word == "--frame-ms" ? options.framems : options.framesteps, error)) {
                return false;
            }
            continue;
        }
        long long seconds = 0;
        if (!readclock(value, seconds)) {
            error = std::string("--clock takes whole seconds, not '") + value + "'";
            return false;
        }
        options.clock = seconds;
    }
    if (options.keys && options.keysfile) {
        error = "--keys and --keys-file exclude each other";
        return false;
    }
    if (options.replay && (options.clock || !options.args.empty())) {
        error = "--replay takes its clock and arguments from the recording";
        return false;
    }
    return true;
}
