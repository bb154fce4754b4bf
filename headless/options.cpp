#include "headless/options.h"

#include <charconv>
#include <cstring>
#include <filesystem>

const char headlessusage[] = "usage: flyby-headless [--clock SECONDS] [--keys SCRIPT | --keys-file "
                             "FILE] [--png FILE] [--trace FILE] [--] [ARG ...]";

const char headlesshelp[] =
    "Runs flyby against a scripted keyboard and an in-memory 640x480 raster.\n"
    "\n"
    "  --clock SECONDS   calendar time that seeds the random source (default: now)\n"
    "  --keys SCRIPT     key script: steps:N (N flight steps with no key), key:C\n"
    "                    (key code C, 0-255), text:STRING (STRING, then Enter);\n"
    "                    when it is used up, Escape ends the run\n"
    "  --keys-file FILE  the key script from a regular file of at most 64 MiB\n"
    "  --png FILE        the picture at the end of the run, as PNG\n"
    "  --trace FILE      every display call, one a line\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "  ARG ...           the program's own arguments: one is the planet count\n";

namespace {

bool readclock(const char *text, long long &value) {
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return *text && result.ec == std::errc() && result.ptr == end;
}

// One file under two spellings (out.png, ./out.png, a link to its directory).
bool samefile(const std::string &a, const std::string &b) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path x = fs::weakly_canonical(a, ignored);
    const fs::path y = fs::weakly_canonical(b, ignored);
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal() ||
           (!x.empty() && x == y);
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
        } else if (word != "--clock") {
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
    if (options.png && options.trace && samefile(*options.png, *options.trace)) {
        error = "--png and --trace name the same file";
        return false;
    }
    return true;
}
