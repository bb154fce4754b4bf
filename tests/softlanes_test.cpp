// The four-lane entry points of the software type (built as the lanes step
// builds them) against the operations one at a time: squares and inverse
// cubes four at once, and whole rows of planets' pulls taken off the sums,
// on operands weighted toward what the short paths must turn down, and rows
// where each planet's pull nearly cancels the sums so far.
#include "yardsticks/fusedcases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>

#if defined(FLYBY_QUADLANES)

namespace {

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The long run: FLYBY_SOFTLANES_TIMES=N runs each test's sets N times over
// (the suite runs them once), FLYBY_SOFTLANES_SEED=S draws other ones.
long long times() {
    const char *text = std::getenv("FLYBY_SOFTLANES_TIMES");
    return text ? std::max(1LL, std::atoll(text)) : 1;
}
std::uint64_t seed(std::uint64_t own) {
    const char *text = std::getenv("FLYBY_SOFTLANES_SEED");
    return text ? own * 1000003u + std::strtoull(text, nullptr, 0) : own;
}

} // namespace

TEST(SoftLanes, SquaresAndInverseCubesFourAtOnceAreTheOperationsOneAtATime) {
    fusedgen gen(seed(17));
    long long wrong = 0;
    for (int n = 0; n < 250'000 * times(); ++n) {
        const fusedcase c = gen.next(), d = gen.next();
        const fusedwork::quads a = {c.a, c.a2, d.a, d.a2}, b = {c.b, c.b2, d.b, d.b2};
        const fusedwork::quads squares = softsquaresums(a, b);
        const fusedwork::quads roots = {c.s, c.s2, d.s, d.s2};
        double k[4];
        softinversecubes(roots, k);
        for (int i = 0; i < 4; ++i) {
            const double square = extshapes::squaresum<softext>(a[i], b[i]);
            const double cube = extshapes::inversecube<softext, softroot>(roots[i]);
            wrong += !same(squares[i], square) + !same(k[i], cube);
            if (!same(squares[i], square) || !same(k[i], cube)) {
                ADD_FAILURE() << std::hexfloat << "lane " << i << ": " << a[i] << "^2 + " << b[i]
                              << "^2 = " << squares[i] << " not " << square << "; 1/root("
                              << roots[i] << ")^3 = " << k[i] << " not " << cube;
                ASSERT_LT(wrong, 10);
            }
        }
    }
}

TEST(SoftLanes, RootsFourAtOnceAreTakenWhereShortrootTakesThem) {
    fusedgen gen(seed(31));
    std::mt19937_64 g(seed(37));
    const double edges[] = {
        0.0,      -0.0,      1.0, -1.0, 0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp+1023,
        INFINITY, -INFINITY, NAN, 4e6,  2e6,       0x1p-600,  0x1p600};
    for (int n = 0; n < 500'000 * times(); ++n) {
        const fusedcase c = gen.next(), d = gen.next();
        fusedwork::quads a = {c.s, c.s2, d.s, d.s2};
        if (n % 16 == 0) {
            a[g() % 4] = edges[g() % std::size(edges)];
        }
        if (n % 16 == 1) {
            a[g() % 4] = std::bit_cast<double>(g()); // any bits
        }
        const fusedwork::quads y = fusedwork::roots(a);
        const int taken = fusedwork::shortrootlanes(a, y);
        for (int i = 0; i < 4; ++i) {
            double result;
            const bool one = fusedwork::shortroot(a[i], y[i], result);
            ASSERT_EQ((taken >> i & 1) != 0, one) << std::hexfloat << a[i];
        }
    }
}

#if defined(FLYBY_OCTLANES)
TEST(SoftLanes, EightAtOnceAreTheOperationsOneAtATime) {
    fusedgen gen(seed(41));
    std::mt19937_64 g(seed(43));
    for (int n = 0; n < 125'000 * times(); ++n) {
        fusedwork::octs a, b, roots;
        for (int i = 0; i < 8; i += 2) {
            const fusedcase c = gen.next();
            a[i] = c.a;
            a[i + 1] = c.a2;
            b[i] = c.b;
            b[i + 1] = c.b2;
            roots[i] = c.s;
            roots[i + 1] = c.s2;
        }
        if (n % 16 == 0) {
            roots[g() % 8] = std::bit_cast<double>(g()); // any bits
        }
        const fusedwork::octs squares = softsquaresums(a, b);
        double k[8];
        softinversecubes(roots, k);
        const fusedwork::octs y = fusedwork::roots(roots);
        const int taken = fusedwork::shortrootlanes(roots, y);
        for (int i = 0; i < 8; ++i) {
            double result;
            ASSERT_EQ((taken >> i & 1) != 0, fusedwork::shortroot(roots[i], y[i], result))
                << std::hexfloat << roots[i];
            ASSERT_TRUE(same(squares[i], extshapes::squaresum<softext>(a[i], b[i])))
                << std::hexfloat << a[i] << " " << b[i];
            ASSERT_TRUE(same(k[i], extshapes::inversecube<softext, softroot>(roots[i])))
                << std::hexfloat << roots[i];
        }
    }
}
#endif

TEST(SoftLanes, RowsOfPullsAreTheOperationsOneAtATime) {
    fusedgen gen(seed(23));
    std::mt19937_64 g(seed(29));
    constexpr int capacity = 20;
    long long wrong = 0, rows = 0;
    for (int n = 0; n < 40'000 * times(); ++n) {
        const int count = static_cast<int>(g() % (capacity + 1));
        const bool cancel = g() % 2 == 0; // each pull near the sums so far
        std::int16_t gm[capacity];
        double dx[capacity], dy[capacity], k[capacity];
        const fusedcase start = gen.next();
        double sx = start.c, sy = start.c2; // the sums one operation at a time
        for (int i = 0; i < capacity; ++i) {
            const fusedcase c = gen.next();
            gm[i] = c.gm;
            k[i] = c.k;
            dx[i] = c.d;
            dy[i] = c.d2;
            const double product = static_cast<double>(gm[i]) * k[i];
            if (cancel && std::isfinite(sx) && std::isfinite(sy) && product != 0 &&
                std::isfinite(product)) {
                // A few places from cancelling the sums exactly.
                dx[i] =
                    std::bit_cast<double>(std::bit_cast<std::uint64_t>(sx / product) + g() % 5 - 2);
                dy[i] =
                    std::bit_cast<double>(std::bit_cast<std::uint64_t>(sy / product) + g() % 5 - 2);
            }
            if (i < count) {
                sx = extshapes::lessproduct<softext>(sx, gm[i], dx[i], k[i]);
                sy = extshapes::lessproduct<softext>(sy, gm[i], dy[i], k[i]);
            }
        }
        double ax = start.c, ay = start.c2;
        softlessproductsall<capacity>(ax, ay, gm, dx, dy, k, count);
        ++rows;
        if (!same(ax, sx) || !same(ay, sy)) {
            ++wrong;
            ADD_FAILURE() << std::hexfloat << count << " planets" << (cancel ? ", cancelling" : "")
                          << ": " << ax << ", " << ay << " not " << sx << ", " << sy;
            ASSERT_LT(wrong, 10);
        }
    }
    EXPECT_EQ(rows, 40'000 * times());
}

#else
TEST(SoftLanes, NotBuiltHere) {
    GTEST_SKIP() << "built without 256-bit vectors: the lanes step is not in this build";
}
#endif
