// What --replay, --record, --trace, --png and --gif do around a run. In the
// window a replay plays up to the key or close that ended the recorded run,
// then the keyboard is live; a recording can be made of a replay too, and
// holds it all.
#include "run/runfiles.h"

#include "files/samefile.h"
#include "image/gifdriver.h"
#include "image/gifwriter.h"
#include "image/pngfile.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "run/flyrun.h"
#include "run/inputfile.h"
#include "run/replayend.h"
#include "run/sessionclock.h"
#include "scenario/scenario.h"
#include "screen/driver.h"
#include "sim/keytable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <utility>

namespace {

int fail(const runfiles &files, const std::string &name, const std::string &reason, int status) {
    std::fprintf(stderr, "%s: %s: %s\n", files.program, name.c_str(), reason.c_str());
    return status;
}

// The outputs in the order they are opened, finished and placed. The
// recording is written at its own name as it goes, so that a run killed
// half way keeps it; the others are put in place whole at the end.
struct output {
    const char *option;
    std::optional<std::string> runfiles::*name;
    outfile runfiles::*out;
    bool grows;
};
constexpr output outputs[] = {
    {"--trace", &runfiles::trace, &runfiles::traceout, false},
    {"--record", &runfiles::record, &runfiles::recordout, true},
    {"--png", &runfiles::png, &runfiles::pngout, false},
    {"--gif", &runfiles::gif, &runfiles::gifout, false},
};

// An output that cannot be written abandons them all: the names keep their
// old files, and a recording keeps what it has.
int failout(runfiles &files, const std::string &name, const std::string &reason) {
    for (const output &o : outputs) {
        dropout(files.*o.out);
    }
    std::string kept;
    if (files.record && files.recordout.written && !files.recordout.place.exists) {
        kept = " (the recording " + *files.record + " is kept)";
    }
    return fail(files, name, reason + kept, 1);
}

// Why an output cannot be opened, in the user's words.
std::string openfailure(const outfile &out, int error) {
    if (out.indirectory) {
        const std::string &path = out.place.path;
        const std::size_t slash = path.rfind('/');
        const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        return "cannot write in its directory " + directory + ": " + std::strerror(error) +
               (out.grows ? " (a recording is made there at its name)"
                          : " (an output is written beside its name, then put in place)");
    }
    if (error == ENXIO) {
        return "a FIFO that no process reads (an output never waits for one)";
    }
    if (error == EEXIST && out.grows) {
        return "already exists (a recording never replaces a file)";
    }
    return std::strerror(error);
}

// The place each open output writes: the file itself where it is written in
// place, else the name its temporary will be put at, and the file that
// stands there now, if one has come since.
fileplace openedplace(const outfile &out) {
    fileplace place = out.place;
    struct stat held {};
    const bool direct = out.temp.empty() && out.fd >= 0;
    if (direct ? fstat(out.fd, &held) == 0 : stat(place.path.c_str(), &held) == 0) {
        place = fileplace{};
        place.exists = true;
        place.dev = held.st_dev;
        place.ino = held.st_ino;
    }
    return place;
}

// Two options whose places meet, as "--a and --b name the same file".
bool meeting(const std::vector<std::pair<const char *, fileplace>> &places, std::string &error) {
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            if (sameplace(places[i].second, places[j].second)) {
                error = std::string(places[i].first) + " and " + places[j].first +
                        " name the same file";
                return true;
            }
        }
    }
    return false;
}

// How many of the events of a log cut short hold whole commands. A kill
// between a key and the records it makes (its save, the line a load reads
// and the file it read) leaves that key's work half recorded; played, the
// run would do the rest for real, a save written or a file read that the
// recording never held, so the replay stops before that key.
std::size_t wholeevents(const replayevents &events) {
    using kind = replayevent::kind;
    const keycommand *saves = lookupkey('S'), *loads = lookupkey('L');
    enum class owed { nothing, save, line, file } due = owed::nothing;
    std::size_t count = 0, whole = 0;
    for (const replayevent &e : events) {
        ++count;
        switch (e.what) {
        case kind::key: {
            const keycommand *command = lookupkey(e.code);
            const auto does = [&](const keycommand *c) {
                return command && c && command->action == c->action;
            };
            due = does(saves) ? owed::save : does(loads) ? owed::line : owed::nothing;
            break;
        }
        case kind::save: // a name held goes on to the next name at once
            due = e.error == nameheld || e.error == EISDIR ? owed::save : owed::nothing;
            break;
        case kind::line:
            due = !e.bytes.empty() && e.bytes.back() == '\r' ? owed::file : owed::nothing;
            break;
        case kind::file:
        case kind::nofile:
        case kind::close:
            due = owed::nothing;
            break;
        }
        if (due == owed::nothing) {
            whole = count;
        }
    }
    return whole;
}

