// How many flight steps a run's key script and replay ask for, for the
// estimate of a render's time left.
#pragma once

#include "replay/replayfile.h"
#include "script/keyscript.h"

// Every steps token of script and every stretch of log, added up; a total
// beyond what a long long holds is that most (no run flies that far).
long long plannedsteps(const keyscript &script, const replaylog &log);
