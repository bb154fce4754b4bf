// The display's own state, private to screen/: the raster, the outline
// colour, the text cursor and the run's end. One instance, like the hardware
// it stands for.
#pragma once

#include "screen/driver.h"

#include <csignal>
#include <cstdio>

struct screenwatcher;

struct displaystate {
    rasterpixels pixel;
    int colour;              // outline colour, as passed
    int textcolumn, textrow; // console text cursor
    bool quitting;           // the user closed the program: every read says so
    const screendriver *driver;
    std::FILE *trace; // when set, every display call is written to it
    // The count of key tests that found no key (flight steps), kept off the
    // key test itself: it follows from the countdowns handed out.
    long long spent;      // tests counted down by countdowns since replaced
    long long lastset;    // the countdown as it was last set
    long long truepolls;  // driver asks that found a key or the close
    bool inpoll;          // a driver ask is under way: its test is not yet decided
    long long stepsatkey; // failed tests at the latest key read
    // The probe, for a driver's marker: where the run says it is, once the
    // flight has stepped since the screen was last cleared.
    bool (*probe)(int &x, int &y);
    long long stepsatclear; // failedtests() at the latest clear
    const fileserver *files;
    const screenwatcher *watcher;
    // Set from a signal handler (askclose): only a sig_atomic_t may be.
    volatile std::sig_atomic_t closeasked;
};

extern displaystate display;

// Closes the run (closerun) once a close was asked for from outside
// (askclose): called on every poll and key wait.
void closeonsignal();
