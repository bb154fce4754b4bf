// The flight step's body, compiled once for each way of working the
// extended intermediates (sim/steppaths.h): the including file names the
// number type first (sim/hardext.h or sim/softshapes.h).
//
// Every assignment is worked in extended precision (ext) and rounded
// to double when stored; square roots and ceilings take double arguments.
// The root itself is an intermediate like any other: taken in extended
// precision and rounded once, when the result is stored. The assignments
// are the named expressions of sim/extended.h (squaresum, inversecube,
// lessproduct, ...), which the x87 works as written and the software type
// works whole.
// The build keeps -ffp-contract=off so no fused multiply-add changes a digit.
//
// The step is laid out for speed without moving a bit of any result:
// - The planets' terms are independent up to the ax and ay sums, which are
//   added in index order as written. Offsets of every planet come first;
//   then the squares, roots and inverse cubes, laid out so that the long
//   chains of several planets are in flight at once (for each type its own
//   way, below), and the sums. A planet's two terms, and the two components
//   of a velocity or position, are worked as one pair.
// - An escape drops the whole step whichever planet causes it, and nothing
//   else the loop does is seen when it does (no random value is drawn
//   before it), so the escape tests are gathered and decided after the
//   loop. The test is on the squared distance: the root is monotonic and
//   correctly rounded both times, 2000 is exact, and the root of the double
//   above 4e6 rounds above 2000 (by 0.51 of its last place), so
//   dr > 2000 exactly when the square is above 4e6; dr is 0 only for 0.
// - dx = x - planetx is exact in extended precision for 16 <= |x| < 2^63
//   and for x = 0 (the difference of a double and a 16-bit integer then
//   needs at most 64 significant bits), so one rounding to double gives it
//   and a double subtraction is the same number.
// - The colour: with ddr < 1650 the extended quotient ddr/10 is below 165
//   and never rounds up to it, and whether it lies at or below an integer
//   n survives both roundings (10n is exact, and a ddr above it is a whole
//   last place above, which no rounding of the quotient takes back). So
//   the colour is the smallest n with ddr <= 10n: ceil(ceil(ddr) / 10), in
//   integers, with no division on the divider the roots need.
#pragma once

#include "screen/screen.h"
#include "sim/flightstep.h"
#include "sim/lane.h"
#include "sim/low16.h"
#include "sim/random.h"

#include <algorithm>
#include <cmath>

FLYBY_LANEBEGIN

