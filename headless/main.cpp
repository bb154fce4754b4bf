// flyby-headless: the program's own run loop against a scripted keyboard and
// the in-memory raster, for exact replays, pictures and traces.
#include "headless/options.h"
#include "screen/driver.h"
#include "screen/gif/gifdriver.h"
#include "screen/gif/gifwriter.h"
#include "screen/pngfile.h"
#include "screen/record.h"
#include "screen/replay/player.h"
#include "screen/script/keyscript.h"
#include "sim/runloop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

int fail(const std::string &file, const std::string &reason) {
    std::fprintf(stderr, "flyby-headless: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
}

// Like every call here that can fail: true when done, else false with the
// reason in error.
bool readfile(const std::string &path, std::string &text, std::string &error) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    if (in.good() || in.eof()) {
        return true;
    }
    error = errno ? std::strerror(errno) : "cannot be read";
    return false;
}

bool opentrace(const std::string &path, std::FILE *&trace, std::string &error) {
    trace = std::fopen(path.c_str(), "w");
    if (!trace) {
        error = std::strerror(errno);
        return false;
    }
    static char buffer[1 << 16];
    std::setvbuf(trace, buffer, _IOFBF, sizeof buffer);
    return true;
}

bool closetrace(std::FILE *trace, std::string &error) {
    errno = 0;
    const bool written = std::fflush(trace) == 0 && std::ferror(trace) == 0;
    const int writeerror = errno;
    if (std::fclose(trace) != 0 || !written) {
        error = writeerror ? std::strerror(writeerror) : "write error";
        return false;
    }
    return true;
}

// The flight steps a key script and a replay ask for: how long a render
// will take.
long long plannedsteps(const keyscript &script, const replaylog &log) {
    long long steps = 0;
    for (const scriptstep &step : script) {
        steps += step.what == scriptstep::kind::steps ? step.count : 0;
    }
    for (const replayevent &e : log.events) {
        steps += e.steps;
    }
    return steps;
}

} // namespace

int main(int argc, char **argv) {
    headlessoptions options;
    std::string error;
    if (!parseheadless(argc, argv, options, error)) {
        std::fprintf(stderr, "flyby-headless: %s (%s)\n", error.c_str(), headlessusage);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", headlessusage, headlesshelp);
        return 0;
    }

    std::string source = options.keys.value_or("");
    if (options.keysfile && !readfile(*options.keysfile, source, error)) {
        return fail(*options.keysfile, error);
    }
    keyscript script;
    if (!parsekeyscript(source, script, error)) {
        std::fprintf(stderr, "flyby-headless: %s\n", error.c_str());
        return 2;
    }

    replaylog log;
    if (options.replay) {
        if (!readfile(*options.replay, source, error)) {
            return fail(*options.replay, error);
        }
        if (!readreplay(source, log, error)) {
            std::fprintf(stderr, "flyby-headless: %s: %s\n", options.replay->c_str(),
                         error.c_str());
            return 2;
        }
        options.clock = log.clock;
        options.args = log.args;
    }

    std::FILE *trace = nullptr;
    if (options.trace) {
        if (!opentrace(*options.trace, trace, error)) {
            return fail(*options.trace, error);
        }
        settrace(trace);
    }

    std::vector<const char *> programargs = {"flyby"};
    for (const std::string &arg : options.args) {
        programargs.push_back(arg.c_str());
    }
    static simstate state;
    const std::time_t now =
        options.clock ? static_cast<std::time_t>(*options.clock) : std::time(nullptr);
    const int programargc = static_cast<int>(programargs.size());
    const screendriver *driver = scripteddriver(script);
    if (options.replay) {
        driver = replaydriver(log, *options.replay, driver, replaypace::asfast);
    }
    if (options.gif) {
        if (!opengif(options.gif->c_str(), options.framems, error)) {
            return fail(*options.gif, error);
        }
        driver = gifdriver(driver, options.framesteps, plannedsteps(script, log));
    }
    if (options.record &&
        !startrecording(options.record->c_str(), now, programargc, programargs.data(), error)) {
        return fail(*options.record, error);
    }
    int status = runflyby(state, programargc, programargs.data(), driver, now);
    if (options.replay && replaydiverged()) {
        status = 2;
    }
    if (options.record && !finishrecording(error)) {
        return fail(*options.record, error);
    }
    if (options.gif && !closegif(error)) {
        return fail(*options.gif, error);
    }

    if (trace) {
        settrace(nullptr);
        if (!closetrace(trace, error)) {
            return fail(*options.trace, error);
        }
    }
    if (options.png && !writeraster(options.png->c_str(), error)) {
        return fail(*options.png, error);
    }
    return status;
}
