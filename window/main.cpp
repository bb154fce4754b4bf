// flyby: the flight in a desktop window.
#include "files/finishstdout.h"
#include "files/samefile.h"
#include "run/endsignal.h"
#include "run/runfiles.h"
#include "screen/driver.h"
#include "window/optiontable.h"
#include "window/window.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// A whole number from min to max, all of text.
bool readwhole(const char *text, long long min, long long max, long long &value) {
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return *text && result.ec == std::errc() && result.ptr == end && value >= min && value <= max;
}

struct options {
    windowoptions window;
    std::time_t clock;
    bool clockgiven, pacegiven, help, version;
    runfiles files; // its args: the program name, then what the options left
};

// False with a message for a usage error. Options come before the planet
// count rule, which then applies to what is left; a lone "-5" is no option.
bool parse(int argc, char **argv, options &o, std::string &error) {
    o.files.args.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            o.files.args.insert(o.files.args.end(), argv + i + 1, argv + argc);
            break;
        }
        const option<flybyopt> *row = findoption(flybytable, word);
        if (!row && (word.size() <= 2 || word.compare(0, 2, "--") != 0)) {
            o.files.args.emplace_back(argv[i]);
            continue;
        }
        if (!row) {
            error = "unknown option " + word;
            return false;
        }
        const char *value = "";
        if (!row->arg.empty()) {
            if (i + 1 == argc) {
                error = word + (row->arg == "FILE" ? " needs a file" : " needs a value");
                return false;
            }
            value = argv[++i];
        }
        long long number = 0;
        switch (row->id) {
        case flybyopt::pace:
            o.pacegiven = true;
            if (std::strcmp(value, "max") == 0) {
                o.window.pace = 0;
            } else if (readwhole(value, 1, 1000000000, number)) {
                o.window.pace = number;
            } else {
                error = std::string("--pace takes steps a second (1 or more) or max, not '") +
                        value + "'";
                return false;
            }
            break;
        case flybyopt::fullscreen:
            o.window.fullscreen = true;
            break;
        case flybyopt::scale:
            if (!readwhole(value, 1, 16, number)) {
                error =
                    std::string("--scale takes a whole number from 1 to 16, not '") + value + "'";
                return false;
            }
            o.window.scale = static_cast<int>(number);
            break;
        case flybyopt::clock:
            if (!readwhole(value, -(1LL << 62), 1LL << 62, number)) {
                error = std::string("--clock takes whole seconds, not '") + value + "'";
                return false;
            }
            o.clock = static_cast<std::time_t>(number);
            o.clockgiven = true;
            break;
        case flybyopt::record:
            o.files.record = value;
            break;
        case flybyopt::replay:
            o.files.replay = value;
            break;
        case flybyopt::trace:
            o.files.trace = value;
            break;
        case flybyopt::help:
            o.help = true;
            break;
        case flybyopt::version:
            o.version = true;
            break;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // Static: the replay read into it lasts the run.
    static options o{{}, std::time(nullptr), false, false, false, false, {}};
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "flyby: %s (see flyby --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(flybyhelp.data(), stdout);
        return finishstdout("flyby");
    }
    if (o.version) {
        std::printf("flyby %s\n", FLYBY_VERSION);
        return finishstdout("flyby");
    }
    catchendsignals(); // before SDL's own handlers, which then stay out
    if (o.files.replay && o.clockgiven) {
        std::fprintf(stderr, "flyby: --replay takes the clock from the recording\n");
        return 2;
    }
    // Each replaces its file whole at the end: on one file, only one would be left.
    if (o.files.record && o.files.trace && samefile(*o.files.record, *o.files.trace)) {
        std::fprintf(stderr, "flyby: --record and --trace name the same file\n");
        return 2;
    }
    // The replay is read, and refused, before the window opens.
    int status = 0;
    if (!readrunreplay(o.files, error, status)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return status;
    }
    if (!openwindow(error, o.window)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    static simstate state; // the one run state, for the whole run
    // A replay plays at the pace it was recorded at, unless --pace says.
    status = runwithfiles(state, o.files, windowdriver(), o.clock,
                          o.pacegiven ? replaypace::live : replaypace::recorded);
    if (const char *failure = windowfailure()) {
        std::fprintf(stderr, "flyby: %s\n", failure);
        return 1;
    }
    return status;
}
