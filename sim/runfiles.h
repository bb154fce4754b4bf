// The window program's record, replay and trace files: taken from its
// command line, read or opened around the run.
#pragma once

#include "screen/replayfile.h"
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

// Takes --record FILE, --replay FILE and --trace FILE out of argv and reads
// the replay, before anything opens. False with a one-line message, and the
// exit status to end with, when they cannot be used.
bool takerunfiles(int argc, const char *const *argv, runfiles &files, std::string &error,
                  int &status);

// Runs flyby on window (replaying and recording as files say) and returns
// its exit status: 1 when a file cannot be written, 2 when the run stopped
// following the replay.
int runwithfiles(simstate &s, const runfiles &files, const screendriver *window, std::time_t now);
