// Operands that hold the software type's fused expressions (sim/softfused.h)
// against the same expressions one operation at a time, and against the x87
// where there is one: random doubles weighted toward what the short paths
// must turn down (results a hair from halfway between doubles, roots near
// a tie, cancelling sums, zeros, subnormals, infinities, NaNs and the edges
// of the short paths' ranges).
#pragma once

#include "sim/extshapes.h"
#include "sim/softfused.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

// One set of operands for the six expressions; those worked in pairs have
// a second of each operand that is not shared (a2, b2 beside a, b ...).
struct fusedcase {
    double a, b, a2, b2;     // squaresum(a, b), and the pair
    double s, s2;            // roundroot(s), inversecube(s) and s2
    double c, d, c2, d2, k;  // lessproduct(c, gm, d, k) and (c2, gm, d2, k)
    std::int16_t gm;         //
    double v, x, v2, x2, dt; // addproduct(v, x, dt) and (v2, x2, dt)
    double probe;            // difference(probe, planet)
    std::int16_t planet;     //
};

class fusedgen {
  public:
    explicit fusedgen(std::uint64_t seed) : g(seed) {}

    fusedcase next() {
        fusedcase f;
        squareoperands(f.a, f.b);
        squareoperands(f.a2, f.b2);
        f.s = root();
        f.s2 = root();
        f.gm = strength();
        f.k = real(static_cast<int>(g() % 40) - 36);
        productoperands(f.c, f.d, f.gm, f.k);
        productoperands(f.c2, f.d2, f.gm, f.k);
        f.dt = g() % 4 != 0 ? 0.25 : real(static_cast<int>(g() % 8) - 6);
        moveoperands(f.v, f.x, f.dt);
        moveoperands(f.v2, f.x2, f.dt);
        f.planet = static_cast<std::int16_t>(g() % 4 == 0 ? g() : g() % 700);
        f.probe = offset(f.planet);
        return f;
    }

  private:
    std::mt19937_64 g;

    void squareoperands(double &a, double &b) {
        a = real(static_cast<int>(g() % 24) - 8);
        b = g() % 2 == 0 ? scaled(real(0), a, 72) : real(static_cast<int>(g() % 24) - 8);
    }
    void productoperands(double &c, double &d, std::int16_t gm, double k) {
        d = real(static_cast<int>(g() % 24) - 8);
        c = near(static_cast<double>(gm) * d * k);
    }
    void moveoperands(double &v, double &x, double dt) {
        x = real(static_cast<int>(g() % 24) - 12);
        v = near(-x * dt);
    }

    std::uint64_t fraction() {
        std::uint64_t m = g() & ((std::uint64_t(1) << 52) - 1);
        const unsigned j = static_cast<unsigned>(g() % 52) + 1;
        switch (g() % 6) {
        case 0: // few bits: exact products, sums that tie
            m = m >> j << j;
            break;
        case 1: // a run of ones
            m |= (std::uint64_t(1) << j) - 1;
            break;
        case 2: // a half at some place
            m = (m >> j << j) | (std::uint64_t(1) << (j - 1));
            break;
        default:
            break;
        }
        return m;
    }

    // Mostly a normal double near 2^e, sometimes anything at all.
    double real(int e) {
        const std::uint64_t sign = g() % 2 == 0 ? 0 : std::uint64_t(1) << 63;
        int field = 1023 + e + static_cast<int>(g() % 5) - 2;
        switch (g() % 24) {
        case 0:
            return std::bit_cast<double>(sign); // a zero
        case 1:
            field = 0; // subnormal
            break;
        case 2:
            field = 0x7ff; // infinity or NaN
            if (g() % 2 == 0) {
                return std::bit_cast<double>(sign | (std::uint64_t(0x7ff) << 52));
            }
            break;
        case 3:
            field = static_cast<int>(g() % 0x7ff); // any exponent
            break;
        case 4: { // the edges of the short paths: the least k, the least result, the
                  // squares whose inverse cubes the double arithmetic takes
            const int edges[] = {124, 55, 2046, 1023 - 600, 1023 + 600};
            field = edges[g() % 5] + static_cast<int>(g() % 5) - 2;
            field = field > 2046 ? 2046 : field;
            break;
        }
        default:
            break;
        }
        return std::bit_cast<double>(sign | (std::uint64_t(field) << 52) | fraction());
    }

