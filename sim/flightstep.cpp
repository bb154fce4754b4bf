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
#include "sim/flightstep.h"

#include "screen/screen.h"
#include "sim/extended.h"
#include "sim/low16.h"
#include "sim/random.h"

#include <cmath>

namespace {

constexpr double proximitystart = 1000.0;
constexpr double escapesquare = escapedistance * escapedistance;
constexpr double colourreach = 1650.0; // ddr / 10 < 165
constexpr int colourdivisor = 10;

inline bool exactoffsets(double x) {
    const double a = std::fabs(x);
    return (a >= 16.0 && a < 0x1p63) || x == 0.0;
}

template <bool exact> inline double offset(double x, std::int16_t planet) {
    if constexpr (exact) {
        return x - static_cast<double>(planet);
    } else {
        return difference(x, planet);
    }
}

inline bool escapes(double square) {
    return (square > escapesquare) | (square == 0.0);
}

#if defined(FLYBY_SOFT_EXTENDED)
// The planets' pulls taken off the sums ax and ay; whether any planet is
// too far or hit. The software type works two planets side by side, up to
// their inverse cubes: the root, products and division of one planet are
// a long chain of some 130 instructions, which the processor's window holds
// only one or two of, and two in one stretch of code keep it busy.
inline bool pulls(const planettable &p, double (&dx)[planetcapacity], double (&dy)[planetcapacity],
                  double &ax, double &ay) {
    static_assert(planetcapacity % 2 == 0, "an odd count's partner needs a slot of its own");
    const int count = p.planetcount;
    double k[planetcapacity];
    bool escaped = false;
    if (count > 0 && count % 2 != 0) { // a partner for the last: neither hit nor far
        dx[count] = proximitystart;
        dy[count] = proximitystart;
    }
    // The sums in locals: through the references the compiler must store and
    // load them again each planet (they might be the offsets), and the
    // store's forwarding would sit on the one serial chain of the step.
    double sx = ax, sy = ay;
    for (int i = 0; i < count; i += 2) {
        double square[2];
        squaresums(dx + i, dy + i, square);
        escaped |= escapes(square[0]);
        escaped |= escapes(square[1]);
        inversecubes(square, k + i);
    }
    for (int i = 0; i < count; ++i) {
        lessproducts(sx, sy, p.planetgm[i], dx[i], dy[i], k[i]);
    }
    ax = sx;
    ay = sy;
    return escaped;
}
#else
// As above, on the x87: each planet's term added while the square, root and
// inverse cube of the planet three places on are taken (the first three
// before the sums begin), so that the long root and division chains of
// several planets are in flight beside the serial sums. Three was the best
// of 1 to 12 measured (docs/performance.md).
inline bool pulls(const planettable &p, const double (&dx)[planetcapacity],
                  const double (&dy)[planetcapacity], double &ax, double &ay) {
    const int count = p.planetcount;
    double k[planetcapacity];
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

template <bool exact>
inline stepresult attract(simstate &s, trailpixel &pixel, double x, double y) {
    const planettable &p = s.planets;
    const int count = p.planetcount;
    double dx[planetcapacity], dy[planetcapacity];
    double ddx = proximitystart, ddy = proximitystart;
    for (int i = 0; i < count; ++i) {
        dx[i] = offset<exact>(x, p.planetx[i]);
        dy[i] = offset<exact>(y, p.planety[i]);
        ddx = dx[i] < ddx ? dx[i] : ddx;
        ddy = dy[i] < ddy ? dy[i] : ddy;
    }
    double ax = 0.0, ay = 0.0;
    const bool escaped = pulls(p, dx, dy, ax, ay);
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

inline stepresult step(simstate &s, trailpixel &pixel) {
    double x, y;
    addproducts(s.x, s.y, s.vx, s.vy, s.dt, x, y);
    s.x = x;
    s.y = y;
    if (exactoffsets(x) && exactoffsets(y)) [[likely]] {
        return attract<true>(s, pixel, x, y);
    }
    return attract<false>(s, pixel, x, y);
}

} // namespace

stepresult advanceprobe(simstate &s, trailpixel &pixel) {
    return step(s, pixel);
}

stepresult flightstep(simstate &s) {
    trailpixel pixel;
    const stepresult result = step(s, pixel);
    if (result == stepresult::plotted) {
        putpixel(pixel.x, pixel.y, pixel.colour);
    }
    return result;
}

stepresult flysteps(simstate &s, long long &count) {
    const long long wanted = count;
    for (long long i = 0; i < wanted; ++i) {
        trailpixel pixel;
        if (step(s, pixel) == stepresult::escaped) {
            count = i + 1;
            return stepresult::escaped;
        }
        putpixel(pixel.x, pixel.y, pixel.colour);
    }
    return stepresult::plotted;
}
