#include "run/pace.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Pace, UnpacedLooksComeEveryFewMillisecondsAtAnyStepRate) {
    for (const double rate : {1e3, 1e6, 3e7, 2e8}) {
        pacer p = startpace(0);
        double now = 0, sleepuntil = 0;
        long long countdown = 1;
        // The loop runs the key tests handed out at rate; after a few looks
        // the interval between looks settles near the aim.
        for (int look = 0; look < 40; ++look) {
            now += static_cast<double>(countdown) / rate;
            countdown = nextcountdown(p, now, sleepuntil);
            EXPECT_EQ(sleepuntil, now) << "an unpaced run never sleeps";
        }
        const double interval = static_cast<double>(countdown) / rate;
        EXPECT_GE(interval, pollinterval / 2) << rate;
        EXPECT_LE(interval, pollinterval * 2) << rate;
    }
}

TEST(Pace, AFastIntervalCannotMakeTheNextLookLate) {
    pacer p = startpace(0);
    double sleepuntil = 0;
    const long long first = nextcountdown(p, 1e-9, sleepuntil); // one test in a nanosecond
    EXPECT_LE(first, 4);
}

TEST(Pace, PacedStepsSleepToTheirTime) {
    for (int level = 1; level < pacecount; ++level) {
        const double pace = static_cast<double>(paces[level]);
        pacer p = startpace(0);
        while (p.pace != paces[level]) {
            ASSERT_TRUE(changepace(p, true, 0));
        }
        double now = 0, sleepuntil = 0, steps = 1; // startpace hands out one
        for (int look = 0; look < 100; ++look) {
            steps += static_cast<double>(nextcountdown(p, now, sleepuntil));
            EXPECT_LE(sleepuntil - now, 0.02) << "a key would wait too long";
            now = std::max(now, sleepuntil); // the steps themselves take no time
        }
        // All but the last countdown's steps have run by now.
        EXPECT_NEAR((steps - static_cast<double>(p.countdown)) / now, pace, pace * 0.01) << pace;
    }
}

TEST(Pace, AStallIsNotMadeUpWithABurst) {
    pacer p = startpace(0);
    changepace(p, true, 0);
    double sleepuntil = 0;
    nextcountdown(p, 0, sleepuntil);
    nextcountdown(p, 10, sleepuntil); // ten seconds in a line input
    EXPECT_GE(sleepuntil, 10);
}

TEST(Pace, TheWheelStopsAtBothEnds) {
    pacer p = startpace(0);
    EXPECT_FALSE(changepace(p, false, 0));
    for (int level = 1; level < pacecount; ++level) {
        EXPECT_TRUE(changepace(p, true, 0));
    }
    EXPECT_FALSE(changepace(p, true, 0));
    EXPECT_EQ(p.pace, 100);
}

// A pace given on the command line: the wheel goes on to the notches either
// side of it.
TEST(Pace, TheWheelGoesOnFromAnyPace) {
    const struct {
        long long start;
        bool slower;
        long long next; // -1: no notch that way
    } cases[] = {{defaultpace, true, 3000},
                 {3000, true, 1000},
                 {1000, true, 300},
                 {300, false, 1000},
                 {defaultpace, false, 100000},
                 {25000, true, 10000},
                 {25000, false, 100000},
                 {5, true, -1},
                 {5, false, 100},
                 {200, true, 100},
                 {200, false, 300},
                 {1000000, false, 0},
                 {0, false, -1}};
    for (const auto &c : cases) {
        pacer p = startpace(0, c.start);
        EXPECT_EQ(changepace(p, c.slower, 0), c.next >= 0) << c.start;
        EXPECT_EQ(p.pace, c.next >= 0 ? c.next : c.start) << c.start;
    }
}

// After a pause or a pace change the steps are due from then on: a short
// wait (under the stall that is forgiven anyway) must not be made up with a
// burst of the steps it held up.
TEST(Pace, ARestartOwesNothingFromBeforeIt) {
    const struct {
        const char *how;
        bool change; // restarted by a pace change, else by a pause
    } cases[] = {{"pause", false}, {"pace change", true}};
    for (const auto &c : cases) {
        pacer p = startpace(0, 1000);
        double now = 0, sleepuntil = 0;
        for (int look = 0; look < 50; ++look) {
            nextcountdown(p, now, sleepuntil);
            now = std::max(now, sleepuntil);
        }
        now += 0.04; // a wait shorter than any stall
        if (c.change) {
            ASSERT_TRUE(changepace(p, false, now));
            ASSERT_TRUE(changepace(p, true, now)); // back to 1000
        } else {
            restartpace(p, now);
        }
        const double restart = now;
        double steps = 0;
        while (now < restart + 0.02) {
            steps += static_cast<double>(nextcountdown(p, now, sleepuntil));
            now = std::max(now, sleepuntil);
        }
        // 20 ms at 1000 a second, and the countdown handed out at the end.
        EXPECT_LE(steps, 20 + 2 * static_cast<double>(p.countdown))
            << c.how << ": the flight bursts to catch up the wait";
    }
}
