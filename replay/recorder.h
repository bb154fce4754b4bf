// Recording a run as it goes: every key code the run reads, with the flight
// steps before it, every line typed, the bytes of every file a load reads
// and every save, into a replay file (replay/replayfile.h).
#pragma once

#include "replay/replayfile.h"

#include <ctime>
#include <string>

// Starts a recording into path: the records go to a temporary file beside
// it, flushed at every record, so a crash keeps them up to the last key.
// False with the reason when the temporary file cannot be created.
bool startrecording(const char *path, std::time_t clock, int argc, const char *const *argv,
                    std::string &error);

// Ends the recording: the temporary file is synced and renamed to the path
// it was started with. False with the reason when a write failed on the
// way or here; the temporary file is then removed.
bool finishrecording(std::string &error);

bool recording();

// Writes one record (its time set here, for the records that carry one).
void recordevent(replayevent event);
