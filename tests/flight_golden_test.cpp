// A long flight against values from an independent model of the rules
// (tests/reference/flight_reference.py, with 80-bit intermediates). A
// change of precision, of evaluation order or a fused multiply-add moves
// the trail within a few hundred steps and changes these values; the state
// hash, over the bits of every step's position and velocity, changes with a
// single last-bit difference anywhere in the flight. Flown on every way of
// working the step that this build and processor have (sim/steppaths.h).
#include "screen/display.h"
#include "sim/flightstep.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "sim/runloop.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

void goldenflight() {
    simstate s{};
    seedrandom(s, 1000);
    s.planets.planetcount = 5;
    generateplanets(s);
    newlaunch(s);

    std::uint64_t hash = 0xcbf29ce484222325u;
    std::uint64_t statehash = hash;
    auto mix = [&hash](int value) {
        hash = (hash ^ static_cast<std::uint32_t>(value)) * 0x100000001b3u;
    };
    auto mixstate = [&statehash](double value) {
        statehash = (statehash ^ std::bit_cast<std::uint64_t>(value)) * 0x100000001b3u;
    };
    int escapes = 0;
    for (int i = 0; i < 30000; ++i) {
        trailpixel pixel{};
        if (advanceprobe(s, pixel) == stepresult::escaped) {
            ++escapes;
            newlaunch(s);
            continue;
        }
        mix(pixel.x);
        mix(pixel.y);
        mix(pixel.colour);
        for (double value : {s.x, s.y, s.vx, s.vy}) {
            mixstate(value);
        }
    }
    EXPECT_EQ(escapes, 44);
    EXPECT_EQ(hash, 0xc84bd0c4176684feu);
    EXPECT_EQ(statehash, 0x9ba878b036f62e85u);
    EXPECT_EQ(s.x, 0x1.28c9596a78941p+9);
    EXPECT_EQ(s.y, 0x1.7ea48fbfffdb7p+7);
    EXPECT_EQ(s.vx, -0x1.669f42c6d006ep+5);
    EXPECT_EQ(s.vy, 0x1.9b6cf1cd7baf7p+3);
    EXPECT_EQ(s.randstate, 701852914u);
}

} // namespace

TEST(FlightGolden, ThirtyThousandStepsFromSeed1000) {
    const std::string before = steppathname();
    std::istringstream names(steppathnames());
    int flown = 0;
    for (std::string name; names >> name; ++flown) {
        SCOPED_TRACE("flight step " + name);
        ASSERT_TRUE(usesteppath(name.c_str()));
        goldenflight();
    }
    std::printf("flown on: %s (built: %s; those not flown this processor lacks)\n",
                steppathnames().c_str(), steppathnames(false).c_str());
    EXPECT_GE(flown, 1);
    usesteppath(before.c_str());
}
