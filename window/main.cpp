// flyby: the flight in a desktop window.
#include "files/finishstdout.h"
#include "replay/player.h"
#include "run/endsignal.h"
#include "run/flyrun.h"
#include "run/gallery.h"
#include "run/pace.h"
#include "run/runfiles.h"
#include "run/screensaver.h"
#include "screen/driver.h"
#include "sim/planetcount.h"
#include "window/optiontable.h"
#include "window/window.h"

#include <cctype>
#include <charconv>
#include <cmath>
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
    bool gallery = false;                   // --gallery: play its entries
    std::optional<std::string> galleryname; // the one to start with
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
        if (row->id == flybyopt::gallery) {
            // The name is optional; no name starts with '-'.
            if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0') {
                value = argv[++i];
            }
        } else if (!row->arg.empty()) {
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
                error = std::string("--pace takes steps a second (1 to 1000000000) or max, not '") +
                        value + "'";
                return false;
            }
            break;
        case flybyopt::fullscreen:
            o.window.fullscreen = true;
            break;
        case flybyopt::wholescale:
            o.window.wholescale = true;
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
        case flybyopt::gallery:
            o.gallery = true;
            if (*value) {
                o.galleryname = value;
            }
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

// What the planet count became, for the first hint, where the words the
// count was read from were not simply that count: empty when they were.
std::string countnote(const std::vector<std::string> &args, int planets) {
    std::string words;
    for (std::size_t i = 1; i < args.size(); ++i) {
        words += (i > 1 ? " " : "") + args[i];
    }
    if (args.size() <= 1 || (args.size() == 2 && planets > 0 && words == std::to_string(planets))) {
        return "";
    }
    constexpr std::size_t shown = 12;
    if (words.size() > shown) {
        words = words.substr(0, shown - 3) + "...";
    }
    const std::string count = planets <= 0   ? std::string("no planets")
                              : planets == 1 ? std::string("1 planet")
                                             : std::to_string(planets) + " planets";
    return "'" + words + "': " + count;
}

// The pace the replay plays at, as recorded: two figures are as many as a
// recording's own clock gives.
bool recordedpace(long long &pace) {
    double rate = 0;
    if (!replayrate(rate)) {
        return false;
    }
    long long unit = 1;
    while (rate >= 100 * static_cast<double>(unit)) {
        unit *= 10;
    }
    pace = std::llround(rate / static_cast<double>(unit)) * unit;
    return true;
}

// The overlay's line while a replay plays.
bool replayline(char *line, std::size_t size) {
    std::size_t played = 0, total = 0;
    if (!replayprogress(played, total)) {
        return false;
    }
    long long pace = 0;
    if (!recordedpace(pace)) {
        std::snprintf(line, size, "replay: %zu of %zu keys played (the wheel sets its pace)",
                      played, total);
    } else if (pace > 0) {
        std::snprintf(line, size, "replay: %zu of %zu keys played, at the recorded %lld steps/s",
                      played, total, pace);
    } else {
        std::snprintf(line, size, "replay: %zu of %zu keys played, unpaced as recorded", played,
                      total);
    }
    return true;
}

// One run: the window's flight, or a replay's, then live.
int flyone(options &o) {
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
        o.window.playedpace = recordedpace;
    }
    o.window.again = flyagain(clock, o.files.args);
    const std::vector<const char *> words = argvof(o.files.args);
    o.window.planets = readplanetcount(static_cast<int>(words.size()), words.data());
    if (!o.files.replay) {
        o.window.countnote = countnote(o.files.args, o.window.planets);
    }
    // After the outputs are open (a FIFO there waits for a reader, and a
    // signal must still end that wait), before SDL's own handlers, which
    // then stay out.
    catchendsignals();
    std::string error;
    if (!openwindow(o.window, error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    static simstate state; // the one run state, for the whole run
    state = simstate{};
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

// --gallery: the gallery read and the entry to start at found. 0 to go on,
// else the exit status.
int opengallery(const options &o, gallery &g, std::size_t &at) {
    std::string error;
    if (o.files.replay || o.clockgiven || o.files.args.size() > 1 || o.files.record ||
        o.files.trace) {
        std::fprintf(stderr, "flyby: --gallery takes no --replay, --clock, --record, --trace "
                             "or planet count: each entry brings its own\n");
        return 2;
    }
    if (!findgallery(g, error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    at = 0;
    if (o.galleryname) {
        const galleryentry *entry = galleryentrynamed(g, *o.galleryname);
        if (!entry) {
            std::fprintf(stderr, "flyby: %s\n", noentry(g, *o.galleryname).c_str());
            return 2;
        }
        at = static_cast<std::size_t>(entry - g.entries.data());
    }
    return 0;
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
    if (!o.gallery) {
        return flyone(o);
    }
    gallery g;
    std::size_t at = 0;
    if (const int status = opengallery(o, g, at)) {
        return status;
    }
    // A control that is no key steps on to the next entry; the last is
    // followed by the first.
    for (;;) {
        const galleryentry &entry = g.entries[at];
        o.files.replay = galleryfile(g, entry);
        o.files.args.resize(1);
        o.window.entry = entry.name + ": " + entry.caption;
        o.window.gallery = true;
        const int status = flyone(o);
        if (status != 0 || !windownext()) {
            return status;
        }
        at = (at + 1) % g.entries.size();
    }
}
