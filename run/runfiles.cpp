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
#include "run/sessionclock.h"
#include "screen/driver.h"
#include "sim/keytable.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

int fail(const runfiles &files, const std::string &name, const std::string &reason, int status) {
    std::fprintf(stderr, "%s: %s: %s\n", files.program, name.c_str(), reason.c_str());
    return status;
}

// The outputs in the order they are opened, finished and placed.
struct output {
    std::optional<std::string> runfiles::*name;
    outfile runfiles::*out;
};
constexpr output outputs[] = {
    {&runfiles::trace, &runfiles::traceout},
    {&runfiles::record, &runfiles::recordout},
    {&runfiles::png, &runfiles::pngout},
    {&runfiles::gif, &runfiles::gifout},
};

// An output that cannot be written abandons them all: the names keep their
// old files.
int failout(runfiles &files, const std::string &name, const std::string &reason) {
    for (const output &o : outputs) {
        dropout(files.*o.out);
    }
    return fail(files, name, reason, 1);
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
    files.clock = static_cast<std::time_t>(files.log.clock);
    files.args.resize(1);
    files.args.insert(files.args.end(), files.log.args.begin(), files.log.args.end());
    return 0;
}

} // namespace

bool checkrunnames(const runfiles &files, std::string &error) {
    const std::pair<const char *, const std::optional<std::string> *> names[] = {
        {"--replay", &files.replay}, {"--png", &files.png},       {"--trace", &files.trace},
        {"--gif", &files.gif},       {"--record", &files.record},
    };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (std::size_t j = i + 1; j < std::size(names); ++j) {
            const auto &a = names[i], &b = names[j];
            if (*a.second && *b.second && samefile(**a.second, **b.second)) {
                error = std::string(a.first) + " and " + b.first + " name the same file";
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
    for (const output &o : outputs) {
        const std::optional<std::string> &name = files.*o.name;
        if (name) {
            int failure = 0;
            if (!openout(files.*o.out, *name, placing::replace, failure)) {
                return failout(files, *name, std::strerror(failure));
            }
        }
    }
    if (files.trace) {
        static char buffer[1 << 16];
        std::setvbuf(files.traceout.file, buffer, _IOFBF, sizeof buffer);
    }
    std::string error;
    if (files.gif && !opengif(files.gifout.file, files.framems, error)) {
        return failout(files, *files.gif, error);
    }
    return 0;
}

int runwithfiles(simstate &s, runfiles &files, const screendriver *live, replaypace pace) {
    const screendriver *driver = live;
    if (files.replay) {
        driver = replaydriver(files.log, *files.replay, driver, pace, files.program);
        // In the window the viewer sees the recorded run's last picture, and
        // flies on from it; flyby-headless plays the whole file.
        if (pace != replaypace::asfast && !files.log.events.empty()) {
            replayevent last{};
            for (const replayevent &e : files.log.events) {
                last = e; // the events are read in order only
            }
            if (last.what == replayevent::kind::close ||
                (last.what == replayevent::kind::key && !lookupkey(last.code))) {
                holdreplayend();
            }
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
