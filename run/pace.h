// How many key tests the run loop makes between two looks at the window, and
// how long to sleep there when the user has slowed the flight down. Pure
// arithmetic on times in seconds, so it can be checked without a window.
#pragma once

#include <cstddef>

// Steps a second at each notch of the mouse wheel, fastest first; 0 is
// unpaced, as fast as the machine goes. Below the default the notches go by
// about a third, since there the flights get slow enough to steer: the
// median flight lasts a third of a second at 1000, a tenth at 3000.
constexpr long long paces[] = {0, 100000, 10000, 3000, 1000, 300, 100};
constexpr int pacecount = sizeof paces / sizeof paces[0];

// The pace a window starts at: near what a PC of the program's own era
// managed, so that trails grow at a pace a person can follow and steer.
constexpr long long defaultpace = 10000;

// Time between two looks at the window: short enough that a key reaches the
// run loop at once, long enough that the look costs next to nothing.
constexpr double pollinterval = 0.002;

struct pacer {
    long long pace;      // steps a second; 0 unpaced
    long long countdown; // key tests handed out at the latest look
    double lastlook;     // when that was
    double rate;         // unpaced: key tests a second, as measured
    double due;          // paced: when the steps handed out so far are due
};

// A pacer that starts at time now at pace (steps a second, any number: the
// wheel goes on from there to the notches around it; 0 unpaced).
pacer startpace(double now, long long pace = 0);

// At a look at time now: the key tests until the next one, and in sleepuntil
// the time to sleep to first (at most now when there is no need).
long long nextcountdown(pacer &p, double now, double &sleepuntil);

// The user waited for a key or the pace changed: what came before neither
// measures the rate nor is owed as sleep.
void restartpace(pacer &p, double now);

// The wheel's next notch slower (slower true) or faster than the pace;
// false when there is none.
bool changepace(pacer &p, bool slower, double now);

// A pace as --pace and the page's pace parameter take it: max (0, as fast as
// the machine goes) or 1 to 10^9 steps a second, all of text.
bool readpace(const char *text, long long &pace);

// The note a pace change shows ("pace 1000 steps/s"), into text.
void pacenote(const pacer &p, char *text, std::size_t size);
