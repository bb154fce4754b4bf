// flyby: the flight in a desktop window.
#include "files/finishstdout.h"
#include "files/samefile.h"
#include "replay/player.h"
#include "run/endsignal.h"
#include "run/runfiles.h"
#include "screen/driver.h"
#include "sim/planetcount.h"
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

constexpr const char *usage =
    "Usage: flyby [OPTION...] [N]\n"
    "Flies a massless probe among N fixed planets (default 5, at most 20) in a window.\n"
    "\n"
    "Keys: keypad 1-4 and 6-9 (Num Lock on or off) kick the probe, 5 stops it,\n"
    "space relaunches it, Enter goes on; S or s saves the planets and the launch\n"
    "point to orbisavA, orbisavB, ... in the current directory; L or l asks for a\n"
    "file name and loads it. Every other key (arrows, Escape, F-keys and the rest)\n"
    "ends the run, with a line naming it and the seed (Escape quietly).\n"
    "The mouse wheel steps the pace through unpaced, 100000, 10000, 3000, 1000, 300\n"
    "and 100 steps a second (slower to steer); Alt+Enter toggles full screen.\n"
    "Pause or the middle button pauses until the next key, which is not read;\n"
    "Scroll Lock turns the probe marker off and on; the right button shows help.\n"
    "\n"
    "Print Screen writes the picture to flyby-YYYYMMDD-HHMMSS.png and is not a key.\n"
    "\n"
    "  --pace N|max   N steps a second, or max: as fast as the machine goes\n"
    "                 (default 10000; a replay plays at its recorded pace)\n"
    "  --fullscreen   start full screen\n"
    "  --scale N      start with the picture N times its size (default 2 where\n"
    "                 the desktop has room, else 1)\n"
    "  --clock S      the calendar time in seconds that seeds the random source\n"
    "                 (default: now), so a flight can be flown again\n"
    "  --record FILE  record the run (keys, typed lines, loaded files) as a replay\n"
    "  --replay FILE  replay a recorded run, then go on with the keyboard; takes\n"
    "                 no N and no --clock\n"
    "  --trace FILE   write every display call, one a line, as flyby-headless does\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

// A whole number from min to max, all of text.
bool readwhole(const char *text, long long min, long long max, long long &value) {
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return *text && result.ec == std::errc() && result.ptr == end && value >= min && value <= max;
}

struct options {
    windowoptions window;
    std::time_t clock;
    bool clockgiven, pacegiven;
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
        if (word.size() <= 2 || word.compare(0, 2, "--") != 0) {
            o.files.args.emplace_back(argv[i]);
            continue;
        }
        if (word == "--fullscreen") {
            o.window.fullscreen = true;
            continue;
        }
        std::optional<std::string> *file = word == "--record"   ? &o.files.record
                                           : word == "--replay" ? &o.files.replay
                                           : word == "--trace"  ? &o.files.trace
                                                                : nullptr;
        if (!file && word != "--pace" && word != "--scale" && word != "--clock") {
            error = "unknown option " + word;
            return false;
        }
        if (i + 1 == argc) {
            error = word + (file ? " needs a file" : " needs a value");
            return false;
        }
        const char *value = argv[++i];
        if (file) {
            *file = value;
            continue;
        }
        long long number = 0;
        if (word == "--pace") {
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
        } else if (word == "--scale") {
            if (!readwhole(value, 1, 16, number)) {
                error =
                    std::string("--scale takes a whole number from 1 to 16, not '") + value + "'";
                return false;
            }
            o.window.scale = static_cast<int>(number);
        } else {
            if (!readwhole(value, -(1LL << 62), 1LL << 62, number)) {
                error = std::string("--clock takes whole seconds, not '") + value + "'";
                return false;
            }
            o.clock = static_cast<std::time_t>(number);
            o.clockgiven = true;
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
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return finishstdout("flyby");
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("flyby %s\n", FLYBY_VERSION);
        return finishstdout("flyby");
    }
    static options o{{}, std::time(nullptr), false, false, {}}; // the replay read, for the run
    catchendsignals(); // before SDL's own handlers, which then stay out
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "flyby: %s (see flyby --help)\n", error.c_str());
        return 2;
    }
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
    // The field's seed: the clock given or now, or the recording's.
    const long long clock = o.files.replay ? o.files.log.clock : o.clock;
    o.window.seed = clock;
    if (o.files.replay) {
        o.window.pacechanged = followlivepace;
        o.window.progress = replayline;
    }
    o.window.again = flyagain(clock, o.files.args);
    {
        std::vector<const char *> words;
        for (const std::string &arg : o.files.args) {
            words.push_back(arg.c_str());
        }
        o.window.planets = readplanetcount(static_cast<int>(words.size()), words.data());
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
    // A key without a command ends the run as it always did, but a user who
    // pressed it by mistake learns which it was and how to get the field back.
    const std::string key = windowendkey();
    if (status == 0 && !key.empty()) {
        std::fprintf(stderr, "flyby: ended by %s (seed %lld: %s flies this field again)\n",
                     key.c_str(), clock, o.window.again.c_str());
    }
    return status;
}
