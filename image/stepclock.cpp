// Linear time between the marks of a recorded session, exact in integers.
#include "image/stepclock.h"

#include <algorithm>

namespace {

__extension__ typedef unsigned __int128 wide;

// a * b / c, rounded down or up; a * b may pass 64 bits, the result never
// passes a or b (a <= c or b <= c).
long long muldiv(long long a, long long b, long long c, bool up) {
    const wide product = static_cast<wide>(a) * static_cast<wide>(b);
    const wide whole = product / static_cast<wide>(c);
    const bool rest = product % static_cast<wide>(c) != 0;
    return static_cast<long long>(whole) + (up && rest ? 1 : 0);
}

} // namespace

long long clockmsat(const stepclock &clock, long long steps) {
    const auto at = std::lower_bound(clock.begin(), clock.end(), steps,
                                     [](const clockmark &m, long long s) { return m.steps < s; });
    if (at == clock.end()) {
        return clock.empty() ? 0 : clock.back().last;
    }
    if (at->steps == steps || at == clock.begin()) {
        return at->first;
    }
    const clockmark &from = *(at - 1);
    return from.last +
           muldiv(steps - from.steps, at->first - from.last, at->steps - from.steps, false);
}

long long clockstepsat(const stepclock &clock, long long ms) {
    const auto at = std::lower_bound(clock.begin(), clock.end(), ms,
                                     [](const clockmark &m, long long t) { return m.last < t; });
    if (at == clock.end()) {
        return -1;
    }
    if (ms > at->first) {
        return at->steps + 1;
    }
    if (at == clock.begin()) {
        return at->steps;
    }
    const clockmark &from = *(at - 1);
    return from.steps + muldiv(ms - from.last, at->steps - from.steps, at->first - from.last, true);
}
