// flyby in a web page: the page's parameters read as flyby-headless's
// command line (--clock, --keys, --replay, --record, the planet count) after
// the window's --pace, and the run on the page's driver; once a run has
// ended, the next one the page asks for (again, a gallery entry, watch mode).
#include "replay/player.h"
#include "replay/recorder.h"
#include "run/flyrun.h"
#include "run/inputfile.h"
#include "run/replayend.h"
#include "screen/driver.h"
#include "script/keyscript.h"
#include "sim/state.h"
#include "web/pageargs.h"
#include "web/webscreen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void fail(const std::string &error) {
    std::fprintf(stderr, "flyby: %s\n", error.c_str());
    webnote(error.c_str());
}

// A replay file the page was given (it wrote it to its own memory), read as
// every program reads one; it gives the run its clock and arguments.
bool readreplayfile(headlessoptions &options, replaylog &log, std::string &error) {
    const std::string &name = *options.replay;
    std::string text;
    if (!readkeysfile(name, text, error) || !readreplay(text, log, error)) {
        error = name + ": " + error;
        return false;
    }
    options.clock = log.clock;
    options.args = log.args;
    return true;
}

// The page records every run, so that it can be downloaded as a replay
// file at any moment (the records are flushed as they come) into the page's
// own memory. A recording that cannot start leaves the run flying without one.
std::FILE *startpagerecording(const headlessoptions &options, std::time_t now,
                              const std::vector<std::string> &line) {
    if (!options.record) {
        return nullptr;
    }
    std::FILE *out = std::fopen(options.record->c_str(), "wb");
    if (!out) {
        webnote((std::string("no replay file can be kept: ") + std::strerror(errno)).c_str());
        return nullptr;
    }
    const std::vector<const char *> argv = argvof(line);
    startrecording(out, now, static_cast<int>(argv.size()), argv.data());
    return out;
}

bool replaying() {
    std::size_t played = 0, total = 0;
    return replayprogress(played, total);
}

// One run from the page's command line.
void runpage(const std::vector<std::string> &command) {
    static simstate state;
    static pageargs args;
    static keyscript script;
    static replaylog log;
    args = pageargs{};
    script = keyscript{};
    log = replaylog{};
    std::string error;
    const std::vector<const char *> argv = argvof(command);
    if (!readpageargs(static_cast<int>(argv.size()), argv.data(), args, error) ||
        !parsekeyscript(args.options.keys.value_or(""), script, error) ||
        (args.options.replay && !readreplayfile(args.options, log, error))) {
        fail(error);
        return;
    }
    const std::time_t now = runclock(args.options.clock);
    const screendriver *scripted = args.options.keys ? scripteddriver(script) : nullptr;
    const screendriver *driver = webdriver(scripted, args.pace);
    servefiles(nullptr); // the disk, unless a replay serves the files
    if (args.options.replay) {
        // At the page's pace, up to the key or close that ended the
        // recorded run, then on live with the page's keyboard.
        driver = replaydriver(log, *args.options.replay, driver, replaypace::live);
        if (endsrecordedrun(log)) {
            holdreplayend();
        }
        webreplaying(replaying);
    }
    webseed(static_cast<long long>(now));
    const std::vector<std::string> line = programline(args.options.args);
    std::FILE *recording = startpagerecording(args.options, now, line);
    flyrun(state, line, driver, now);
    if (recording) {
        stoprecording();
        std::fclose(recording);
    }
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> command(argv, argv + argc);
    for (;;) {
        runpage(command);
        webfinished();
        command = webnextrun();
    }
}
