// A recorded session's clock told from the flight's step count, for a GIF
// framed every so many milliseconds of what the user watched.
#pragma once

#include <vector>

// After steps flight steps the session's clock stood at first (the key read
// then) and went on to last before the next step (keys read without a step
// between them, a line typed at a prompt).
struct clockmark {
    long long steps, first, last;
};

// Marks in order, steps rising, first with steps 0 and ms 0; between two
// marks the clock runs evenly over the steps.
using stepclock = std::vector<clockmark>;

// The latest ms whose frame is due by steps: past the last mark the clock
// stands at its last.
long long clockmsat(const stepclock &clock, long long steps);

// The fewest steps by which ms is due (clockmsat(steps) >= ms); a time in a
// mark's own stretch is due one step on, when the keys it read are shown. -1
// when it never is.
long long clockstepsat(const stepclock &clock, long long ms);
