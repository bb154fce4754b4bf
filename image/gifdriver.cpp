// Frames at fixed step counts, or at the step counts where a recorded
// session's clock passes each frame's time: the inner driver's countdowns
// are handed on in pieces that end at the next frame, and the inner driver is asked only
// when its own countdown has run out, so the run is the one it would be
// without frames.
#include "image/gifdriver.h"

#include "image/gifwriter.h"
#include "image/stepclock.h"
#include "screen/driver.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

using clocktype = std::chrono::steady_clock;

struct framer {
    const screendriver *inner;
    long long framesteps;
    bool bytime;       // frames by clock, not every framesteps
    stepclock clock;   // the recorded session's, when bytime
    long long framems; // a frame's time on that clock
    long long taken;   // frames so far by that clock
    long long totalsteps;
    long long nextframe; // failed key tests at which the next frame is taken
    long long owed;      // tests of the inner driver's countdown not yet handed on
    bool progress;       // stderr is a terminal: a progress line is shown
    clocktype::time_point start, shown;
};

framer fr;

void showprogress(long long steps, bool last) {
    const clocktype::time_point now = clocktype::now();
    if (!fr.progress || (!last && now - fr.shown < std::chrono::milliseconds(250))) {
        return;
    }
    fr.shown = now;
    const double seconds = std::chrono::duration<double>(now - fr.start).count();
    std::fprintf(stderr, "\rgif: %lld steps, %lld frames", steps, gifframes());
    if (!last && fr.totalsteps > 0 && steps > 0 && steps < fr.totalsteps) {
        const double left =
            seconds * static_cast<double>(fr.totalsteps - steps) / static_cast<double>(steps);
        std::fprintf(stderr, ", about %.*f s left ", left < 10 ? 1 : 0, left);
    } else {
        std::fprintf(stderr, ", %.1f s%s", seconds, last ? "            \n" : "");
    }
    std::fflush(stderr);
}

void openframes() {
    fr.start = fr.shown = clocktype::now();
    fr.inner->open();
}

void pollframes() {
    const long long steps = failedtests();
    if (fr.bytime) {
        if (steps >= fr.nextframe) {
            // A stretch of many frames at one step (a key held the clock
            // while nothing flew) is one frame shown the longer.
            const long long due = clockmsat(fr.clock, steps) / fr.framems + 1;
            addgifframes(due - fr.taken);
            fr.taken = due;
            const long long next = clockstepsat(fr.clock, due * fr.framems);
            fr.nextframe = next < 0 ? LLONG_MAX : next;
        }
    } else {
        while (steps >= fr.nextframe) {
            addgifframe();
            fr.nextframe += fr.framesteps;
        }
    }
    showprogress(steps, false);
    if (fr.owed == 0) {
        fr.inner->poll();
        fr.owed = std::max(1LL, pollcountdownleft());
    }
    // This test is the first of the tests handed on.
    const long long hand = std::min({fr.owed, fr.nextframe - steps, pollslice});
    fr.owed -= hand;
    setpollcountdown(hand);
}

void waitframes(bool inlinput) {
    const long long before = pollcountdownleft();
    fr.inner->waitkey(inlinput);
    if (pollcountdownleft() != before) {
        fr.owed = 0; // the inner driver set a countdown of its own: it runs as set
    }
}

void closeframes() {
    addgifframe(true);
    showprogress(failedtests(), true);
    fr.inner->close();
}

void statusframes(const char *text) {
    if (fr.inner->status) {
        fr.inner->status(text);
    }
}

constexpr screendriver frames = {openframes, pollframes, waitframes, closeframes, statusframes};

} // namespace

const screendriver *gifdriver(const screendriver *inner, long long framesteps,
                              long long totalsteps) {
    fr = framer{};
    fr.inner = inner;
    fr.framesteps = framesteps;
    fr.totalsteps = totalsteps;
    fr.progress = isatty(STDERR_FILENO) != 0;
    return &frames;
}

const screendriver *gifclockdriver(const screendriver *inner, stepclock clock, long long framems,
                                   long long totalsteps) {
    gifdriver(inner, 1, totalsteps);
    fr.bytime = true;
    fr.clock = std::move(clock);
    fr.framems = framems;
    return &frames;
}
