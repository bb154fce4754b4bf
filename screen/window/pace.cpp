#include "screen/window/pace.h"

#include <algorithm>
#include <cmath>

namespace {

// A stall longer than this (a slow frame, the desktop busy) is not made up
// with a burst of steps afterwards.
constexpr double maxbehind = 0.05;

// The countdown grows at most this much from one look to the next, so one
// fast interval cannot make the next look late.
constexpr double maxgrowth = 4;

} // namespace

pacer startpace(double now) {
    return {0, 1, now, 0, now};
}

long long nextcountdown(pacer &p, double now, double &sleepuntil) {
    sleepuntil = now;
    const long long pace = paces[p.level];
    if (pace > 0) {
        p.due += static_cast<double>(p.countdown) / static_cast<double>(pace);
        if (p.due < now - maxbehind) {
            p.due = now;
        }
        sleepuntil = p.due;
        p.countdown = std::max(1LL, std::llround(static_cast<double>(pace) * pollinterval));
    } else {
        const double elapsed = now - p.lastlook;
        if (elapsed > 0) {
            const double measured = static_cast<double>(p.countdown) / elapsed;
            p.rate = p.rate > 0 ? (p.rate + measured) / 2 : measured;
        }
        const double wanted =
            p.rate > 0 ? p.rate * pollinterval : 2.0 * static_cast<double>(p.countdown);
        const double limit = maxgrowth * static_cast<double>(p.countdown);
        p.countdown = std::max(1LL, std::llround(std::min(wanted, limit)));
    }
    p.lastlook = now;
    return p.countdown;
}

void restartpace(pacer &p, double now) {
    p.lastlook = now;
    p.due = now;
}

bool changepace(pacer &p, bool slower, double now) {
    const int level = p.level + (slower ? 1 : -1);
    if (level < 0 || level >= pacecount) {
        return false;
    }
    p.level = level;
    p.countdown = 1;
    p.rate = 0;
    restartpace(p, now);
    return true;
}
