// flyby-headless: the program's own run loop against a scripted keyboard and
// the in-memory raster, for exact replays, pictures and traces.
#include "files/finishstdout.h"
#include "headless/plannedsteps.h"
#include "run/endsignal.h"
#include "run/flyrun.h"
#include "run/gallery.h"
#include "run/inputfile.h"
#include "run/runfiles.h"
#include "script/keyscript.h"
#include "script/options.h"
#include "search/search.h"
#include "sim/flightstep.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int fail(const std::string &file, const std::string &reason) {
    std::fprintf(stderr, "flyby-headless: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
}

// --gallery: the entries listed, name first; with a name, the entry's
// replay file to play. 0 to go on, else the exit status.
int opengallery(headlessoptions &options) {
    gallery g;
    std::string error;
    if (!findgallery(g, error)) {
        std::fprintf(stderr, "flyby-headless: %s\n", error.c_str());
        return 1;
    }
    if (!options.galleryname) {
        std::size_t width = 0;
        for (const galleryentry &e : g.entries) {
            width = e.name.size() > width ? e.name.size() : width;
        }
        for (const galleryentry &e : g.entries) {
            std::printf("%-*s  %s\n", static_cast<int>(width), e.name.c_str(), e.caption.c_str());
        }
        return finishstdout("flyby-headless");
    }
    const galleryentry *entry = galleryentrynamed(g, *options.galleryname);
    if (!entry) {
        std::fprintf(stderr, "flyby-headless: %s\n", noentry(g, *options.galleryname).c_str());
        return 2;
    }
    options.replay = galleryfile(g, *entry);
    return 0;
}

// --search: the job from the options, flown.
int search(const headlessoptions &options) {
    searchjob job;
    std::string error;
    if (!readplanetcounts(options.args, job.planets, error)) {
        std::fprintf(stderr, "flyby-headless: %s (%s)\n", error.c_str(), headlessusage);
        return 2;
    }
    job.from = *options.clocksfrom;
    job.to = *options.clocksto;
    job.shard = options.shard;
    job.shards = options.shards;
    job.top = options.top.value_or(20);
    job.jobs = options.jobs;
    std::string source =
        options.keys.value_or("steps:" + std::to_string(options.steps.value_or(200000)));
    if (options.keysfile && !readkeysfile(*options.keysfile, source, error)) {
        return fail(*options.keysfile, error);
    }
    // The table's commands name the key file rather than copy it.
    job.keys = options.keysfile.value_or(source);
    job.keysfile = options.keysfile.has_value();
    if (!parsekeyscript(source, job.script, error) || !searchablescript(job.script, error)) {
        std::fprintf(stderr, "flyby-headless: %s\n", error.c_str());
        return 2;
    }
    return runsearch(job);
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

    if (options.search) {
        return search(options);
    }
    if (options.gallery) {
        if (const int status = opengallery(options); status != 0 || !options.galleryname) {
            return status;
        }
    }

    runfiles files;
    files.program = "flyby-headless";
    static_cast<runrequest &>(files) = options; // the run's part of the options, as parsed
    files.keysfile = options.keysfile;
    files.goeson = options.keys || options.keysfile;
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
