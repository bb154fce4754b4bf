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
    // The newest trail pixel, for a driver's probe marker: the latest
    // putpixel, except one on the centre of the circle drawn just before it,
    // which is a planet's.
    int plotx, ploty;        // the latest putpixel
    long long plots;         // putpixel calls since the screen was cleared
    int circlex, circley;    // the centre of the latest circle
    long long plotsatcircle; // plots when it was drawn
    int trailx, traily;      // the latest trail pixel before that circle
    bool trailbefore;        // there was one
    const fileserver *files;
    const screenwatcher *watcher;
    // Set from a signal handler (askclose): only a sig_atomic_t may be.
    volatile std::sig_atomic_t closeasked;
};

extern displaystate display;

// Closes the run (closerun) once a close was asked for from outside
// (askclose): called on every poll and key wait.
void closeonsignal();