    // x brought within 2^-span .. 2^span of y's size (a zero has no size to
    // bring: ilogb gives it INT_MIN).
    double scaled(double x, double y, int span) {
        const int e = std::ilogb(y);
        if (!std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0 || e < -900 || e > 900) {
            return x;
        }
        return std::ldexp(std::ldexp(x, -std::ilogb(x)),
                          e + static_cast<int>(g() % static_cast<std::uint64_t>(2 * span)) - span);
    }

    // Near y: a few places from it or from -y (sums that cancel), a power of
    // two away, a zero (the first planet's sum, a probe at rest), or apart.
    double near(double y) {
        if (!std::isfinite(y) || y == 0) {
            return real(0);
        }
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
        switch (g() % 8) {
        case 0:
        case 1:
            return std::bit_cast<double>(bits + static_cast<std::uint64_t>(g() % 9) - 4);
        case 2:
            return -std::bit_cast<double>(bits + static_cast<std::uint64_t>(g() % 9) - 4);
        case 3:
            return std::ldexp(g() % 2 == 0 ? y : -y, static_cast<int>(g() % 140) - 70);
        case 4:
            return 0.0;
        case 5:
            return scaled(real(0), y, 72);
        default:
            return real(static_cast<int>(g() % 24) - 8);
        }
    }

    // Arguments of the roots: squares a hair from the square of a halfway
    // point (roots near a tie), exact squares, or any double.
    double root() {
        const int e = static_cast<int>(g() % 40) - 20;
        switch (g() % 4) {
        case 0: {
            const std::uint64_t y = (std::uint64_t(1) << 52) | fraction();
            const std::uint64_t m = 2 * y + 1; // 54 bits
            const auto square = static_cast<__uint128_t>(m) * m;
            const int shift = static_cast<int>(square >> 107) != 0 ? 55 : 54;
            const auto top53 =
                static_cast<std::int64_t>(square >> shift) + static_cast<std::int64_t>(g() % 7) - 3;
            return std::ldexp(static_cast<double>(top53), 2 * e);
        }
        case 1: {
            const double r = static_cast<double>((g() >> 37) | 1);
            return std::ldexp(r * r, 2 * e);
        }
        default:
            return std::fabs(real(e));
        }
    }

    // Probes where the offset from a planet needs more than 53 bits: below
    // 16 and from 2^63 on, near the planet, and anywhere.
    double offset(std::int16_t planet) {
        switch (g() % 4) {
        case 0:
            return real(static_cast<int>(g() % 70) - 66);
        case 1:
            return real(static_cast<int>(g() % 8) + 60);
        case 2:
            return planet + real(static_cast<int>(g() % 60) - 50);
        default:
            return real(static_cast<int>(g() % 24) - 8);
        }
    }

    std::int16_t strength() {
        switch (g() % 8) {
        case 0:
            return static_cast<std::int16_t>(g()); // any word
        case 1: {
            const std::int16_t edges[] = {0, 1, -1, 32767, -32768, 16384, -16384, 2};
            return edges[g() % 8];
        }
        default:
            return static_cast<std::int16_t>(1000 + g() % 7000); // as generated
        }
    }
};

#if LDBL_MANT_DIG == 64
inline long double hardroot(double a) {
    return std::sqrt(static_cast<long double>(a));
}
#endif

// Differences of one expression: against the operations one at a time, and
// against the x87.
struct fusedcount {
    long long results = 0, slow = 0, hard = 0;
};
constexpr int expressions = 6;
inline const char *const expressionnames[expressions] = {"squaresum",   "roundroot",  "inversecube",
                                                         "lessproduct", "addproduct", "difference"};

