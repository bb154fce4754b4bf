// Whole runs flown from fuzzed replay files: what the reader accepts is
// played through the program's own run loop, as flyby-headless --replay
// plays it, with every stretch between keys cut short. Every run must end
// with status 0 and write nothing but the saves of a run gone on live: a
// replay serves its loads and saves itself, but a key after its last record
// (a recording cut short) saves as the live run does.
//
// Input: a replay file.
#include "fuzzscratch.h"
#include "replay/player.h"
#include "replay/replayfile.h"
#include "scenario/scenario.h"
#include "screen/driver.h"
#include "script/keyscript.h"
#include "sim/runloop.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

// A save syncs its file and the directory: nothing here is about the disk,
// and the syncs would make the runs far slower.
extern "C" int fsync(int) {
    return 0;
}

namespace {

// Steps per stretch at most, so that every run is short.
constexpr long long stepcap = 256;

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// Empties the scratch directory, which must hold no more than saved
// scenario files: no temporary file, nothing else.
void clear() {
    DIR *dir = opendir(".");
    check(dir != nullptr);
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            check(name.starts_with("orbisav"));
            check(unlink(name.c_str()) == 0);
        }
    }
    closedir(dir);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    check(enterscratch("flyby-replayruns-fuzz", clear));
    static std::FILE *trace = std::fopen("/dev/null", "w");
    settrace(trace); // the trace's formatting runs too
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    replaylog read;
    std::string error;
    if (!readreplay(text, read, error)) {
        return 0;
    }
    static replaylog log;
    log = {read.clock, read.args, {}};
    for (replayevent e : read.events) {
        e.steps = e.steps > stepcap ? stepcap : e.steps;
        log.events.add(e);
    }
    std::vector<const char *> argv = {"flyby"};
    for (const std::string &arg : log.args) {
        argv.push_back(arg.c_str());
    }
    static const keyscript none;
    const screendriver *driver =
        replaydriver(log, "fuzz.replay", scripteddriver(none), replaypace::asfast);
    static simstate s;
    installscenariokeys();
    const int status = runflyby(s, static_cast<int>(argv.size()), argv.data(), driver,
                                static_cast<std::time_t>(log.clock));
    check(status == 0);
    check(s.planets.planetcount <= planetcapacity);
    check(std::memchr(s.fname, 0, sizeof s.fname) != nullptr);
    clear();
    return 0;
}
