// The key command table: each steering key's kick, the stop key, and the
// keys that change nothing in the state.
#include "sim/keytable.h"

#include "scenario/scenario.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct keycase {
    int code;
    double vx, vy; // the velocity after the key, from vx 2.5, vy -3.5
    outcome then;
};

// clang-format off
constexpr keycase keycases[] = {
    {'4',  1.5, -3.5, outcome::resume},
    {'6',  3.5, -3.5, outcome::resume},
    {'8',  2.5, -4.5, outcome::resume},
    {'2',  2.5, -2.5, outcome::resume},
    {'7',  1.5, -4.5, outcome::resume},
    {'9',  3.5, -4.5, outcome::resume},
    {'1',  1.5, -2.5, outcome::resume},
    {'3',  3.5, -2.5, outcome::resume},
    {'5',  0.0,  0.0, outcome::resume},
    {'\r', 2.5, -3.5, outcome::resume},
    {' ',  2.5, -3.5, outcome::relaunch},
};
// clang-format on

} // namespace

TEST(KeyTable, KeysChangeTheVelocityAsTheKeypadShows) {
    for (const keycase &c : keycases) {
        simstate s{};
        s.x = 100;
        s.y = 200;
        s.vx = 2.5;
        s.vy = -3.5;
        const keycommand *command = lookupkey(c.code);
        ASSERT_NE(command, nullptr) << "key " << c.code;
        obeykey(*command, s);
        EXPECT_EQ(s.vx, c.vx) << "key " << c.code;
        EXPECT_EQ(s.vy, c.vy) << "key " << c.code;
        EXPECT_EQ(s.x, 100.0) << "key " << c.code << ": a kick moves nothing yet";
        EXPECT_EQ(s.y, 200.0) << "key " << c.code;
        EXPECT_EQ(command->then, c.then) << "key " << c.code;
    }
}

TEST(KeyTable, AKickLeavesTheOtherAxisBitForBit) {
    simstate s{};
    s.vx = -0.0;
    s.vy = -0.0;
    obeykey(*lookupkey('8'), s);
    EXPECT_TRUE(std::signbit(s.vx)) << "a vertical kick does not touch vx";
    EXPECT_EQ(s.vy, -1.0);
}

TEST(KeyTable, CodesWithoutAnEntryEndTheRun) {
    for (const int code : {-1, 0, 27, int{'0'}, int{'q'}, int{'x'}, 255, 256}) {
        EXPECT_EQ(lookupkey(code), nullptr) << "key " << code;
    }
}

namespace {

int saves, loads;
void countsave(simstate & /*s*/) {
    ++saves;
}
void countload(simstate & /*s*/) {
    ++loads;
}

} // namespace

// S and L do what the run installed, and until then nothing, ending nothing.
TEST(KeyTable, SaveAndLoadDoWhatTheRunInstalled) {
    const struct {
        int code;
        int saves, loads;
    } cases[] = {{'S', 1, 0}, {'s', 1, 0}, {'L', 0, 1}, {'l', 0, 1}};
    for (const auto &c : cases) {
        const keycommand *command = lookupkey(c.code);
        ASSERT_NE(command, nullptr) << c.code;
        EXPECT_EQ(command->then, outcome::resume) << c.code;
        simstate s{};
        s.vx = 2.5;
        setfilekeys({nullptr, nullptr});
        obeykey(*command, s);
        EXPECT_EQ(s.vx, 2.5) << c.code;
        saves = loads = 0;
        setfilekeys({countsave, countload});
        obeykey(*command, s);
        EXPECT_EQ(saves, c.saves) << c.code;
        EXPECT_EQ(loads, c.loads) << c.code;
    }
    installscenariokeys(); // as every run has them
}
