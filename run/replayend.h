// Whether a replay's last event ended the recorded run, for the programs
// that fly on from a replay's last picture (the window, the page).
#pragma once

#include "replay/replayfile.h"

// The log's last event ended the recorded run (a key without a command, a
// close): there the replay plays up to it and the run goes on live.
bool endsrecordedrun(const replaylog &log);
