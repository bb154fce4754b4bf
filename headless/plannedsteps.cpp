// The steps a render is planned to fly, added without overflow: each token
// and record may ask for up to 2^62, so a few of them pass 2^63.
#include "headless/plannedsteps.h"

#include <limits>

namespace {

constexpr long long most = std::numeric_limits<long long>::max();

void add(long long &total, long long steps) {
    total = steps > most - total ? most : total + steps;
}

} // namespace

long long plannedsteps(const keyscript &script, const replaylog &log) {
    long long total = 0;
    for (const scriptstep &step : script) {
        add(total, step.what == scriptstep::kind::steps ? step.count : 0);
    }
    for (const replayevent &e : log.events) {
        add(total, e.steps);
    }
    return total;
}
