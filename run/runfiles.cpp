// What --record, --replay and --trace do around a window run. A replay
// plays in the window at the pace it was recorded at (or at --pace) up to
// the key or close that ended the recorded run, then the keyboard is live; a
// recording can be made of a replay too, and holds it all.
#include "run/runfiles.h"

#include "files/outfile.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "screen/driver.h"
#include "sim/keytable.h"
#include "sim/runloop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

bool readwhole(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    return in.good() || in.eof();
}

} // namespace

bool readrunreplay(runfiles &files, std::string &error, int &status) {
    status = 2;
    if (!files.replay) {
        return true;
    }
    if (files.args.size() > 1) {
        error = "--replay takes the planet count from the recording";
        return false;
    }
    std::string text;
    errno = 0;
    if (!readwhole(*files.replay, text)) {
        error = *files.replay + ": " + (errno ? std::strerror(errno) : "cannot be read");
        status = 1;
        return false;
    }
    if (!readreplay(text, files.log, error)) {
        error = *files.replay + ": " + error;
        return false;
    }
    files.args.insert(files.args.end(), files.log.args.begin(), files.log.args.end());
    return true;
}

int runwithfiles(simstate &s, const runfiles &files, const screendriver *window, std::time_t now,
                 replaypace pace) {
    std::string error;
    std::vector<const char *> argv;
    for (const std::string &arg : files.args) {
        argv.push_back(arg.c_str());
    }
    const int argc = static_cast<int>(argv.size());
    const screendriver *driver = window;
    if (files.replay) {
        now = static_cast<std::time_t>(files.log.clock);
        driver = replaydriver(files.log, *files.replay, window, pace);
        // The viewer sees the recorded run's last picture, and flies on from it.
        if (!files.log.events.empty()) {
            const replayevent &last = files.log.events.back();
            if (last.what == replayevent::kind::close ||
                (last.what == replayevent::kind::key && !lookupkey(last.code))) {
                holdreplayend();
            }
        }
    }
    outfile trace; // as flyby-headless writes it: the old file stands until the run ends
    if (files.trace) {
        if (const int failure = openout(trace, *files.trace)) {
            std::fprintf(stderr, "flyby: %s: %s\n", files.trace->c_str(), std::strerror(failure));
            return 1;
        }
        static char buffer[1 << 16];
        std::setvbuf(trace.file, buffer, _IOFBF, sizeof buffer);
        settrace(trace.file);
    }
    if (files.record && !startrecording(files.record->c_str(), now, argc, argv.data(), error)) {
        std::fprintf(stderr, "flyby: %s: %s\n", files.record->c_str(), error.c_str());
        return 1;
    }
    int status = runflyby(s, argc, argv.data(), driver, now);
    if (files.replay && replaydiverged()) {
        status = 2;
    }
    if (files.record && !finishrecording(error)) {
        std::fprintf(stderr, "flyby: %s: %s\n", files.record->c_str(), error.c_str());
        status = 1;
    }
    if (trace.file) {
        settrace(nullptr);
        int failure = finishout(trace);
        if (failure == 0) {
            failure = placeout(trace);
        }
        if (failure != 0) {
            std::fprintf(stderr, "flyby: %s: %s\n", files.trace->c_str(), std::strerror(failure));
            status = 1;
        }
    }
    return status;
}
