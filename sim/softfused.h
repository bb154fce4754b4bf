// The flight's expressions (sim/extshapes.h) over the software extended
// type, worked whole: each result is found to some 2^-60 of its size by
// double arithmetic with exact error terms (or, for the inverse cube, by one
// integer division), and taken where it lies too far from a halfway point
// between doubles for the expression's roundings at 64 bits to move it
// across; the type's per-operation roundings then give the same double.
// Near a halfway point, and wherever an operand or the result leaves the
// ranges below (zeros, subnormals, infinities, NaNs, huge or tiny values),
// the expression is worked one operation at a time.
#pragma once

#include "sim/extshapes.h"
#include "sim/softext.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace fusedwork {

using extwork::top;
using extwork::u128;

// The same expressions one operation at a time, out of line.
double differenceslow(double x, std::int16_t planet);
double squaresumslow(double a, double b);
double roundrootslow(double a);
double inversecubeslow(double square);
double lessproductslow(double a, std::int16_t gm, double d, double k);
double addproductslow(double v, double a, double dt);

constexpr std::uint64_t fractionmask = (std::uint64_t(1) << 52) - 1;
constexpr std::uint64_t exponentmask = std::uint64_t(0x7ff) << 52;

inline std::uint64_t bitsof(double a) {
    return bitcast<std::uint64_t>(a);
}

// The operands need no range test of their own where nothing multiplies
// an error term: a product that overflows makes the result infinite or a
// NaN, which settled turns down, and each one that underflows is off by at
// most 2^-1074, far inside the 2^-10 of half a place that settled allows
// to spare (a half place is 2^-1022 or more there). k's error terms are
// multiplied by d, so k must be 2^-900 or more (or zero, or not finite).
inline bool largeenough(std::uint64_t k) {
    return ((k >> 52) & 0x7ffu) - 124u < 1924u || (k << 1) == 0;
}

// x with its low 27 significand bits cleared: a high part of 26 bits and a
// low part x - high (exact) of 27.
inline double high(double x) {
    return bitcast<double>(bitsof(x) & ~((std::uint64_t(1) << 27) - 1));
}

// x*y - p for p = x*y rounded, Dekker's way over the halves: every partial
// product is exact but the last, and what rounds is below 2^-75 |xy|.
inline double producterror(double x, double y, double p) {
    const double xh = high(x), xl = x - xh, yh = high(y), yl = y - yh;
    return (((xh * yh - p) + xh * yl) + xl * yh) + xl * yl;
}

// The double u nearest a result known as u + w (to well within the bound
// below), where the result the type's roundings give lies within bound of
// it: taken when no halfway point between doubles can lie within that
// distance, that is |w| + bound is below half u's last place (less 2^-9 of
// it, for the last rounding at 64 bits and what underflow may have cost).
// A power of two is turned down: below it the half place is half as large.
// So are zeros, infinities, NaNs and u below 2^-968: their half place comes
// out negative, zero or a NaN, or w infinite or a NaN.
inline bool settled(double u, double w, double bound) {
    const std::uint64_t bits = bitsof(u);
    const double half = bitcast<double>((bits & exponentmask) - (std::uint64_t(53) << 52));
    return (bits << 12) != 0 && std::fabs(w) + bound < half * (1 - 0x1p-9);
}

// c - (q + r), with |r| within a place of q: the sum in two doubles (Knuth's
// exact sum, then the error terms), as u + w.
inline double lessdouble(double c, double q, double r, double &w) {
    const double s = c - q;
    const double back = s - c;
    const double error = (c - (s - back)) - (q + back);
    const double t = error - r;
    const double u = s + t;
    w = t - (u - s);
    return u;
}

// The root of a positive normal double rounded to double, where rounding it
// to 64 bits first cannot move it: the double root y = Y 2^(ey - 1075), Y of
// 53 bits, with the residual M = A 2^s - Y^2 exact in 64 bits (as in
// extwork::rootcore). The root lies M / 2Y (to within 2^-50) from Y, in units
// of Y's last place; a root within 2^-12 of a half would round there at 64
// bits and then to even at 53. Below |M| < Y (1 - 2^-10) it lies within
// 1/2 - 2^-11 of Y, and both roundings give y.
inline bool shortroot(double a, double &result) {
    const std::uint64_t bits = bitsof(a);
    if ((bits >> 52) - 1u >= 0x7feu) [[unlikely]] { // sign included: negatives go slow
        return false;
    }
    if (!(a > 0)) {
        __builtin_unreachable(); // so that no test for errno's sake is made
    }
    const double y = std::sqrt(a);
    const std::uint64_t ybits = bitsof(y);
    const std::uint64_t big = (ybits & fractionmask) | (std::uint64_t(1) << 52);
    const int s = static_cast<int>(bits >> 52) - 2 * static_cast<int>(ybits >> 52) + 1075;
    const std::uint64_t am = (bits & fractionmask) | (std::uint64_t(1) << 52);
    const auto residual = static_cast<std::int64_t>((am << s) - big * big);
    const std::uint64_t size = static_cast<std::uint64_t>(residual < 0 ? -residual : residual);
    result = y;
    return size < big - (big >> 10);
}

