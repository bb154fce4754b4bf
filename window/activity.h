// What the window has done since it opened: for the benchmarks only, which
// set the frame rate against the flight's.
#pragma once

struct windowcounts {
    long long frames;  // times the window was brought up to date
    long long updates; // of those, the ones that sent changed pixels
    long long looks;   // times the driver looked at the window's events
};

const windowcounts &windowactivity();
