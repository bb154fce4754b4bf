// The window program's record, replay and trace files: taken from its
// command line, read or opened around the run.
#pragma once

#include "replay/player.h"
#include "replay/replayfile.h"
#include "sim/state.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct screendriver;

struct runfiles {
    std::optional<std::string> record, replay, trace;
    replaylog log;                 // the replay, read
    std::vector<std::string> args; // the rest of the command line, program name first
};

// Reads the replay that files names, if any, before anything opens: its
// arguments follow the program name in files.args. False with a one-line
// message, and the exit status to end with, when it cannot be used.
bool readrunreplay(runfiles &files, std::string &error, int &status);

// Runs flyby on window (replaying at pace and recording as files say) and
// returns its exit status: 1 when a file cannot be written, 2 when the run
// stopped following the replay. A replay takes its clock from the file, in
// place of now.
int runwithfiles(simstate &s, const runfiles &files, const screendriver *window, std::time_t now,
                 replaypace pace);
