// One flight step: trail colours, escapes, the pull and the plotted point.
#include "sim/flightstep.h"
#include "sim/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A probe at rest at the given offset from one planet at (300, 200).
simstate nearoneplanet(double dx, double dy, std::int16_t gm = 1570) {
    simstate s{};
    s.planets.planetcount = 1;
    s.planets.planetx[0] = 300;
    s.planets.planety[0] = 200;
    s.planets.planetgm[0] = gm;
    s.x = 300 + dx;
    s.y = 200 + dy;
    s.dt = 0.25;
    seedrandom(s, 777);
    return s;
}

} // namespace

TEST(FlightStep, OffsetsGiveTheTrailColour) {
    struct {
        double dx, dy;
        int colour;
    } const cases[] = {
        {30, 40, 5},     // ddx 30, ddy 40, ddr 50
        {-30, 40, 5},    // signed minimum, length the same
        {1700, 0, 100},  // ddx stays at its start of 1000
        {-1645, 0, 165}, // the largest shade that is not random
    };
    for (const auto &c : cases) {
        simstate s = nearoneplanet(c.dx, c.dy);
        trailpixel pixel{};
        ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted) << c.dx << "," << c.dy;
        EXPECT_EQ(pixel.colour, c.colour) << c.dx << "," << c.dy;
        EXPECT_EQ(s.randstate, nearoneplanet(0, 0).randstate) << "no random draw";
    }
}

TEST(FlightStep, ColourZeroNeedsBothMinimaAtZero) {
    // The two minima come from different planets: dx 0 from one, dy 0 from
    // the other.
    simstate s = nearoneplanet(0, 50);
    s.planets.planetcount = 2;
    s.planets.planetx[1] = 250;
    s.planets.planety[1] = 250;
    s.planets.planetgm[1] = 1329;
    trailpixel pixel{};
    ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted);
    EXPECT_EQ(pixel.colour, 0);
}

TEST(FlightStep, FarLeftOfAPlanetTheColoursAreRandom) {
    // Clock 777's next draw is colour 4, leaving the state at 454516446.
    for (double dx : {-1700.0, -1650.0}) {
        simstate s = nearoneplanet(dx, 0);
        trailpixel pixel{};
        ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted);
        EXPECT_EQ(pixel.colour, 4) << dx;
        EXPECT_EQ(s.randstate, 454516446u) << dx << ": exactly one draw";
    }
}

TEST(FlightStep, WhichStepsEscape) {
    struct planet {
        std::int16_t x, y, gm;
    };
    constexpr double huge = std::numeric_limits<double>::max();
    struct {
        const char *what;
        double x, y, vx;
        std::vector<planet> planets;
        stepresult result;
    } const cases[] = {
        {"2000 pixels across", 2300, 200, 0, {{300, 200, 1570}}, stepresult::plotted},
        {"2000 pixels down", 300, 2200, 0, {{300, 200, 1570}}, stepresult::plotted},
        {"2000 pixels on a slant", 1500, 1800, 0, {{300, 200, 1570}}, stepresult::plotted},
        {"2000.001 pixels across", 2300.001, 200, 0, {{300, 200, 1570}}, stepresult::escaped},
        {"2000.001 pixels up", 300, -1800.001, 0, {{300, 200, 1570}}, stepresult::escaped},
        {"near one planet, far from another",
         310,
         210,
         0,
         {{300, 200, 1570}, {-1800, 200, 1329}},
         stepresult::escaped},
        {"far from the first planet, near the second",
         310,
         210,
         0,
         {{-1800, 200, 1329}, {300, 200, 1570}},
         stepresult::escaped},
        // Degenerate steps end the flight instead of plotting nonsense.
        {"on a planet centre", 300, 200, 0, {{300, 200, 1570}}, stepresult::escaped},
        {"so close that 1/dr^3 overflows", 1e-110, 0, 0, {{0, 0, 1570}}, stepresult::escaped},
        {"a position beyond the doubles", huge, 0, huge, {}, stepresult::escaped},
    };
    for (const auto &c : cases) {
        simstate s{};
        s.dt = 0.25;
        s.x = c.x;
        s.y = c.y;
        s.vx = c.vx;
        seedrandom(s, 777);
        s.planets.planetcount = static_cast<std::int16_t>(c.planets.size());
        for (std::size_t i = 0; i < c.planets.size(); ++i) {
            s.planets.planetx[i] = c.planets[i].x;
            s.planets.planety[i] = c.planets[i].y;
            s.planets.planetgm[i] = c.planets[i].gm;
        }
        trailpixel pixel{};
        EXPECT_EQ(advanceprobe(s, pixel), c.result) << c.what;
        if (c.result == stepresult::escaped) {
            EXPECT_EQ(s.vx, c.vx) << c.what << ": the velocity is not updated";
            EXPECT_EQ(s.vy, 0.0) << c.what;
            EXPECT_EQ(s.randstate, 777u) << c.what << ": no colour drawn";
        }
    }
}

