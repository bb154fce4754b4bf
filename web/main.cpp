// flyby in a web page: the page's parameters read as flyby-headless's
// command line (--clock, --keys, --replay, --record, the planet count) after
// the window's --pace, and the run on the page's driver.
#include "headless/keyscript.h"
#include "headless/options.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "run/pace.h"
#include "sim/runloop.h"
#include "web/webscreen.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The pace as the window's --pace takes it: max, or 1 to 10^9 steps a second.
bool readpace(const char *text, long long &pace) {
    if (std::strcmp(text, "max") == 0) {
        pace = 0;
        return true;
    }
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, pace);
    return *text && result.ec == std::errc() && result.ptr == end && pace >= 1 &&
           pace <= 1000000000;
}

void fail(const std::string &error) {
    std::fprintf(stderr, "flyby: %s\n", error.c_str());
    webnote(error.c_str());
    webfinished();
}

// A replay file the page was given (it wrote it to its own memory), read
// whole; it gives the run its clock and arguments.
bool readreplayfile(headlessoptions &options, replaylog &log, std::string &error) {
    const std::string &name = *options.replay;
    std::FILE *in = std::fopen(name.c_str(), "rb");
    if (!in) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(in);
    if (!readreplay(text, log, error)) {
        error = name + ": " + error;
        return false;
    }
    options.clock = log.clock;
    options.args = log.args;
    return true;
}

// The page records every run, so that it can be downloaded as a replay
// file at any moment (the records are flushed as they come). A recording
// that cannot start leaves the run flying without one.
void startpagerecording(const headlessoptions &options, std::time_t now,
                        const std::vector<const char *> &programargs) {
    std::string error;
    if (options.record &&
        !startrecording(options.record->c_str(), now, static_cast<int>(programargs.size()),
                        programargs.data(), error)) {
        webnote(("no replay file can be kept: " + error).c_str());
    }
}

} // namespace

int main(int argc, char **argv) {
    long long pace = defaultpace;
    if (argc > 2 && std::strcmp(argv[1], "--pace") == 0) {
        if (!readpace(argv[2], pace)) {
            fail(std::string("pace takes steps a second (1 or more) or max, not '") + argv[2] +
                 "'");
            return 2;
        }
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    headlessoptions options;
    std::string error;
    keyscript script;
    replaylog log;
    if (!parseheadless(argc, argv, options, error) ||
        !parsekeyscript(options.keys.value_or(""), script, error) ||
        (options.replay && !readreplayfile(options, log, error))) {
        fail(error);
        return 2;
    }
    std::vector<const char *> programargs = {"flyby"};
    for (const std::string &arg : options.args) {
        programargs.push_back(arg.c_str());
    }
    static simstate state;
    const std::time_t now =
        options.clock ? static_cast<std::time_t>(*options.clock) : std::time(nullptr);
    const screendriver *driver = webdriver(options.keys ? scripteddriver(script) : nullptr, pace);
    if (options.replay) {
        // At the page's pace, then on live with the page's keyboard.
        driver = replaydriver(log, *options.replay, driver, replaypace::live);
    }
    startpagerecording(options, now, programargs);
    const int status =
        runflyby(state, static_cast<int>(programargs.size()), programargs.data(), driver, now);
    webfinished();
    return status;
}