namespace stepbody {

constexpr double proximitystart = 1000.0;
constexpr double escapesquare = escapedistance * escapedistance;
constexpr double colourreach = 1650.0; // ddr / 10 < 165
constexpr int colourdivisor = 10;

inline bool exactoffsets(double x) {
    const double a = std::fabs(x);
    return (a >= 16.0 && a < 0x1p63) || x == 0.0;
}

// The planets' coordinates as doubles, converted once for a run of steps
// rather than planet by planet in every step.
// Room for the planets and their partners up to a whole number of groups
// worked side by side.
#if defined(FLYBY_SOFTSHAPES)
constexpr int slots = (planetcapacity + lanes - 1) / lanes * lanes;
#else
constexpr int slots = planetcapacity;
#endif

struct planetdoubles {
    double x[slots], y[slots];
};

inline void convertplanets(const planettable &p, planetdoubles &d) {
    for (int i = 0; i < slots; ++i) {
        d.x[i] = i < planetcapacity ? p.planetx[i] : 0;
        d.y[i] = i < planetcapacity ? p.planety[i] : 0;
    }
}

inline bool escapes(double square) {
    return (square > escapesquare) | (square == 0.0);
}

#if defined(FLYBY_SOFTSHAPES)
// The planets' pulls taken off the sums ax and ay; whether any planet is
// too far or hit. The software type works two planets side by side, up to
// their inverse cubes: the root, products and division of one planet are
// a long chain of some 130 instructions, which the processor's window holds
// only one or two of, and two in one stretch of code keep it busy.
#if defined(FLYBY_QUADLANES)
// With 256-bit vectors, four planets side by side: their squares, inverse
// cubes and products (softfused.h's pull rows), each four found while the
// sums of the four before run, which leave most of the processor idle
// waiting on one another.
inline bool pulls(const planettable &p, double (&dx)[slots], double (&dy)[slots], double &ax,
                  double &ay, bool padded) {
    const int count = p.planetcount;
    double k[slots];
    bool escaped = false;
    for (int i = count; !padded && i > 0 && i % lanes != 0; ++i) { // partners: neither hit nor far
        dx[i] = proximitystart;
        dy[i] = proximitystart;
    }
    pullrow<slots> row;
    const auto group = [&](int i) __attribute__((always_inline)) {
#if defined(FLYBY_OCTLANES)
        const fusedwork::octs square = softsquaresums(fusedwork::octs(_mm512_loadu_pd(dx + i)),
                                                      fusedwork::octs(_mm512_loadu_pd(dy + i)));
        escaped |= (_mm512_cmp_pd_mask(square, _mm512_set1_pd(escapesquare), _CMP_GT_OQ) |
                    _mm512_cmp_pd_mask(square, _mm512_setzero_pd(), _CMP_EQ_OQ)) != 0;
        softinversecubes(square, k + i);
        rowproducts(row, p.planetgm, dx, dy, k, i);
        if (i + 4 < count) { // the strengths past the last planet are not there to read
            rowproducts(row, p.planetgm, dx, dy, k, i + 4);
        }
#else
        using fusedwork::loadquad;
        const fusedwork::quads square = softsquaresums(loadquad(dx + i), loadquad(dy + i));
        const __m256d far = _mm256_cmp_pd(square, _mm256_set1_pd(escapesquare), _CMP_GT_OQ);
        const __m256d hit = _mm256_cmp_pd(square, _mm256_setzero_pd(), _CMP_EQ_OQ);
        escaped |= _mm256_movemask_pd(_mm256_or_pd(far, hit)) != 0;
        softinversecubes(square, k + i);
        rowproducts(row, p.planetgm, dx, dy, k, i);
#endif
    };
    fusedwork::doubles sums = {ax, ay};
    // Every slot read up to the next multiple of four has been written (the
    // partners' offsets, the four inverse cubes of each group), which GCC
    // cannot follow; zeroing the arrays to quiet it cost three string stores
    // a step.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    if (count > 0) {
        group(0);
    }
    for (int i = 0; i < count; i += lanes) {
        if (i + lanes < count) {
            group(i + lanes);
        }
        rowsums(row, sums, i, std::min(i + lanes, count));
    }
    rowfinish(row, sums, ax, ay, p.planetgm, dx, dy, k, count);
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return escaped;
}
#else
inline bool pulls(const planettable &p, double (&dx)[slots], double (&dy)[slots], double &ax,
                  double &ay, bool) {
    static_assert(planetcapacity % lanes == 0,
                  "the last planets' partners need slots of their own");
    const int count = p.planetcount;
    double k[slots];
    bool escaped = false;
    for (int i = count; i > 0 && i % lanes != 0; ++i) { // partners: neither hit nor far
        dx[i] = proximitystart;
        dy[i] = proximitystart;
    }
    // The sums in locals: through the references the compiler must store and
    // load them again each planet (they might be the offsets), and the
    // store's forwarding would sit on the one serial chain of the step.
    double sx = ax, sy = ay;
    for (int i = 0; i < count; i += lanes) {
        double square[lanes];
        squaresums(dx + i, dy + i, square);
        for (const double planet : square) {
            escaped |= escapes(planet);
        }
        inversecubes(square, k + i);
    }
    for (int i = 0; i < count; ++i) {
        lessproducts(sx, sy, p.planetgm[i], dx[i], dy[i], k[i]);
    }
    ax = sx;
    ay = sy;
    return escaped;
}
#endif
#else
// As above, on the x87: each planet's term added while the square, root and
// inverse cube of the planet three places on are taken (the first three
// before the sums begin), so that the long root and division chains of
// several planets are in flight beside the serial sums. Three was the best
// of 1 to 12 measured (docs/performance.md).
inline bool pulls(const planettable &p, const double (&dx)[slots], const double (&dy)[slots],
                  double &ax, double &ay, bool) {
    const int count = p.planetcount;
    double k[slots];
    bool escaped = false;
    const auto inversecubeof = [&](int i) {
        const double square = squaresum(dx[i], dy[i]);
        escaped |= escapes(square);
        k[i] = inversecube(square);
    };
    constexpr int ahead = 3; // planets between a root taken and its term added
    for (int i = 0; i < count && i < ahead; ++i) {
        inversecubeof(i);
    }
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count) {
            inversecubeof(i + ahead);
        }
        lessproducts(ax, ay, p.planetgm[i], dx[i], dy[i], k[i]);
    }
    return escaped;
}
#endif