TEST(FlightStep, NoPlanetsKeepTheVelocityAndPlotYellow) {
    simstate s{};
    s.dt = 0.25;
    s.x = 10;
    s.y = 20;
    s.vx = 4;
    s.vy = -2;
    for (int i = 0; i < 3; ++i) {
        trailpixel pixel{};
        ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted);
        EXPECT_EQ(pixel.colour, 142);
    }
    EXPECT_EQ(s.x, 13.0);
    EXPECT_EQ(s.y, 18.5);
    EXPECT_EQ(s.vx, 4.0);
}

TEST(FlightStep, FirstPixelOfAFlightIsTheLaunchPoint) {
    simstate s = nearoneplanet(-117, 33);
    trailpixel pixel{};
    ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted);
    EXPECT_EQ(pixel.x, 183);
    EXPECT_EQ(pixel.y, 233);
    EXPECT_GT(s.vx, 0.0); // pulled right, toward the planet
    EXPECT_LT(s.vy, 0.0); // and up
}

TEST(FlightStep, AttractionIsTheInverseSquareLaw) {
    simstate s = nearoneplanet(30, 40, 1000);
    trailpixel pixel{};
    ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted);
    // |a| = gm / r^2 = 1000 / 2500, pointing back at the planet.
    EXPECT_DOUBLE_EQ(s.ax, -0.4 * 0.6);
    EXPECT_DOUBLE_EQ(s.ay, -0.4 * 0.8);
    EXPECT_DOUBLE_EQ(s.vx, -0.4 * 0.6 * 0.25);
}

TEST(FlightStep, PlotCoordinatesAreCeilingsCutTo16Bits) {
    struct {
        double x;
        std::int16_t plotted;
    } const cases[] = {
        {10.2, 11},      {10.0, 10},        {-0.5, 0},         {-1.5, -1},
        {70000.5, 4465}, {-70000.5, -4464}, {32767.5, -32768}, {6917529027641082880.0, 1024},
        {1e300, 0},
    };
    for (const auto &c : cases) {
        simstate s{};
        s.dt = 0.25;
        s.x = c.x;
        s.y = c.x;
        trailpixel pixel{};
        ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted);
        EXPECT_EQ(pixel.x, c.plotted) << c.x;
        EXPECT_EQ(pixel.y, c.plotted) << c.x;
    }
}

TEST(FlightStep, TheRootIsRoundedOnceWhenStored) {
    // 75² + 72² = 10809, whose root lies so near a double's halfway point
    // that rounding it first to 64 bits and then to 53 ends one unit lower
    // (0x1.9fdd886b151a6p+6) than rounding it to 53 bits at once
    // (0x1.9fdd886b151a7p+6). The flight keeps the root as an extended
    // intermediate, so the first is the distance, and it shows in the pull.
    simstate s = nearoneplanet(75, 72);
    trailpixel pixel{};
    ASSERT_EQ(advanceprobe(s, pixel), stepresult::plotted);
    EXPECT_EQ(s.ax, -0x1.ad2ede18c2eb5p-4); // a rounded-at-once root gives ...eb1p-4
    EXPECT_EQ(s.ay, -0x1.9c040869b0e1ep-4); // and ...e1bp-4
}
