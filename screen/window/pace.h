// How many key tests the run loop makes between two looks at the window, and
// how long to sleep there when the user has slowed the flight down. Pure
// arithmetic on times in seconds, so it can be checked without a window.
#pragma once

// Steps a second at each pace; 0 is the default, as fast as the machine goes.
constexpr long long paces[] = {0, 100000, 10000, 1000, 100};
constexpr int pacecount = sizeof paces / sizeof paces[0];

// Time between two looks at the window: short enough that a key reaches the
// run loop at once, long enough that the look costs next to nothing.
constexpr double pollinterval = 0.002;

struct pacer {
    int level;           // index into paces
    long long countdown; // key tests handed out at the latest look
    double lastlook;     // when that was
    double rate;         // unpaced: key tests a second, as measured
    double due;          // paced: when the steps handed out so far are due
};

// A pacer that starts unpaced at time now.
pacer startpace(double now);

// At a look at time now: the key tests until the next one, and in sleepuntil
// the time to sleep to first (at most now when there is no need).
long long nextcountdown(pacer &p, double now, double &sleepuntil);

// The user waited for a key or the pace changed: what came before neither
// measures the rate nor is owed as sleep.
void restartpace(pacer &p, double now);

// One pace slower (slower true) or faster; false when there is none.
bool changepace(pacer &p, bool slower, double now);
