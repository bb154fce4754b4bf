// The planned steps of a render: every stretch counted, and a total past
// what a long long holds saturated rather than wrapped.
#include "headless/plannedsteps.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

long long planned(const std::string &keys, const std::string &replay) {
    keyscript script;
    std::string error;
    EXPECT_TRUE(parsekeyscript(keys, script, error)) << error;
    replaylog log;
    EXPECT_TRUE(replay.empty() || readreplay("flyby-replay 1\nclock 1\n" + replay, log, error))
        << error;
    return plannedsteps(script, log);
}

} // namespace

TEST(PlannedSteps, EveryStretchAddsUpAndAnOverflowSaturates) {
    constexpr long long most = std::numeric_limits<long long>::max();
    const std::string top = std::to_string(1LL << 62);
    const struct {
        std::string keys, replay;
        long long steps;
    } cases[] = {
        {"", "", 0},
        {"steps:10 key:54 text:ab steps:5", "", 15},
        {"steps:3", "key 4 54 0\nclose 2 0\n", 9},
        {"steps:" + top + " steps:" + top, "", most},
        {"steps:" + top, "key " + top + " 54 0\n", most},
        {"steps:" + top + " steps:" + top + " steps:" + top, "key 1 54 0\n", most},
        {"steps:" + std::to_string((1LL << 62) - 1) + " steps:" + top, "key 1 54 0\n", most},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(planned(c.keys, c.replay), c.steps) << c.keys << " | " << c.replay;
    }
}
