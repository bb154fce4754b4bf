#include "run/replayend.h"

#include "sim/keytable.h"

bool endsrecordedrun(const replaylog &log) {
    if (log.events.empty()) {
        return false;
    }
    replayevent last{};
    for (const replayevent &e : log.events) {
        last = e; // the events are read in order only
    }
    return last.what == replayevent::kind::close ||
           (last.what == replayevent::kind::key && !lookupkey(last.code));
}
