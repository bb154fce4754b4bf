// The run loop through its trace and state: start-up, keys, launches, escapes.
#include "runscript.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // Clock 4321 launches first at (427, 275), then at (605, 149).
    scriptedrun run = runscript("key:54 steps:3 key:32", {"-1"}, 4321);
    EXPECT_EQ(run.state.startx, 605);
    EXPECT_EQ(run.state.starty, 149);
    EXPECT_EQ(run.state.x, 605.0);
    EXPECT_EQ(run.state.y, 149.0);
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
    // Clock 77 gives planets (343, 71) and (544, 150), both of strength
    // above 7000, then the launch point (31, 440) and outline colour 15.
    const scriptedrun run = runscript("steps:1 key:113", {"2"}, 77);
    const std::vector<std::string> planets = {
        "setcolor 10", "circle 343 71 7",  "putpixel 343 71 10",
        "setcolor 10", "circle 544 150 7", "putpixel 544 150 10",
    };
    std::vector<std::string> expected = {"initgraph 9 2"};
    expected.insert(expected.end(), planets.begin(), planets.end());
    expected.push_back("setcolor 15");
    expected.insert(expected.end(), planets.begin(), planets.end());
    // One step from rest plots the launch point itself; ddx -513 and ddy
    // 290 give ddr 589.3, colour 59.
    expected.push_back("putpixel 31 440 59");
    expected.push_back("closegraph");
    expected.push_back("restorecrtmode");
    EXPECT_EQ(tracelines(run.trace), expected);
    EXPECT_EQ(run.state.startx, 31);
    EXPECT_EQ(run.state.starty, 440);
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
    // pixels. The independent reference (flight_reference.py 31337 1 200000)
    // counts 421 escapes in these steps and ends at this state.
    const scriptedrun run = runscript("steps:200000", {"1"}, 31337);
    const std::vector<std::string> lines = tracelines(run.trace);
    const auto outlines = std::count_if(
        lines.begin(), lines.end(), [](const std::string &l) { return l.starts_with("circle "); });
    EXPECT_EQ(outlines, 2 + 421) << "the two start-up drawings, then one after every escape";
    EXPECT_EQ(run.trace.find("cleardevice"), std::string::npos);
    EXPECT_EQ(run.state.x, 0x1.896b572175882p+8);
    EXPECT_EQ(run.state.y, 0x1.5e3cf69a832bap+8);
    EXPECT_EQ(run.state.vx, 0x1.8e8a190d5d4d9p+0);
    EXPECT_EQ(run.state.vy, -0x1.e2e0aed1853acp-2);
    EXPECT_EQ(run.state.randstate, 526575776u);
}
