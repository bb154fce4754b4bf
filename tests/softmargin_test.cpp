// The software type's fused expressions at the edges of their proven bounds
// (docs/extended.md): for each bound, operands whose exact result lies just
// inside it, which the short path must take, and just outside it, which it
// must turn down, placed by exact integer arithmetic. Halving or doubling
// any bound of sim/softfused.h moves some of them across; whichever way
// they go, the result must be the one of the operations one at a time.
#include "sim/softfused.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

namespace {

using fusedwork::doubles;
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// The bounds as docs/extended.md proves them, written out again here: the
// code's named constants are what is under test.
constexpr double spare = 0x1p-9;         // settlespare
constexpr double productbound = 0x1p-62; // squaresum-, lessproduct-, addproduct-, inversecubebound
constexpr double rootguard = 0x1p-10;    // 2^-rootguard
constexpr int cubeguard = 16;            // inversecubeguard

bool same(double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

std::string hex(std::initializer_list<double> values) {
    std::string text;
    for (const double v : values) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %a", v);
        text += buffer;
    }
    return text;
}

int width(u128 n) {
    const auto high = static_cast<std::uint64_t>(n >> 64), low = static_cast<std::uint64_t>(n);
    return high != 0 ? 128 - __builtin_clzll(high) : low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// Where an exact result lies: its distance from the double u nearest it,
// and the bound, both in halves of u's last place.
struct place {
    double distance, bound;
    bool power; // u is a power of two, which settled turns down
};

// The exact result n + fraction (0 <= fraction < 1; n of 60 bits or more,
// in any scale) and its bound in the same scale.
place locate(u128 n, double fraction, double bound) {
    const int shift = width(n) - 53;
    const double half = std::ldexp(1.0, shift - 1);
    const u128 below = n & ((u128(1) << shift) - 1);
    const double within = (static_cast<double>(below) + fraction) / (2 * half);
    u128 nearest = n >> shift;
    double distance = 2 * within;
    if (within > 0.5) {
        distance = 2 * (1 - within);
        ++nearest;
    }
    return {distance, bound / half, (nearest & (nearest - 1)) == 0};
}

u128 magnitude(i128 x) {
    return x < 0 ? u128(-x) : u128(x);
}

// settled's test on the exact result, with the bound and the spare scaled.
bool settles(const place &p, double boundscale, double sparescale) {
    return !p.power && p.distance + p.bound * boundscale < 1 - spare * sparescale;
}

// Just inside or just outside the bound or the spare: an eighth of the
// margin from the edge, and from where half or twice it would put the edge.
enum margin { boundinside, boundoutside, spareinside, spareoutside };
const char *const marginnames[] = {"just inside the bound", "just outside the bound",
                                   "just inside the spare", "just outside the spare"};

bool at(const place &p, margin m) {
    switch (m) {
    case boundinside:
        return settles(p, 1.125, 1) && !settles(p, 1.875, 1);
    case boundoutside:
        return !settles(p, 0.875, 1) && settles(p, 0.625, 1);
    case spareinside:
        return settles(p, 1, 1.125) && !settles(p, 1, 1.875);
    case spareoutside:
        return !settles(p, 1, 0.875) && settles(p, 1, 0.625);
    }
    return false;
}

bool inside(margin m) {
    return m == boundinside || m == spareinside;
}

constexpr std::initializer_list<margin> allmargins = {boundinside, boundoutside, spareinside,
                                                      spareoutside};

// For each margin, draws operand sets with draw(g) (which returns where
// their exact result lies) until a few lie at it, and checks each with
// check(m).
template <class drawer, class checker>
void atmargins(std::initializer_list<margin> margins, drawer draw, checker check) {
    constexpr int wanted = 4;
    for (const margin m : margins) {
        std::mt19937_64 g(17 + static_cast<unsigned>(m));
        int found = 0;
        for (int tries = 0; found < wanted && tries < 2'000'000; ++tries) {
            if (at(draw(g), m)) {
                ++found;
                check(m);
            }
        }
        EXPECT_EQ(found, wanted) << marginnames[m];
    }
}

// A double of the given bits below its leading one, drawn at random.
double integer(std::mt19937_64 &g, int bits) {
    return static_cast<double>((g() >> (64 - bits)) | (std::uint64_t(1) << bits));
}

// A factor of 1/4 .. 3 either way: results of the size of their terms.
double factor(std::mt19937_64 &g) {
    const double f = 0.25 + static_cast<double>(g() >> 11) * 0x1p-53 * 2.75;
    return g() % 2 == 0 ? f : -f;
}

TEST(SoftMargin, SquareSumsSettleExactlyWithinTheirBound) {
    double a, b;
    atmargins(
        allmargins,
        [&](std::mt19937_64 &g) {
            a = integer(g, 50);
            b = std::ldexp(integer(g, 50), -static_cast<int>(g() % 8));
            b = std::floor(b);
            const u128 x = u128(static_cast<std::uint64_t>(a)) * static_cast<std::uint64_t>(a) +
                           u128(static_cast<std::uint64_t>(b)) * static_cast<std::uint64_t>(b);
            return locate(x, 0, static_cast<double>(x) * productbound);
        },
        [&](margin m) {
            double single;
            EXPECT_EQ(fusedwork::shortsquaresum(a, b, single), inside(m))
                << marginnames[m] << ":" << hex({a, b});
            doubles pair;
            EXPECT_EQ(fusedwork::shortsquaresums(doubles{a, a}, doubles{b, b}, pair), inside(m))
                << marginnames[m] << ", paired:" << hex({a, b});
            const double slow = fusedwork::squaresumslow(a, b);
            const doubles both = softsquaresums(doubles{a, a}, doubles{b, b});
            EXPECT_TRUE(same(softsquaresum(a, b), slow) && same(both[0], slow) &&
                        same(both[1], slow))
                << hex({a, b, softsquaresum(a, b), both[0], both[1], slow});
        });
}

TEST(SoftMargin, DifferencesSettleExactlyWithinTheSpare) {
    double x;
    std::int16_t planet;
    atmargins(
        {spareinside, spareoutside},
        [&](std::mt19937_64 &g) {
            // A probe near zero, whose offset from the planet has bits below
            // the offset's last place.
            const std::uint64_t fine = g() >> 44; // in units of 2^-60
            x = std::ldexp(static_cast<double>(fine), -60);
            planet = static_cast<std::int16_t>(static_cast<int>(g() % 1400) - 700);
            if (planet == 0) {
                planet = 1;
            }
            const u128 whole = u128(static_cast<std::uint64_t>(planet < 0 ? -planet : planet))
                               << 60;
            return locate(planet < 0 ? whole + fine : whole - fine, 0, 0);
        },
        [&](margin m) {
            double result;
            EXPECT_EQ(fusedwork::shortdifference(x, planet, result), inside(m))
                << marginnames[m] << ":" << hex({x}) << " " << planet;
            EXPECT_TRUE(same(softdifference(x, planet), fusedwork::differenceslow(x, planet)))
                << hex({x}) << " " << planet;
        });
}

// a - gm*d*k, from whole numbers, with every operand and its result exact
// as an integer.
struct lessoperands {
    double a, d, k;
    std::int16_t gm;
};

place drawless(std::mt19937_64 &g, lessoperands &o) {
    o.gm = static_cast<std::int16_t>(1000 + g() % 7000);
    o.d = integer(g, 51);
    o.k = integer(g, 39);
    const u128 product = u128(static_cast<std::uint64_t>(o.gm)) * static_cast<std::uint64_t>(o.d) *
                         static_cast<std::uint64_t>(o.k);
    o.a = static_cast<double>(product) * factor(g);
    const i128 exact = static_cast<i128>(o.a) - static_cast<i128>(product);
    if (width(magnitude(exact)) < 60) {
        return {1, 0, true}; // cancelled: nowhere
    }
    return locate(magnitude(exact), 0, static_cast<double>(product) * productbound);
}

void checkless(const lessoperands &o, bool taken, const char *what) {
    doubles result;
    EXPECT_EQ(fusedwork::shortlessproducts(o.a, o.a, o.gm, o.d, o.d, o.k, result), taken)
        << what << ":" << hex({o.a, o.d, o.k}) << " gm " << o.gm;
    double ax = o.a, ay = o.a;
    softlessproducts(ax, ay, o.gm, o.d, o.d, o.k);
    const double slow = fusedwork::lessproductslow(o.a, o.gm, o.d, o.k);
    EXPECT_TRUE(same(ax, slow) && same(ay, slow))
        << hex({o.a, o.d, o.k, ax, ay, slow}) << " gm " << o.gm;
}

TEST(SoftMargin, LessProductsSettleExactlyWithinTheirBound) {
    lessoperands o;
    atmargins(
        allmargins, [&](std::mt19937_64 &g) { return drawless(g, o); },
        [&](margin m) { checkless(o, inside(m), marginnames[m]); });
}

TEST(SoftMargin, LessProductsTakeTheLeastKAndNoLess) {
    // Operands that settle with room to spare, k brought down to the least
    // it may be (2^-899) and one place below, d up by as much: the same
    // products, the same result.
    std::mt19937_64 g(5);
    lessoperands o;
    while (!settles(drawless(g, o), 4, 4)) {
    }
    const int least = 899 + 39; // k's leading bit is 2^39
    checkless({o.a, std::ldexp(o.d, least), std::ldexp(o.k, -least), o.gm}, true, "k 2^-899");
    checkless({o.a, std::ldexp(o.d, least + 1), std::ldexp(o.k, -least - 1), o.gm}, false,
              "k 2^-900");
}

TEST(SoftMargin, AddProductsSettleExactlyWithinTheirBound) {
    double v, a, dt;
    atmargins(
        allmargins,
        [&](std::mt19937_64 &g) {
            a = integer(g, 51);
            a = g() % 2 == 0 ? a : -a;
            dt = integer(g, 39);
            const i128 product =
                static_cast<i128>(a) * static_cast<i128>(static_cast<std::uint64_t>(dt));
            v = static_cast<double>(product) * factor(g);
            const i128 exact = static_cast<i128>(v) + product;
            if (width(magnitude(exact)) < 60) {
                return place{1, 0, true};
            }
            return locate(magnitude(exact), 0,
                          static_cast<double>(magnitude(product)) * productbound);
        },
        [&](margin m) {
            doubles result;
            EXPECT_EQ(fusedwork::shortaddproducts(v, v, a, a, dt, result), inside(m))
                << marginnames[m] << ":" << hex({v, a, dt});
            double x, y;
            softaddproducts(v, v, a, a, dt, x, y);
            const double slow = fusedwork::addproductslow(v, a, dt);
            EXPECT_TRUE(same(x, slow) && same(y, slow)) << hex({v, a, dt, x, y, slow});
        });
}

TEST(SoftMargin, RootsSettleExactlyWithinTheirGuard) {
    // The residual M = A 2^s - Y^2 of a in [1, 4) and its double root
    // Y 2^-52, found here in 128 bits; the short way takes a root where
    // |M| stays 2^-10 of Y below Y. Drawn until |M| lies an eighth of that
    // margin inside or outside it, away from where half or twice it would be.
    for (const bool wantinside : {true, false}) {
        std::mt19937_64 g(wantinside ? 3 : 4);
        int found = 0;
        for (int tries = 0; found < 4 && tries < 2'000'000; ++tries) {
            const auto big = static_cast<std::uint64_t>(integer(g, 52));
            const int scale = static_cast<int>(g() % 2);
            const double a = std::ldexp(static_cast<double>(big), -52 + scale);
            const double y = std::sqrt(a);
            const auto root = static_cast<std::uint64_t>(std::ldexp(y, 52));
            const i128 residual =
                static_cast<i128>(u128(big) << (52 + scale)) - static_cast<i128>(u128(root) * root);
            const double below = 1 - static_cast<double>(magnitude(residual)) /
                                         static_cast<double>(root); // in parts of Y
            const bool in = below > 1.125 * rootguard && below < 1.875 * rootguard;
            const bool out = below > 0.625 * rootguard && below < 0.875 * rootguard;
            if (wantinside ? !in : !out) {
                continue;
            }
            ++found;
            double result;
            EXPECT_EQ(fusedwork::shortroot(a, y, result), wantinside)
                << (wantinside ? "inside" : "outside") << ":" << hex({a});
            EXPECT_TRUE(same(softroundroot(a), fusedwork::roundrootslow(a))) << hex({a});
        }
        EXPECT_EQ(found, 4) << (wantinside ? "inside" : "outside");
    }
}

TEST(SoftMargin, InverseCubesByDivisionSettleExactlyOutsideTheirGuard) {
    // dr of 26 bits, so that its square is exact and its root is dr again;
    // q's 11 bits below the double drawn to lie 16 units from halfway (taken)
    // and 15 (turned down), above and below.
    for (const int offset : {cubeguard, -cubeguard, cubeguard - 1, 1 - cubeguard}) {
        std::mt19937_64 g(static_cast<std::uint64_t>(offset + 100));
        int found = 0;
        for (int tries = 0; found < 2 && tries < 2'000'000; ++tries) {
            const double dr = std::ldexp(integer(g, 25), -25);
            int z;
            const std::uint64_t q = fusedwork::cubequotient(std::bit_cast<std::uint64_t>(dr), z);
            if (static_cast<int>(q & 0x7ff) - 0x400 != offset) {
                continue;
            }
            ++found;
            const bool taken = offset == cubeguard || offset == -cubeguard;
            double result;
            EXPECT_EQ(fusedwork::shortinversecube(dr, result), taken)
                << offset << " units from halfway:" << hex({dr});
            const double square = dr * dr;
            double k0, k1;
            softinversecubesby<true>(doubles{square, square}, k0, k1);
            const double slow = fusedwork::inversecubeslow(square);
            EXPECT_TRUE(same(k0, slow) && same(k1, slow)) << hex({dr, k0, k1, slow});
        }
        EXPECT_EQ(found, 2) << offset << " units from halfway";
    }
}

TEST(SoftMargin, InverseCubeQuotientsLieWithinTenUnitsOfTheTypes) {
    // The guard of 16 units stands on q lying within 7 units of the exact
    // inverse and the type's inverse within 3 of it: q within 10 of the
    // type's, measured here over dr in [1, 2), many of them just above 1,
    // where the cube's error weighs most.
    std::mt19937_64 g(21);
    double worst = 0;
    for (int n = 0; n < 200'000; ++n) {
        const std::uint64_t fraction = n % 2 == 0 ? g() >> 12 : g() >> (12 + g() % 40);
        const double dr = std::bit_cast<double>((std::uint64_t(1023) << 52) | fraction);
        int z;
        const std::uint64_t q = fusedwork::cubequotient(std::bit_cast<std::uint64_t>(dr), z);
        const softext type = softext(1) / (softext(dr) * softext(dr) * softext(dr));
        // Both have their leading bit at bit 63; q's stands for the result's
        // exponent field, 4089 + z - 3 1023 for dr in [1, 2).
        const int qexponent = 4089 + z - 3 * 1023 - 1023;
        const int texponent = static_cast<int>(type.se & 0x7fff) - 16383;
        const int shift = texponent - qexponent; // -1 .. 1
        const i128 typed =
            shift >= 0 ? static_cast<i128>(type.m) << shift : static_cast<i128>(type.m >> 1);
        const auto units = static_cast<double>(static_cast<i128>(q) - typed);
        worst = std::fmax(worst, std::fabs(units));
    }
    EXPECT_LT(worst, 10) << "the quotient is " << worst << " units from the type's inverse";
}

// 1/dr^3 for dr = D 2^-19 (D of 20 bits, so that dr's square is exact and
// its cube fits 64 bits) is 2^124 / D^3 in units of 2^-67.
place locateinversecube(double dr) {
    const auto whole = static_cast<std::uint64_t>(std::ldexp(dr, 19));
    const std::uint64_t cube = whole * whole * whole;
    const u128 n = (u128(1) << 124) / cube;
    const auto rest = static_cast<std::uint64_t>((u128(1) << 124) % cube);
    return locate(n, static_cast<double>(rest) / static_cast<double>(cube),
                  static_cast<double>(n) * productbound);
}

bool doubleinversecube(double dr) {
    doubles k;
    return fusedwork::doubleinversecubes(doubles{dr, dr}, k);
}

void checkinversecube(double dr) {
    const double square = dr * dr;
    double k0, k1;
    softinversecubesby<false>(doubles{square, square}, k0, k1);
    const double slow = fusedwork::inversecubeslow(square);
    EXPECT_TRUE(same(k0, slow) && same(k1, slow)) << hex({dr, k0, k1, slow});
}

TEST(SoftMargin, InverseCubesInDoublesSettleExactlyWithinTheirBound) {
    double dr;
    atmargins(
        allmargins,
        [&](std::mt19937_64 &g) {
            dr = std::ldexp(integer(g, 19), -19);
            return locateinversecube(dr);
        },
        [&](margin m) {
            EXPECT_EQ(doubleinversecube(dr), inside(m)) << marginnames[m] << ":" << hex({dr});
            checkinversecube(dr);
        });
}

TEST(SoftMargin, InverseCubesInDoublesTakeTheirRangeAndNoMore) {
    // A dr that settles with room to spare, brought to the ends of the
    // range 2^-300 .. 2^301 and one place beyond: the result is the same
    // but for its exponent.
    std::mt19937_64 g(9);
    double dr = 0;
    do {
        dr = std::ldexp(integer(g, 19), -19);
    } while (!settles(locateinversecube(dr), 4, 4));
    for (const int e : {300, -300}) {
        EXPECT_TRUE(doubleinversecube(std::ldexp(dr, e))) << e << hex({dr});
        checkinversecube(std::ldexp(dr, e));
    }
    for (const int e : {301, -301}) {
        EXPECT_FALSE(doubleinversecube(std::ldexp(dr, e))) << e << hex({dr});
        checkinversecube(std::ldexp(dr, e));
    }
}

} // namespace
