// SIGTERM, SIGHUP and SIGINT end the run as a key without a command does,
// through the run's own end: a save under way finishes (or removes its
// temporary file) first, the screen is closed and the exit status is the
// run's. The handler only notes the signal; the key reads see it.
#pragma once

// Installs the handlers (with SA_RESTART, so a save's write goes on). The
// programs call it once, before the driver opens: a window library that
// installs handlers of its own only where none are set then leaves these.
void catchendsignals();

// True once one of the signals came.
bool endsignalled();

// Closes the run (closerun) when one of the signals came. The screen layer
// calls it on every poll and key wait; a driver that waits for a key itself
// must return from the wait once endsignalled() says so.
void closeonsignal();