// Runs each expression of c three ways; adds the differences to counts and
// prints the first few of them.
inline void checkfused(const fusedcase &c, fusedcount (&counts)[expressions], int &printed) {
    const auto same = [](double x, double y) {
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    };
    const auto compare = [&](int which, double fused, double slow, double hard) {
        // Which NaN the x87 hands on from two depends on the order the
        // compiler gave the operands; the software type's choice is the
        // x87's for the order written.
        const bool sameslow = same(fused, slow),
                   samehard = same(fused, hard) || (std::isnan(fused) && std::isnan(hard));
        ++counts[which].results;
        counts[which].slow += sameslow ? 0 : 1;
        counts[which].hard += samehard ? 0 : 1;
        if ((!sameslow || !samehard) && printed < 10) {
            ++printed;
            std::printf("%s: fused %a, one at a time %a, x87 %a; a %a b %a s %a c %a gm %d d %a "
                        "k %a v %a x %a dt %a probe %a planet %d; a2 %a b2 %a s2 %a c2 %a d2 %a "
                        "v2 %a x2 %a\n",
                        expressionnames[which], fused, slow, hard, c.a, c.b, c.s, c.c, c.gm, c.d,
                        c.k, c.v, c.x, c.dt, c.probe, c.planet, c.a2, c.b2, c.s2, c.c2, c.d2, c.v2,
                        c.x2);
        }
    };
#if LDBL_MANT_DIG == 64
    using hard = long double;
#define FLYBY_HARD(expression) expression
#else
#define FLYBY_HARD(expression) slow
#endif
    {
        const double slow = extshapes::squaresum<softext>(c.a, c.b);
        compare(0, softsquaresum(c.a, c.b), slow,
                FLYBY_HARD((extshapes::squaresum<hard>(c.a, c.b))));
    }
    {
        const fusedwork::doubles both =
            softsquaresums(fusedwork::doubles{c.a, c.a2}, fusedwork::doubles{c.b, c.b2});
        const double pairs[2][2] = {{c.a, c.b}, {c.a2, c.b2}};
        for (int i = 0; i < 2; ++i) {
            const double slow = extshapes::squaresum<softext>(pairs[i][0], pairs[i][1]);
            compare(0, both[i], slow,
                    FLYBY_HARD((extshapes::squaresum<hard>(pairs[i][0], pairs[i][1]))));
        }
    }
    {
        const double slow = extshapes::roundroot<softext, softroot>(c.s);
        compare(1, softroundroot(c.s), slow,
                FLYBY_HARD((extshapes::roundroot<hard, hardroot>(c.s))));
    }
    {
        // Both ways of the division, whichever this processor's flight takes.
        double k[2][2];
        softinversecubesby<true>(fusedwork::doubles{c.s, c.s2}, k[0][0], k[0][1]);
        softinversecubesby<false>(fusedwork::doubles{c.s, c.s2}, k[1][0], k[1][1]);
        const double squares[2] = {c.s, c.s2};
        for (int i = 0; i < 2; ++i) {
            const double slow = extshapes::inversecube<softext, softroot>(squares[i]);
            for (const auto &way : k) {
                compare(2, way[i], slow,
                        FLYBY_HARD((extshapes::inversecube<hard, hardroot>(squares[i]))));
            }
        }
    }
    {
        double sums[2] = {c.c, c.c2};
        softlessproducts(sums[0], sums[1], c.gm, c.d, c.d2, c.k);
        const double operands[2][2] = {{c.c, c.d}, {c.c2, c.d2}};
        for (int i = 0; i < 2; ++i) {
            const double slow =
                extshapes::lessproduct<softext>(operands[i][0], c.gm, operands[i][1], c.k);
            compare(3, sums[i], slow,
                    FLYBY_HARD(
                        (extshapes::lessproduct<hard>(operands[i][0], c.gm, operands[i][1], c.k))));
        }
    }
    {
        double moved[2];
        softaddproducts(c.v, c.v2, c.x, c.x2, c.dt, moved[0], moved[1]);
        const double operands[2][2] = {{c.v, c.x}, {c.v2, c.x2}};
        for (int i = 0; i < 2; ++i) {
            const double slow =
                extshapes::addproduct<softext>(operands[i][0], operands[i][1], c.dt);
            compare(
                4, moved[i], slow,
                FLYBY_HARD((extshapes::addproduct<hard>(operands[i][0], operands[i][1], c.dt))));
        }
    }
    {
        const double slow = extshapes::difference<softext>(c.probe, c.planet);
        compare(5, softdifference(c.probe, c.planet), slow,
                FLYBY_HARD((extshapes::difference<hard>(c.probe, c.planet))));
    }
#undef FLYBY_HARD
}
