// flyby: the flight in a desktop window.
#include "files/finishstdout.h"
#include "replay/player.h"
#include "run/endsignal.h"
#include "run/flyrun.h"
#include "run/pace.h"
#include "run/runfiles.h"
#include "run/screensaver.h"
#include "screen/driver.h"
#include "sim/planetcount.h"
#include "window/optiontable.h"
#include "window/window.h"

#include <cctype>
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
    std::time_t clock = 0;
    bool clockgiven = false, pacegiven = false, help = false, version = false;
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
            if (!readpace(value, o.window.pace)) {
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

// A word as the shell reads it back: quoted when it holds anything but
// the characters a planet count or a plain file name is made of.
std::string shellword(const std::string &word) {
    bool plain = !word.empty();
    for (const char c : word) {
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("+-./_=,", c));
    }
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

// The command line that flies this run's field again from its seed.
std::string flyagain(long long clock, const std::vector<std::string> &args) {
    std::string line = "flyby --clock ";
    line.append(std::to_string(clock));
    std::string words;
    bool optionlike = false; // "--x" as a count: only after "--"
    for (std::size_t i = 1; i < args.size(); ++i) {
        words.push_back(' ');
        words.append(shellword(args[i]));
        optionlike = optionlike || args[i].rfind("--", 0) == 0;
    }
    if (optionlike) {
        line.append(" --");
    }
    line.append(words);
    return line;
}

// The overlay's line while a replay plays.
bool replayline(char *line, std::size_t size) {
    std::size_t played = 0, total = 0;
    if (!replayprogress(played, total)) {
        return false;
    }
    std::snprintf(line, size, "replay: %zu of %zu keys played (the wheel sets its pace)", played,
                  total);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (screensaverasked(argc, argv)) {
        return runscreensaver(argc, argv); // a program of its own, as XScreenSaver runs it
    }
    // Static: the replay read, for the run, and the outputs, removed at any
    // exit before they are put in place.
    static options o;
    o.clock = std::time(nullptr);
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "flyby: %s (see flyby --help)\n", error.c_str());
        return 2;
    }
    // Anywhere on the line, as with the usual command-line tools.
    if (o.help) {
        std::fputs(flybyhelp.data(), stdout);
        return finishstdout("flyby");
    }
    if (o.version) {
        std::printf("flyby %s\n", FLYBY_VERSION);
        return finishstdout("flyby");
    }
    if (o.files.replay && o.clockgiven) {
        std::fprintf(stderr, "flyby: --replay takes the clock from the recording\n");
        return 2;
    }
    if (o.files.replay && o.files.args.size() > 1) {
        std::fprintf(stderr, "flyby: --replay takes the planet count from the recording\n");
        return 2;
    }
    if (!checkrunnames(o.files, error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 2;
    }
    // The replay is read, and refused, and every output opened before the
    // window opens.
    o.files.clock = o.clock;
    if (const int status = openrunfiles(o.files)) {
        return status;
    }
    // The field's seed: the clock given or now, or the recording's.
    const long long clock = static_cast<long long>(o.files.clock);
    o.window.seed = clock;
    if (o.files.replay) {
        o.window.pacechanged = followlivepace;
        o.window.progress = replayline;
    }
    o.window.again = flyagain(clock, o.files.args);
    const std::vector<const char *> words = argvof(o.files.args);
    o.window.planets = readplanetcount(static_cast<int>(words.size()), words.data());
    // After the outputs are open (a FIFO there waits for a reader, and a
    // signal must still end that wait), before SDL's own handlers, which
    // then stay out.
    catchendsignals();
    if (!openwindow(o.window, error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    static simstate state; // the one run state, for the whole run
    // A replay plays at the pace it was recorded at, unless --pace says.
    const int status = runwithfiles(state, o.files, windowdriver(),
                                    o.pacegiven ? replaypace::live : replaypace::recorded);
    if (!windowheld(error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    // A key without a command ends the run as it always did, but a user who
    // pressed it by mistake learns which it was and how to get the field back.
    const std::string key = windowendkey();
    if (status == 0 && !key.empty()) {
        std::fprintf(stderr, "flyby: ended by %s (seed %lld: %s flies this field again)\n",
                     key.c_str(), clock, o.window.again.c_str());
    }
    return status;
}
