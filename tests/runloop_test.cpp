#include "runscript.h"
#include "sim/random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Launch points the random source gives for the n-th launch (from 1) of a run
// with no planets.
std::pair<int, int> launchpoint(std::time_t clock, int n) {
    simstate s{};
    seedrandom(s, clock);
    int x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        x = randbelow(s, 640) + 1;
        y = randbelow(s, 480) + 1;
        randbelow(s, 15);
    }
    return {x, y};
}

} // namespace

TEST(RunLoop, KicksAddUpAndStopClearsTheVelocity) {
    // An empty field: nothing pulls, nothing escapes.
    scriptedrun kicked = runscript("key:54 key:54 key:54", {"-1"});
    EXPECT_EQ(kicked.state.vx, 3.0);
    EXPECT_EQ(kicked.state.vy, 0.0);
    EXPECT_EQ(kicked.state.x, kicked.state.startx);

    scriptedrun moved = runscript("key:54 key:54 key:54 key:50 steps:4", {"-1"});
    EXPECT_EQ(moved.state.x, moved.state.startx + 3.0);
    EXPECT_EQ(moved.state.y, moved.state.starty + 1.0);

    scriptedrun stopped = runscript("key:57 key:57 steps:4 key:53 steps:4", {"-1"});
    EXPECT_EQ(stopped.state.vx, 0.0);
    EXPECT_EQ(stopped.state.vy, 0.0);
    EXPECT_EQ(stopped.state.x, stopped.state.startx + 2.0);
    EXPECT_EQ(stopped.state.y, stopped.state.starty - 2.0);
}

TEST(RunLoop, EveryKeypadDirection) {
    struct {
        int key;
        double vx, vy;
    } const cases[] = {{'4', -1, 0}, {'6', 1, 0},  {'8', 0, -1}, {'2', 0, 1}, {'7', -1, -1},
                       {'9', 1, -1}, {'1', -1, 1}, {'3', 1, 1},  {'5', 0, 0}, {'\r', 0, 0}};
    for (const auto &c : cases) {
        scriptedrun run = runscript("key:" + std::to_string(c.key), {"-1"});
        EXPECT_EQ(run.state.vx, c.vx) << c.key;
        EXPECT_EQ(run.state.vy, c.vy) << c.key;
    }
}

TEST(RunLoop, SpaceRelaunchesFromANewPointAndKeepsTheTrail) {
    scriptedrun run = runscript("key:54 steps:3 key:32", {"-1"}, 4321);
    const auto [x, y] = launchpoint(4321, 2);
    EXPECT_EQ(run.state.startx, x);
    EXPECT_EQ(run.state.starty, y);
    EXPECT_EQ(run.state.x, x);
    EXPECT_EQ(run.state.vx, 0.0);
    EXPECT_EQ(run.trace.find("cleardevice"), std::string::npos);
}

TEST(RunLoop, EnterChangesNothingInTheFlight) {
    const scriptedrun straight = runscript("steps:300", {"8"}, 2024);
    const scriptedrun entered = runscript("steps:100 key:13 steps:200", {"8"}, 2024);
    EXPECT_EQ(entered.state.x, straight.state.x);
    EXPECT_EQ(entered.state.y, straight.state.y);
    EXPECT_EQ(entered.state.vx, straight.state.vx);
    EXPECT_EQ(entered.state.vy, straight.state.vy);
    EXPECT_EQ(entered.state.randstate, straight.state.randstate);
}

TEST(RunLoop, StartUpDrawsThePlanetsTwiceThenFlies) {
    const scriptedrun run = runscript("steps:1 key:113", {"2"}, 77);
    const std::vector<std::string> lines = tracelines(run.trace);
    const planettable &p = run.state.planets;
    ASSERT_EQ(p.planetcount, 2);
    std::vector<std::string> expected = {"initgraph 9 2"};
    auto planets = [&] {
        for (int i = 0; i < 2; ++i) {
            expected.push_back("setcolor 10");
            expected.push_back("circle " + std::to_string(p.planetx[i]) + " " +
                               std::to_string(p.planety[i]) + " " +
                               std::to_string(p.planetgm[i] / 1000));
            expected.push_back("putpixel " + std::to_string(p.planetx[i]) + " " +
                               std::to_string(p.planety[i]) + " 10");
        }
    };
    planets();
    simstate reference{};
    seedrandom(reference, 77);
    for (int i = 0; i < 4 * 2 + 2; ++i) {
        drawrandom(reference);
    }
    expected.push_back("setcolor " + std::to_string(randbelow(reference, 15) + 1));
    planets();
    // One step from rest plots the launch point itself.
    const std::string first = "putpixel " + std::to_string(run.state.startx) + " " +
                              std::to_string(run.state.starty) + " ";
    ASSERT_EQ(lines.size(), expected.size() + 3) << run.trace;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    EXPECT_EQ(lines[expected.size()].rfind(first, 0), 0u) << lines[expected.size()];
    EXPECT_EQ(lines[expected.size() + 1], "closegraph");
    EXPECT_EQ(lines[expected.size() + 2], "restorecrtmode");
}

TEST(RunLoop, KeysWithoutACommandEndTheRun) {
    for (int code : {0, 27, int('q'), int('Q'), int('x'), int('0'), 255}) {
        const scriptedrun run = runscript("key:" + std::to_string(code) + " key:54", {"3"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.state.vx, 0.0) << code << ": the key after it was never read";
        EXPECT_TRUE(run.trace.ends_with("closegraph\nrestorecrtmode\n")) << code;
    }
}

TEST(RunLoop, AnEscapeStartsANewFlightAndKeepsTheOldTrail) {
    // A probe far from a lone planet falls in and slings out well past 2000
    // pixels; count the launches in the trace of a long unkeyed run.
    const scriptedrun run = runscript("steps:200000", {"1"}, 31337);
    const std::vector<std::string> lines = tracelines(run.trace);
    const auto redraws = std::count(lines.begin(), lines.end(), "setcolor 10");
    EXPECT_GE(redraws, 3) << "at least one escape after the two start-up drawings";
    EXPECT_EQ(run.trace.find("cleardevice"), std::string::npos);
}
