// flyby-headless: the program's own run loop against a scripted keyboard and
// the in-memory raster, for exact replays, pictures and traces.
#include "files/finishstdout.h"
#include "files/outfile.h"
#include "headless/keyscript.h"
#include "headless/options.h"
#include "image/gifdriver.h"
#include "image/gifwriter.h"
#include "image/pngfile.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "run/endsignal.h"
#include "run/inputfile.h"
#include "run/plannedsteps.h"
#include "screen/driver.h"
#include "sim/runloop.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

int fail(const std::string &file, const std::string &reason) {
    std::fprintf(stderr, "flyby-headless: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
}

int fail(const std::string &file, int error) {
    return fail(file, std::strerror(error));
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
        return finishstdout("flyby-headless");
    }
    if (options.version) {
        std::printf("flyby-headless %s\n", FLYBY_VERSION);
        return 0;
    }

    std::string source = options.keys.value_or("");
    if (options.keysfile && !readkeysfile(*options.keysfile, source, error)) {
        return fail(*options.keysfile, error);
    }
    keyscript script;
    if (!parsekeyscript(source, script, error)) {
        std::fprintf(stderr, "flyby-headless: %s\n", error.c_str());
        return 2;
    }
    std::string().swap(source); // the script holds it, a few bytes a token

    replaylog log;
    if (options.replay) {
        if (!readkeysfile(*options.replay, source, error)) {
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

    // The outputs are opened before the run, so that a name that cannot be
    // written fails at once rather than after a long flight. Until they are
    // put in place, every return leaves the files at their names as they were.
    outfile trace, png, gifout;
    if (options.trace) {
        if (const int failure = openout(trace, *options.trace)) {
            return fail(*options.trace, failure);
        }
        static char buffer[1 << 16];
        std::setvbuf(trace.file, buffer, _IOFBF, sizeof buffer);
        settrace(trace.file);
    }
    if (options.png) {
        if (const int failure = openout(png, *options.png)) {
            return fail(*options.png, failure);
        }
    }
    if (options.gif) {
        if (const int failure = openout(gifout, *options.gif)) {
            return fail(*options.gif, failure);
        }
    }

    std::vector<const char *> programargs = {"flyby"};
    for (const std::string &arg : options.args) {
        programargs.push_back(arg.c_str());
    }
    static simstate state;
    catchendsignals(); // the run ends as if the script ran out: the PNG and trace are written
    const std::time_t now =
        options.clock ? static_cast<std::time_t>(*options.clock) : std::time(nullptr);
    const int programargc = static_cast<int>(programargs.size());
    const screendriver *driver = scripteddriver(script);
    if (options.replay) {
        driver = replaydriver(log, *options.replay, driver, replaypace::asfast, "flyby-headless");
    }
    if (options.gif) {
        if (!opengif(gifout.file, options.framems, error)) {
            return fail(*options.gif, error);
        }
        driver = gifdriver(driver, options.framesteps, plannedsteps(script, log));
    }
    if (options.record &&
        !startrecording(options.record->c_str(), now, programargc, programargs.data(), error)) {
        return fail(*options.record, error);
    }
    int status = runflyby(state, programargc, programargs.data(), driver, now);
    settrace(nullptr);
    if (options.replay && replaydiverged()) {
        status = 2;
    }
    if (options.record && !finishrecording(error)) {
        return fail(*options.record, error);
    }
    // A failed write is told by its errno (finishout), not by the encoder.
    if (options.gif && !closegif(error) && gifout.error == 0) {
        return fail(*options.gif, error);
    }
    if (options.png && !writeraster(png.file, error) && png.error == 0) {
        return fail(*options.png, error);
    }
    // All are finished before any is put in place: a failure leaves all the
    // old files.
    for (outfile *out : {&trace, &png, &gifout}) {
        if (out->file) {
            if (const int failure = finishout(*out)) {
                return fail(out->name, failure);
            }
        }
    }
    for (outfile *out : {&trace, &png, &gifout}) {
        if (const int failure = placeout(*out)) {
            return fail(out->name, failure);
        }
    }
    return status;
}
