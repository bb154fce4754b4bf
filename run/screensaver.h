// flyby --screensaver: the window program hands the command line over to
// the screensaver, a program of its own (XScreenSaver runs it by itself).
#pragma once

// True when the command line asks for the screensaver (before any "--").
bool screensaverasked(int argc, char **argv);

// Runs the screensaver in place of this program with the rest of the
// command line; returns only when it cannot, with the exit status after
// one line on standard error.
int runscreensaver(int argc, char **argv);
