// The display's own state, private to screen/: the raster, the outline
// colour, the text cursor and the run's end. One instance, like the hardware
// it stands for.
#pragma once

#include "screen/driver.h"

#include <cstdio>

struct displaystate {
    rasterpixels pixel;
    int colour;              // outline colour, as passed
    int textcolumn, textrow; // console text cursor
    bool quitting;           // the user closed the program: every read says so
    const screendriver *driver;
    std::FILE *trace; // when set, every display call is written to it
};

extern displaystate display;

// Closes the run (closerun) once one of the signals that end it came: called
// on every poll and key wait.
void closeonsignal();
