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
    std::optional<std::string> keysfile; // the key script's file: an input no output may meet
    bool goeson = false;    // something goes on after an unpaced replay (a key script): it
                            // plays up to the end of the recorded run, not the end itself, as
                            // a paced one always does
    bool replaycut = false; // it ends before the recorded run did: cut by a kill or a crash
    int cutafter = 0;       // the line of its last whole record, 0 for none
    outfile traceout, recordout, pngout, gifout;
};

// A usage error among the names: an input (the replay, the key file)
// named as an output too (the output would replace it), or two outputs
// that meet (each replaces its file whole at the end: only one would be
// left). Every name is followed as the kernel will follow it, so no
// spelling of one file passes: links, dangling ones included, chains of
// them, relative ones, /proc/self/fd/N, hard links. False with a one-line
// message; nothing has been written.
bool checkrunnames(const runfiles &files, std::string &error);

// Before the run (and before any window opens): reads the replay, whose
// clock and arguments then replace files.clock and what follows the program
// name in files.args, and opens every output. 0, or the exit status to end
// with after a one-line message on standard error: 1 for a file that
// cannot be read or written (a FIFO, a device, a directory or a file over
// 64 MiB as the replay; a directory or a file the user could not write, a
// directory where no file can be made, a FIFO no process reads, a file
// already at the recording's name as an output), 2 for a replay this
// version cannot play or outputs that turn out to meet once opened. A
// recording cut short (by a kill or a crash) plays to its last whole
// record, and a line says so.
int openrunfiles(runfiles &files);

// Runs flyby on live, behind the replay (played at pace) when there is one,
// recording, tracing and drawing as files say; then finishes every output
// and puts them in place. The exit status: the run's, 2 when the run
// stopped following the replay, 1 when an output cannot be written (every
// output is then dropped, and the old files stay; the recording, written at
// its own name as it goes, is kept).
int runwithfiles(simstate &s, runfiles &files, const screendriver *live, replaypace pace);
