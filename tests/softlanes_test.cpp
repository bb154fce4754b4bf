// The four-lane entry points of the software type (built as the lanes step
// builds them) against the operations one at a time: squares and inverse
// cubes four at once, and whole rows of planets' pulls taken off the sums,
// on operands weighted toward what the short paths must turn down, and rows
// where each planet's pull nearly cancels the sums so far.
#include "yardsticks/fusedcases.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>

#if defined(FLYBY_QUADLANES)

namespace {

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

TEST(SoftLanes, SquaresAndInverseCubesFourAtOnceAreTheOperationsOneAtATime) {
    fusedgen gen(17);
    long long wrong = 0;
    for (int n = 0; n < 250'000; ++n) {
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
    fusedgen gen(31);
    std::mt19937_64 g(37);
    const double edges[] = {
        0.0,      -0.0,      1.0, -1.0, 0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp+1023,
        INFINITY, -INFINITY, NAN, 4e6,  2e6,       0x1p-600,  0x1p600};
    for (int n = 0; n < 500'000; ++n) {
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

TEST(SoftLanes, RowsOfPullsAreTheOperationsOneAtATime) {
    fusedgen gen(23);
    std::mt19937_64 g(29);
    constexpr int capacity = 20;
    long long wrong = 0, rows = 0;
    for (int n = 0; n < 40'000; ++n) {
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
    EXPECT_EQ(rows, 40'000);
}

#else
TEST(SoftLanes, NotBuiltHere) {
    GTEST_SKIP() << "built without 256-bit vectors: the lanes step is not in this build";
}
#endif
