// The replay's records as marks of a step clock.
#include "run/sessionclock.h"

#include <algorithm>
#include <climits>

stepclock sessionclock(const replaylog &log) {
    using kind = replayevent::kind;
    stepclock clock{{0, 0, 0}};
    long long steps = 0;
    for (const replayevent &e : log.events) {
        if (e.what != kind::key && e.what != kind::line && e.what != kind::close) {
            continue;
        }
        // No run flies past a long long's steps; the sum stops there.
        steps = e.steps > LLONG_MAX - steps ? LLONG_MAX : steps + e.steps;
        // The reader keeps the times from going back; the clock never does.
        const long long ms = std::max(e.ms, clock.back().last);
        if (steps == clock.back().steps) {
            clock.back().last = ms;
        } else {
            clock.push_back({steps, ms, ms});
        }
    }
    return clock;
}
