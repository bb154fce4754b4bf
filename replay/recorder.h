// Recording a run as it goes: every key code the run reads, with the flight
// steps before it, every line typed, the bytes of every file a load reads
// and every save, into a replay file (replay/replayfile.h).
#pragma once

#include "replay/replayfile.h"

#include <cstdio>
#include <ctime>

// Starts a recording onto out, which stays the caller's: opened, finished
// and put in place with the run's other outputs (files/outfile.h), so that
// a recording follows their rules. Every record is flushed as it is made, so
// a crash keeps them up to the last key; a failed write is left in the
// stream's error state, for the caller's finish to report.
void startrecording(std::FILE *out, std::time_t clock, int argc, const char *const *argv);

// Stops watching the run; the stream stays open.
void stoprecording();

bool recording();

// Writes one record (its time set here, for the records that carry one).
void recordevent(replayevent event);