#if defined(FLYBY_QUADLANES)
constexpr bool quadlanes = true;
// The exact offsets (x - planetx, y - planety in doubles) four planets at a
// time, the slots past the last planet up to the next multiple of four set
// to the partners' 1000 (which leaves the least offsets as they are), and
// the least of each: written whole, so that the squares' four-wide loads
// take them straight from these stores. The least of finite values is the
// same in any order, but for the sign of a zero, which only its square
// sees.
inline void quadoffsets(const planetdoubles &d, int count, double x, double y, double (&dx)[slots],
                        double (&dy)[slots], double &ddx, double &ddy) {
    using fusedwork::quads;
    const quads partner = quads{} + proximitystart;
    quads leastx = partner, leasty = partner;
    for (int i = 0; i < (count + lanes - 1) / lanes * lanes; i += 4) {
        const __m256d live =
            _mm256_cmp_pd(_mm256_set_pd(i + 3, i + 2, i + 1, i), _mm256_set1_pd(count), _CMP_LT_OQ);
        const quads ox =
            _mm256_blendv_pd(partner, (quads{} + x) - fusedwork::loadquad(d.x + i), live);
        const quads oy =
            _mm256_blendv_pd(partner, (quads{} + y) - fusedwork::loadquad(d.y + i), live);
        _mm256_storeu_pd(dx + i, ox);
        _mm256_storeu_pd(dy + i, oy);
        leastx = _mm256_min_pd(leastx, ox);
        leasty = _mm256_min_pd(leasty, oy);
    }
    for (int i = 0; i < 4; ++i) {
        ddx = leastx[i] < ddx ? leastx[i] : ddx;
        ddy = leasty[i] < ddy ? leasty[i] : ddy;
    }
}
#else
constexpr bool quadlanes = false;
#endif

template <bool exact>
inline stepresult attract(simstate &s, const planetdoubles &d, trailpixel &pixel, double x,
                          double y) {
    const planettable &p = s.planets;
    const int count = p.planetcount;
    double dx[slots], dy[slots];
    double ddx = proximitystart, ddy = proximitystart;
#if defined(FLYBY_QUADLANES)
    if constexpr (exact) {
        quadoffsets(d, count, x, y, dx, dy, ddx, ddy);
    }
#endif
    for (int i = 0; i < count && !(quadlanes && exact); ++i) {
        if constexpr (exact) {
            dx[i] = x - d.x[i];
            dy[i] = y - d.y[i];
        } else {
            dx[i] = difference(x, p.planetx[i]);
            dy[i] = difference(y, p.planety[i]);
        }
        ddx = dx[i] < ddx ? dx[i] : ddx;
        ddy = dy[i] < ddy ? dy[i] : ddy;
    }
    double ax = 0.0, ay = 0.0;
    const bool escaped = pulls(p, dx, dy, ax, ay, quadlanes && exact);
    if (escaped || !std::isfinite(x) || !std::isfinite(y)) {
        return stepresult::escaped; // the sums go with the step
    }
    s.ax = ax;
    s.ay = ay;

    const double ddr = roundroot(squaresum(ddx, ddy));
    double vx, vy;
    addproducts(s.vx, s.vy, ax, ay, s.dt, vx, vy);
    if (!std::isfinite(vx) || !std::isfinite(vy)) {
        return stepresult::escaped;
    }
    s.vx = vx;
    s.vy = vy;

    pixel.colour = ddr < colourreach
                       ? (static_cast<int>(std::ceil(ddr)) + colourdivisor - 1) / colourdivisor
                       : randbelow(s, 15) + 1;
    pixel.x = pixelof(x);
    pixel.y = pixelof(y);
    return stepresult::plotted;
}

inline stepresult step(simstate &s, const planetdoubles &d, trailpixel &pixel) {
    double x, y;
    addproducts(s.x, s.y, s.vx, s.vy, s.dt, x, y);
    s.x = x;
    s.y = y;
    if (exactoffsets(x) && exactoffsets(y)) [[likely]] {
        return attract<true>(s, d, pixel, x, y);
    }
    return attract<false>(s, d, pixel, x, y);
}

inline stepresult advance(simstate &s, trailpixel &pixel) {
    planetdoubles d;
    convertplanets(s.planets, d);
    return step(s, d, pixel);
}

inline stepresult fly(simstate &s, long long &count) {
    planetdoubles d;
    convertplanets(s.planets, d);
    const long long wanted = count;
    for (long long i = 0; i < wanted; ++i) {
        trailpixel pixel;
        if (step(s, d, pixel) == stepresult::escaped) {
            count = i + 1;
            return stepresult::escaped;
        }
        putpixel(pixel.x, pixel.y, pixel.colour);
    }
    return stepresult::plotted;
}

} // namespace stepbody

FLYBY_LANEEND
