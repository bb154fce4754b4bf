// The planet field a clock generates: strengths, centres and draws taken,
// against tables from the independent reference
// (tests/reference/flight_reference.py field CLOCK COUNT 0).
#include "sim/planets.h"
#include "sim/random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Planets, StrengthFromTheRandomFactors) {
    struct {
        int t2, t3, gm;
    } const cases[] = {{46, 1, 1329}, {65, 4, 10614}, {50, 1, 1570}};
    for (const auto &c : cases) {
        EXPECT_EQ(planetstrength(c.t2, c.t3), c.gm) << c.t2 << " " << c.t3;
    }
}

TEST(Planets, FieldsOfKnownClocks) {
    struct planet {
        int x, y, gm;
    };
    struct {
        std::time_t clock;
        std::vector<planet> planets;
        std::uint32_t randstate; // after the four draws of every planet
    } const cases[] = {
        {4242,
         {{544, 387, 2415}, {427, 118, 9657}, {137, 168, 3939}, {477, 385, 4162}, {406, 116, 6122},
          {332, 450, 2658}, {611, 195, 4674}, {102, 446, 3397}, {533, 393, 1570}, {544, 114, 3663},
          {146, 194, 4674}, {71, 439, 7325},  {558, 113, 1570}, {232, 156, 3397}, {235, 381, 1570},
          {469, 195, 2337}, {293, 347, 7057}, {151, 300, 4226}, {267, 421, 9044}, {78, 440, 7717}},
         1955989570u},
        // The top of every range at once: a centre one past the last
        // visible column and row, and the strongest planet.
        {57679,
         {{476, 315, 4081}, {477, 407, 4710}, {434, 46, 2261}, {603, 111, 1447}, {640, 480, 10614}},
         2145799051u},
        // The bottom of every range: the weakest planet, the centre at (41, 31).
        {36146,
         {{388, 414, 1329}, {225, 371, 2775}, {436, 88, 2658}, {62, 450, 7057}, {41, 31, 3800}},
         2157630u},
    };
    for (const auto &c : cases) {
        simstate s{};
        seedrandom(s, c.clock);
        s.planets.planetcount = static_cast<std::int16_t>(c.planets.size());
        generateplanets(s);
        for (std::size_t i = 0; i < c.planets.size(); ++i) {
            EXPECT_EQ(s.planets.planetx[i], c.planets[i].x) << c.clock << " planet " << i;
            EXPECT_EQ(s.planets.planety[i], c.planets[i].y) << c.clock << " planet " << i;
            EXPECT_EQ(s.planets.planetgm[i], c.planets[i].gm) << c.clock << " planet " << i;
        }
        for (std::size_t i = c.planets.size(); i < 20; ++i) {
            EXPECT_EQ(s.planets.planetgm[i], 0) << c.clock << ": entry " << i << " untouched";
        }
        EXPECT_EQ(s.randstate, c.randstate) << c.clock;
    }
}

TEST(Planets, NoPlanetsDrawNoRandomValues) {
    for (std::int16_t count : {std::int16_t(0), std::int16_t(-3)}) {
        simstate s{};
        seedrandom(s, 99);
        s.planets.planetcount = count;
        generateplanets(s);
        EXPECT_EQ(s.randstate, 99u);
    }
}