// 1 / dr^3 for a positive normal dr, as the type's roundings give it. With
// D the 64-bit significand of dr, D^2 / 2^64 and then times D / 2^64 are
// rounded to integers (each within 2^-62 of its size); the cube N, brought
// to 64 bits, divides 2^127 - 1 to q of 64 bits, within 7 units of the
// exact inverse. The roundings at 64 bits move the inverse by at most
// 1.5 2^-63 of it, 3 units of q, so that q's 11 bits below the double are
// far enough from halfway when they are 16 units away from it.
inline bool shortinversecube(double dr, double &result) {
    const std::uint64_t bits = bitsof(dr);
    const std::uint64_t d = (bits << 11) | top;
    const u128 square = u128(d) * d;
    const std::uint64_t s =
        static_cast<std::uint64_t>(square >> 64) + (static_cast<std::uint64_t>(square) >> 63);
    const u128 cube = u128(s) * d;
    const std::uint64_t c =
        static_cast<std::uint64_t>(cube >> 64) + (static_cast<std::uint64_t>(cube) >> 63);
    const int z = __builtin_clzll(c); // 0 .. 2
    std::uint64_t rem;
    const std::uint64_t q = extwork::divide(~top, ~std::uint64_t(0), c << z, rem);
    const std::uint64_t rest = q & 0x7ff;
    // dr^3 = (c 2^z) 2^(128 - z + 3 (field - 1086)); q / 2^63 times 2^(3066 + z - 3 field)
    // is its inverse, which has the exponent field 4089 + z - 3 field.
    const int field = 4089 + z - 3 * static_cast<int>(bits >> 52);
    if (static_cast<unsigned>(field - 1) >= 2046u || rest - (0x400u - 15u) < 31u) [[unlikely]] {
        return false;
    }
    result = bitcast<double>((std::uint64_t(field - 1) << 52) + (q >> 11) +
                             std::uint64_t(rest > 0x400u));
    return true;
}

} // namespace fusedwork

// x - planet, to the double nearest it (Knuth's exact sum), where the
// type's rounding of it at 64 bits cannot move it.
inline double softdifference(double x, std::int16_t planet) {
    const double g = planet;
    const double s = x - g;
    const double back = s - x;
    const double w = (x - (s - back)) - (g + back);
    if (fusedwork::settled(s, w, 0)) [[likely]] {
        return s;
    }
    return fusedwork::differenceslow(x, planet);
}

// With the halves of a and b, a^2 + b^2 = ah^2 + bh^2 + m: the squares of
// the high halves are exact, and m (some 2^-25 of the sum) is found within
// 2^-77 of it. The type's a^2, b^2 and their sum are each within 2^-64 of
// their size, the result within 2^-63 s of the exact sum.
inline double softsquaresum(double a, double b) {
    using namespace fusedwork;
    {
        const double ah = high(a), al = a - ah, bh = high(b), bl = b - bh;
        const double pa = ah * ah, pb = bh * bh;
        const double m = ((ah + ah) * al + (bh + bh) * bl) + (al * al + bl * bl);
        const double s = pa + pb;
        const double back = s - pa;
        const double t = ((pa - (s - back)) + (pb - back)) + m;
        const double u = s + t;
        const double w = t - (u - s);
        if (settled(u, w, s * 0x1p-62)) [[likely]] {
            return u;
        }
    }
    return squaresumslow(a, b);
}

inline double softroundroot(double a) {
    double result;
    if (fusedwork::shortroot(a, result)) [[likely]] {
        return result;
    }
    return fusedwork::roundrootslow(a);
}

inline double softinversecube(double square) {
    using namespace fusedwork;
    double dr, result;
    if (shortroot(square, dr) && shortinversecube(dr, result)) [[likely]] {
        return result;
    }
    return inversecubeslow(square);
}

// gm*k is exact as p + e (gm has 16 bits), and gm*d*k = d*(p + e) within
// 2^-74 as q + r; the ax and ay terms of a planet share p and e. The type
// rounds gm*d and then the product with k each within 2^-64, so its product
// is within 2^-63 (1 + 2^-62) |q| of the exact one, and the difference within
// 2^-64 of the result more.
inline double softlessproduct(double a, std::int16_t gm, double d, double k) {
    using namespace fusedwork;
    // Worked before any test, so that the second term of a planet finds
    // p and e already worked.
    const double g = gm;
    const double kh = high(k);
    const double p = g * k;
    const double e = (g * kh - p) + g * (k - kh);
    const double q = d * p;
    const double r = producterror(d, p, q) + d * e;
    double w;
    const double u = lessdouble(a, q, r, w);
    if (largeenough(bitsof(k)) && settled(u, w, std::fabs(q) * 0x1p-62)) [[likely]] {
        return u;
    }
    return lessproductslow(a, gm, d, k);
}

// The type rounds a*dt within 2^-64 of it, and the sum within 2^-64 of the
// result.
inline double softaddproduct(double v, double a, double dt) {
    using namespace fusedwork;
    {
        const double q = a * dt;
        const double r = producterror(a, dt, q);
        double w;
        const double u = lessdouble(v, -q, -r, w);
        if (settled(u, w, std::fabs(q) * 0x1p-62)) [[likely]] {
            return u;
        }
    }
    return addproductslow(v, a, dt);
}
