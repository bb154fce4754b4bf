// The files of a run, for flyby and flyby-headless alike: the replay it
// plays and its outputs (trace, recording, PNG, GIF), all under one policy.
// Inputs are regular files read whole before the run, never waited on; each
// output is opened before the run, so that a name that cannot be written
// fails at once, and every output is finished before any is put in place,
// so that a failure leaves every old file as it was.
#pragma once

#include "files/outfile.h"
#include "replay/player.h"
#include "replay/replayfile.h"
#include "script/runrequest.h"
#include "sim/state.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct screendriver;

// The names as the command line gives them, and what the run keeps of them.
struct runfiles : runrequest {
    const char *program = "flyby"; // what the messages start with
    std::vector<std::string> args; // the run's command line, program name first
    std::time_t clock = 0;         // seeds the random source
    long long plannedsteps = 0;    // steps the run will take, for the GIF's progress; 0 unknown
    replaylog log;                 // the replay, read
    outfile traceout, recordout, pngout, gifout;
};

// A usage error among the names: the replay named as an output too (the
// output would replace it), or two outputs on one file (each replaces its
// file whole at the end: only one would be left). False with a one-line
// message, under any spelling of the file.
bool checkrunnames(const runfiles &files, std::string &error);

// Before the run (and before any window opens): reads the replay, whose
// clock and arguments then replace files.clock and what follows the program
// name in files.args, and opens every output. 0, or the exit status to end
// with after a one-line message on standard error: 1 for a file that
// cannot be read or written (a FIFO, a device, a directory or a file over
// 64 MiB as the replay; a directory or a file the user could not write as
// an output), 2 for a replay this version cannot play.
int openrunfiles(runfiles &files);

// Runs flyby on live, behind the replay (played at pace) when there is one,
// recording, tracing and drawing as files say; then finishes every output
// and puts them in place. The exit status: the run's, 2 when the run
// stopped following the replay, 1 when an output cannot be written (every
// output is then dropped, and the old files stay).
int runwithfiles(simstate &s, runfiles &files, const screendriver *live, replaypace pace);
