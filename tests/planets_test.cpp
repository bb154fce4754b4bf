#include "screen/display.h"
#include "sim/planets.h"
#include "sim/random.h"

#include <gtest/gtest.h>

TEST(Planets, StrengthFromTheRandomFactors) {
    struct {
        int t2, t3, gm;
    } const cases[] = {{46, 1, 1329}, {65, 4, 10614}, {50, 1, 1570}};
    for (const auto &c : cases) {
        EXPECT_EQ(planetstrength(c.t2, c.t3), c.gm) << c.t2 << " " << c.t3;
    }
}

TEST(Planets, GenerationDrawsFourValuesAPlanetWithinTheRanges) {
    simstate s{};
    seedrandom(s, 4242);
    s.planets.planetcount = 20;
    generateplanets(s);

    simstate reference{};
    seedrandom(reference, 4242);
    for (int i = 0; i < 20; ++i) {
        const int t2 = randbelow(reference, 20) + 46;
        const int t3 = randbelow(reference, 4) + 1;
        EXPECT_EQ(s.planets.planetgm[i], planetstrength(t2, t3));
        EXPECT_EQ(s.planets.planetx[i], randbelow(reference, 600) + 41);
        EXPECT_EQ(s.planets.planety[i], randbelow(reference, 450) + 31);
        EXPECT_GE(s.planets.planetgm[i], 1329);
        EXPECT_LE(s.planets.planetgm[i], 10614);
    }
    EXPECT_EQ(s.randstate, reference.randstate);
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
