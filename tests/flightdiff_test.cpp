// The run loop's step against the plain exact step kept in bench/: a short
// differential run, and the corners of the shortcuts one by one.
#include "sim/extended.h"
#include "sim/flightstep.h"
#include "yardsticks/flightdiff.h"
#include "yardsticks/plainstep.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FlightDifferential, ShortRunMatchesThePlainStepEveryStep) {
    long long escapes = 0, slowsteps = 0;
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        const diffresult r = flydifferential(seed, 25'000);
        EXPECT_EQ(r.mismatches, 0) << "seed " << seed << ", first at step " << r.firstmismatch;
        escapes += r.escapes;
        slowsteps += r.slowsteps;
    }
    EXPECT_GT(escapes, 100) << "the run reaches the escapes";
    EXPECT_GT(slowsteps, 100) << "the run reaches the offsets worked in extended precision";
}

TEST(FlightDifferential, EscapeOnTheSquareIsEscapeOnTheRoot) {
    // The squares around 4e6 a few last places each way, and the least above
    // 0: whatever the two roundings of the root do there, the test on the
    // square must agree with the one on the root.
    constexpr double limit = escapedistance * escapedistance;
    double below = limit, above = limit;
    for (int i = 0; i < 8; ++i) {
        for (const double square : {below, above}) {
            const double dr = static_cast<double>(rootof(square));
            EXPECT_EQ(dr > escapedistance, square > limit) << std::hexfloat << square;
        }
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
    }
    const double least = std::nextafter(0.0, 1.0);
    EXPECT_NE(static_cast<double>(rootof(least)), 0.0);
    EXPECT_EQ(static_cast<double>(rootof(0.0)), 0.0);
}

TEST(FlightDifferential, ColourAtEveryTenMatchesTheDivision) {
    // One planet level with the probe, just left of it: ddy is 0 and ddr
    // the distance, placed on each multiple of 10 and a few last places
    // either side, where the integer colour and the division could part.
    for (int n = 0; n <= 166; ++n) {
        double low = 10.0 * n, high = low;
        for (int i = 0; i < 4; ++i) {
            for (const double distance : {low, high}) {
                if (distance <= 0) {
                    continue;
                }
                simstate a{};
                a.planets.planetcount = 1;
                a.planets.planetx[0] = 1000;
                a.planets.planety[0] = 100;
                a.planets.planetgm[0] = 1570;
                a.dt = 0.25;
                a.x = 1000 - distance; // the step moves nothing: at rest
                a.y = 100;
                seedrandom(a, 99);
                simstate b = a;
                trailpixel pa{}, pb{};
                const stepresult plain = plainadvance<ext, rootof>(b, pb);
                ASSERT_EQ(advanceprobe(a, pa), plain);
                EXPECT_EQ(pa.colour, pb.colour) << std::hexfloat << distance;
                EXPECT_EQ(a.randstate, b.randstate) << std::hexfloat << distance;
            }
            low = std::nextafter(low, 0.0);
            high = std::nextafter(high, 1e300);
        }
    }
}

TEST(FlightDifferential, OffsetsBelow16AreWorkedInExtendedPrecision) {
    // 1000 - x lies 2^-60 below a midpoint of the doubles near 1000 (an odd
    // multiple of 2^-44): rounded once it goes down to 1000 - 2^-43, rounded
    // to extended first it is the midpoint, which goes to the even 1000.
    // A double subtraction there would move the pull.
    constexpr double tiny = 0x1p-44 + 0x1p-60;
    struct {
        double x, y;
    } const cases[] = {{tiny, 500}, {500, tiny}, {-tiny, 500}, {tiny, tiny}};
    for (const auto &c : cases) {
        simstate a{};
        a.planets.planetcount = 2;
        a.planets.planetx[0] = c.x < 0 ? -1000 : 1000;
        a.planets.planety[0] = 1000;
        a.planets.planetx[1] = 1000;
        a.planets.planety[1] = c.y < 0 ? -1000 : 1000;
        a.planets.planetgm[0] = a.planets.planetgm[1] = 1570;
        a.dt = 0.25;
        a.x = c.x;
        a.y = c.y;
        simstate b = a;
        trailpixel pa{}, pb{};
        const stepresult plain = plainadvance<ext, rootof>(b, pb);
        ASSERT_EQ(advanceprobe(a, pa), plain);
        EXPECT_EQ(a.ax, b.ax) << std::hexfloat << c.x << " " << c.y;
        EXPECT_EQ(a.ay, b.ay) << std::hexfloat << c.x << " " << c.y;
    }
}
