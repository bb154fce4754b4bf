/*
 * Pins the generator to exact numbers: seeding fills the state kept in a simstate, drawing moves
 * that state on, and randbelow scales one draw to 0 through n - 1, so the expected values hold
 * only in this order from this seed.
 */
#include "sim/random.h"

#include <gtest/gtest.h>

TEST(Random, FirstDrawsOfAKnownSeed) {
    simstate s{};
    seedrandom(s, 12345);
    const int expected[] = {15301, 24996, 10921, 23577, 19316, 10386};
    for (int value : expected) {
        EXPECT_EQ(drawrandom(s), value);
    }
}

TEST(Random, SeedKeepsOnlyTheLow16BitsOfTheClock) {
    simstate s{};
    seedrandom(s, 0x12345678);
    EXPECT_EQ(s.randstate, 0x5678u);
    EXPECT_EQ(drawrandom(s), 30874);

    // Every bit set: a mask that keeps bit 16 or drops bit 15 shows here.
    seedrandom(s, static_cast<std::time_t>(0xffffffffu));
    EXPECT_EQ(s.randstate, 0xffffu);
    EXPECT_EQ(drawrandom(s), 19674);
}

TEST(Random, RandbelowScalesTheDrawAndStaysInRange) {
    simstate s{};
    seedrandom(s, 12345);
    EXPECT_EQ(randbelow(s, 640), 298); // 15301 * 640 / 32768, cut toward zero

    const int bounds[] = {1, 4, 15, 20, 450, 480, 600, 640};
    for (int n : bounds) {
        // No valid result is n or -1, so the first draw replaces both starting values.
        int low = n, high = -1;
        for (int i = 0; i < 20000; ++i) {
            const int r = randbelow(s, n);
            low = std::min(low, r);
            high = std::max(high, r);
        }
        EXPECT_EQ(low, 0) << n;
        EXPECT_EQ(high, n - 1) << n;
    }
}
