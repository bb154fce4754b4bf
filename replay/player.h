// The replay driver: plays a recorded run's keys at the recorded flight
// steps and serves its files instead of the disk, then hands the run to a
// live driver (a window's keyboard, or an empty key script that ends it).
#pragma once

#include "replay/replayfile.h"

#include <cstddef>
#include <string>

struct screendriver;

enum class replaypace {
    asfast,   // no pace at all: the live driver is not asked while the replay plays
    recorded, // the steps between two keys take as long as they did
    live,     // as fast as the live driver hands out key tests
};

// The driver for a replay of log (which must outlive the run), read from
// the file called name, going on with live once the replay has played. Its
// messages start with program.
const screendriver *replaydriver(const replaylog &log, const std::string &name,
                                 const screendriver *live, replaypace pace,
                                 const char *program = "flyby");

// True when the run stopped following the replay (a file not made by a
// recording can ask for keys or files where the run has none); the message,
// saying what the run did where the replay does what, has been written to
// stderr and the run was ended (a load or save there fails with runstopped).
bool replaydiverged();

// The log's last event ended the recorded run (a key without a command, a
// close): the replay plays up to it, not it, and the run goes on live.
void holdreplayend();

// The log stops before the recorded run ended (a recording cut by a kill):
// the note that the keyboard is live says so.
void replaycutshort();

// The user changed the pace during a replay at the recorded pace: from now
// on it plays at the live driver's.
void followlivepace();

// While the replay plays at the recorded pace: the pace the stretch up to
// its next key was recorded at, in steps a second (0: no time passed, so
// as fast as the machine goes). False at any other pace, and once played.
bool replayrate(double &stepsasecond);

// While the replay plays: its keys played so far and in all. False once
// it has played.
bool replayprogress(std::size_t &played, std::size_t &total);
