// A recorded session's clock against its steps: the marks a replay makes,
// and the two ways of reading them agreeing to the step and the millisecond.
#include "image/stepclock.h"
#include "run/sessionclock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

replaylog logof(const std::string &records) {
    replaylog log;
    std::string error;
    EXPECT_TRUE(readreplay("flyby-replay 1\nclock 5\narg 5\n" + records, log, error)) << error;
    return log;
}

bool operator==(const clockmark &a, const clockmark &b) {
    return a.steps == b.steps && a.first == b.first && a.last == b.last;
}

} // namespace

TEST(StepClock, ARecordAtTheStepsOfTheOneBeforeStretchesItsMark) {
    // A key with no steps before it, a line typed at the prompt: one mark.
    const stepclock clock =
        sessionclock(logof("key 0 54 300\nkey 10 108 400\nline 900 a\\x0d\nnofile 2\nkey 0 56 950\n"
                           "save orbisavA 0\nkey 5 115 1000\nclose 0 1200\n"));
    const stepclock want = {{0, 0, 300}, {10, 400, 950}, {15, 1000, 1200}};
    ASSERT_EQ(clock.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_TRUE(clock[i] == want[i]) << i;
    }
}

TEST(StepClock, StepsAtAGivenTimeAreTheFewestTheClockReadsItBy) {
    // Stretches faster and slower than a step a millisecond, one with no
    // time at all, marks held for a while, and a stretch past 64 bits of
    // steps times milliseconds.
    const stepclock clocks[] = {
        {{0, 0, 0}, {7, 1000, 1000}, {5007, 1003, 1500}, {5008, 1500, 1510}, {5100, 1600, 1600}},
        {{0, 0, 250}, {3, 251, 251}, {1LL << 50, 300, 700}},
        {{0, 0, 0}, {1LL << 61, 1LL << 40, 1LL << 40}},
    };
    for (const stepclock &clock : clocks) {
        const long long end = clock.back().last;
        const long long span = end < 4000 ? 1 : end / 3000;
        for (long long ms = 0; ms <= end + 1; ms += span) {
            const long long steps = clockstepsat(clock, ms);
            if (ms > end) {
                EXPECT_EQ(steps, -1) << ms;
                continue;
            }
            EXPECT_GE(clockmsat(clock, steps), ms) << ms;
            if (steps > 0) {
                EXPECT_LT(clockmsat(clock, steps - 1), ms) << ms;
            }
        }
        for (long long i = 0; i + 1 < static_cast<long long>(clock.size()); ++i) {
            const clockmark &m = clock[static_cast<std::size_t>(i)];
            EXPECT_EQ(clockmsat(clock, m.steps), m.first);
            EXPECT_GE(clockmsat(clock, m.steps + 1), m.last);
        }
        EXPECT_EQ(clockmsat(clock, clock.back().steps + 9), end) << "past the last mark";
    }
}
