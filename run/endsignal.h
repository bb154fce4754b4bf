// The signals that end a run the way a key without a command does.
#pragma once

// SIGTERM, SIGHUP and SIGINT end the run as a key without a command does,
// through the run's own end: a save under way finishes (or removes its
// temporary file) first, the screen is closed and the exit status is the
// run's. The handlers only ask the screen core to close the run (askclose),
// which it does at the next poll or key wait. The programs install them
// once, before the driver opens: a window library that installs handlers of
// its own only where none are set then leaves these. SA_RESTART: a save's
// write goes on.
void catchendsignals();

// True once one of those signals came.
bool endsignalled();