int readrunreplay(runfiles &files) {
    std::string text, error;
    // The key script's rule: a FIFO or a device can neither hang the run
    // nor fill the memory.
    if (!readkeysfile(*files.replay, text, error)) {
        return fail(files, *files.replay, error, 1);
    }
    if (!readreplay(text, files.log, error)) {
        return fail(files, *files.replay, error, 2);
    }
    // A recorded run ends with a key that has no command or with a close;
    // a file that stops anywhere else was cut short, and plays to there.
    replayevent last{};
    for (const replayevent &e : files.log.events) {
        last = e; // the events are read in order only
    }
    files.replaycut = files.log.cut || !endsrecordedrun(files.log);
    if (files.replaycut) {
        const std::size_t whole = wholeevents(files.log.events);
        replayevents kept;
        last = replayevent{};
        for (const replayevent &e : files.log.events) {
            if (kept.size() == whole) {
                break;
            }
            kept.add(e);
            last = e;
        }
        files.log.events = std::move(kept);
    }
    files.cutafter = files.log.events.empty() ? 0 : last.lineno;
    files.clock = static_cast<std::time_t>(files.log.clock);
    files.args.resize(1);
    files.args.insert(files.args.end(), files.log.args.begin(), files.log.args.end());
    return 0;
}

} // namespace

bool checkrunnames(const runfiles &files, std::string &error) {
    const struct {
        const char *option;
        const std::optional<std::string> *name;
        bool input;
    } names[] = {
        {"--replay", &files.replay, true}, {"--keys-file", &files.keysfile, true},
        {"--png", &files.png, false},      {"--trace", &files.trace, false},
        {"--gif", &files.gif, false},      {"--record", &files.record, false},
    };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (std::size_t j = i + 1; j < std::size(names); ++j) {
            const auto &a = names[i], &b = names[j];
            // Two inputs are read, and both stay.
            if (*a.name && *b.name && !(a.input && b.input) && samefile(**a.name, **b.name)) {
                error = std::string(a.option) + " and " + b.option + " name the same file";
                return false;
            }
        }
    }
    return true;
}

int openrunfiles(runfiles &files) {
    if (files.replay) {
        if (const int status = readrunreplay(files)) {
            return status;
        }
    }
    std::vector<std::pair<const char *, fileplace>> places;
    for (const output &o : outputs) {
        const std::optional<std::string> &name = files.*o.name;
        if (!name) {
            continue;
        }
        outfile &out = files.*o.out;
        int error = 0;
        if (!(o.grows ? opengrowing(out, *name, error)
                      : openout(out, *name, placing::replace, error))) {
            return failout(files, *name, openfailure(out, error));
        }
    }
    // Once more as opened, all of them: a link made at a name since the
    // names were checked cannot join two outputs either. Nothing has been
    // written.
    for (const output &o : outputs) {
        if (files.*o.name) {
            places.emplace_back(o.option, openedplace(files.*o.out));
        }
    }
    std::string meet;
    if (meeting(places, meet)) {
        for (const output &o : outputs) {
            dropout(files.*o.out);
        }
        std::fprintf(stderr, "%s: %s\n", files.program, meet.c_str());
        return 2;
    }
    if (files.trace) {
        static char buffer[1 << 16];
        std::setvbuf(files.traceout.file, buffer, _IOFBF, sizeof buffer);
    }
    std::string error;
    if (files.gif && !opengif(files.gifout.file, files.framems, error)) {
        return failout(files, *files.gif, error);
    }
    if (files.replaycut) {
        const std::string where = files.cutafter == 0
                                      ? "before its first record"
                                      : "after line " + std::to_string(files.cutafter);
        fail(files, *files.replay,
             "the recording was cut short " + where + " (killed or crashed): it plays to there", 0);
    }
    return 0;
}

int runwithfiles(simstate &s, runfiles &files, const screendriver *live, replaypace pace) {
    const screendriver *driver = live;
    if (files.replay) {
        driver = replaydriver(files.log, *files.replay, driver, pace, files.program);
        // Where a live driver or a key script goes on, the replay plays up to
        // the key or close that ended the recorded run, and the run goes on
        // from its last picture; otherwise the whole file plays.
        if ((files.goeson || pace != replaypace::asfast) && !files.replaycut) {
            holdreplayend();
        }
        if (files.replaycut) {
            replaycutshort();
        }
    }
    if (files.gif) {
        driver = files.bytime ? gifclockdriver(driver, sessionclock(files.log), files.framems,
                                               files.plannedsteps)
                              : gifdriver(driver, files.framesteps, files.plannedsteps);
    }
    if (files.trace) {
        settrace(files.traceout.file);
    }
    if (files.record) {
        const std::vector<const char *> argv = argvof(files.args);
        startrecording(files.recordout.file, files.clock, static_cast<int>(argv.size()),
                       argv.data());
    }
    int status = flyrun(s, files.args, driver, files.clock);
    if (files.replay && replaydiverged()) {
        status = 2;
    }
    stoprecording();
    settrace(nullptr);

    // A failed write is told by its errno (finishout), not by the encoder.
    std::string error;
    if (files.gif && !closegif(error) && files.gifout.error == 0) {
        return failout(files, *files.gif, error);
    }
    if (files.png && !writeraster(files.pngout.file, error) && files.pngout.error == 0) {
        return failout(files, *files.png, error);
    }
    // All are finished before any is put in place: a failure leaves all the
    // old files.
    for (const output &o : outputs) {
        const std::optional<std::string> &name = files.*o.name;
        if (name) {
            int failure = 0;
            if (!finishout(files.*o.out, failure)) {
                return failout(files, *name, std::strerror(failure));
            }
        }
    }
    for (const output &o : outputs) {
        const std::optional<std::string> &name = files.*o.name;
        if (name) {
            int failure = 0;
            if (!placeout(files.*o.out, failure)) {
                return failout(files, *name, std::strerror(failure));
            }
        }
    }
    return status;
}
