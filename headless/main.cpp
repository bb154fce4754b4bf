// flyby-headless: the program's own run loop against a scripted keyboard and
// the in-memory raster, for exact replays, pictures and traces.
#include "files/finishstdout.h"
#include "headless/keyscript.h"
#include "headless/options.h"
#include "run/endsignal.h"
#include "run/flyrun.h"
#include "run/inputfile.h"
#include "run/plannedsteps.h"
#include "run/runfiles.h"
#include "sim/flightstep.h"

#include <cstdio>
#include <string>

namespace {

int fail(const std::string &file, const std::string &reason) {
    std::fprintf(stderr, "flyby-headless: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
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
        std::printf("flyby-headless %s\nflight step: %s (this build and processor: %s)\n",
                    FLYBY_VERSION, steppathname(), steppathnames().c_str());
        return finishstdout("flyby-headless");
    }

    runfiles files;
    files.program = "flyby-headless";
    files.replay = options.replay;
    files.record = options.record;
    files.trace = options.trace;
    files.png = options.png;
    files.gif = options.gif;
    files.framesteps = options.framesteps;
    files.framems = options.framems;
    files.bytime = options.bytime;
    if (!checkrunnames(files, error)) {
        std::fprintf(stderr, "flyby-headless: %s (%s)\n", error.c_str(), headlessusage);
        return 2;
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

    // The replay (which brings its clock and arguments) is read and every
    // output opened before the run.
    files.args = programline(options.args);
    files.clock = runclock(options.clock);
    if (const int status = openrunfiles(files)) {
        return status;
    }
    files.plannedsteps = plannedsteps(script, files.log);
    static simstate state;
    catchendsignals(); // the run ends as if the script ran out: the outputs are written
    return runwithfiles(state, files, scripteddriver(script), replaypace::asfast);
}
