// The simulation state: everything a run knows, in one plain record owned by
// the entry point and handed to every procedure.
#pragma once

#include <cstdint>

constexpr int planetcapacity = 20;

// Three parallel arrays and a count; entries 0 .. planetcount-1 are live.
struct planettable {
    std::int16_t planetx[planetcapacity];
    std::int16_t planety[planetcapacity];
    std::int16_t planetgm[planetcapacity];
    std::int16_t planetcount; // 0 or negative: no planets
};

constexpr int fnamesize = 160;

// Room for the save suffix: up to 7 capital letters and a terminator, more
// names than any run can use.
constexpr int savetempsize = 8;

struct simstate {
    planettable planets;
    std::int16_t startx, starty; // launch point of the current flight
    double x, y;                 // probe position, screen axes (y grows downward)
    double vx, vy;               // velocity, pixels per unit of time
    double ax, ay;               // acceleration found by the latest step
    double dt;                   // time step, 0.25 from every launch on
    char savetemp[savetempsize]; // suffix of the next scenario file name, "A"
                                 // at start; empty once every name is used
    char fname[fnamesize];       // file-name buffer
    std::uint32_t randstate;     // the run's one random source
};
