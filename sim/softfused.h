// The flight's expressions (sim/extshapes.h) over the software extended
// type, worked whole: each result is found to some 2^-60 of its size by
// double arithmetic with exact error terms (or, for the inverse cube, by one
// integer division), and taken where it lies too far from a halfway point
// between doubles for the expression's roundings at 64 bits to move it
// across; the type's per-operation roundings then give the same double.
// Near a halfway point, and wherever an operand or the result leaves the
// ranges below (zeros, subnormals, infinities, NaNs, huge or tiny values),
// the expression is worked one operation at a time. The proofs of the
// bounds named below are in docs/extended.md, under the names in brackets.
#pragma once

#include "sim/extshapes.h"
#include "sim/softext.h"

#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__FMA__)
#include <immintrin.h>
#endif
#if defined(__AVX512F__) && !defined(__clang__)
// GCC warns of its own AVX-512 intrinsics' undefined starting values (which
// the instructions never read) wherever it does not inline them whole.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#if defined(__ARM_FEATURE_FMA) && defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "sim/lane.h"

// Where the processor multiplies and adds with one rounding (x86-64 code
// built for FMA3, which the build compiles once more and takes where the
// processor has it; every aarch64), a product's error is one instruction
// and exact, not Dekker's split of both operands.
#if defined(__FMA__) || (defined(__ARM_FEATURE_FMA) && defined(__aarch64__))
#define FLYBY_FUSEDPRODUCTS
#endif

FLYBY_LANEBEGIN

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

// The bounds, each proved in docs/extended.md [under its name]; the margin
// tests (tests/softmargin_test.cpp) pin each one from both sides.
// The part of half a place settled keeps back for the last rounding at 64
// bits and for underflow [settlespare].
constexpr double settlespare = 0x1p-9;
// What the type's roundings before the last and the estimate's own error
// may add up to, as a part of s, of |q| and of u [squaresumbound,
// lessproductbound, addproductbound, inversecubebound].
constexpr double squaresumbound = 0x1p-62;
constexpr double lessproductbound = 0x1p-62;
constexpr double addproductbound = 0x1p-62;
constexpr double inversecubebound = 0x1p-62;
// A root's residual must stay 2^-rootguard of Y below Y [rootguard].
constexpr int rootguard = 10;
// The inverse cube's quotient must lie this many units from halfway
// between doubles [inversecubeguard].
constexpr unsigned inversecubeguard = 16;
// The double arithmetic's inverse cube takes dr within 2^-300 .. 2^301
// [inversecuberange].
constexpr std::uint64_t inversecuberange = 300;
// The least k (as a power of two) whose error terms may be multiplied by d
// [leastkexponent].
constexpr int leastkexponent = -899;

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
    constexpr int leastfield = 1023 + leastkexponent;
    constexpr auto least = static_cast<std::uint64_t>(leastfield);
    return ((k >> 52) & 0x7ffu) - least < 0x800u - least || (k << 1) == 0;
}

// x with its low 27 significand bits cleared: a high part of 26 bits and a
// low part x - high (exact) of 27.
inline double high(double x) {
    return bitcast<double>(bitsof(x) & ~((std::uint64_t(1) << 27) - 1));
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
    return (bits << 12) != 0 && std::fabs(w) + bound < half * (1 - settlespare);
}

// Two doubles worked side by side (the processor's vector registers where
// it has them), and their bits; a comparison gives all ones or zero a half.
typedef double doubles __attribute__((vector_size(16)));
typedef std::uint64_t wordpair __attribute__((vector_size(16)));

inline doubles both(double x) {
    return doubles{x, x};
}
inline wordpair bothwords(std::uint64_t x) {
    return wordpair{x, x};
}
inline doubles magnitudes(doubles x) {
    return bitcast<doubles>(bitcast<wordpair>(x) & bothwords(~(std::uint64_t(1) << 63)));
}
inline doubles high(doubles x) {
    return bitcast<doubles>(bitcast<wordpair>(x) & bothwords(~((std::uint64_t(1) << 27) - 1)));
}

#if defined(FLYBY_FUSEDPRODUCTS)
// x*y - p for p = x*y rounded, in each half: exact, being a double, unless
// it underflows (then within 2^-1075).
inline doubles producterrors(doubles x, doubles y, doubles p) {
#if defined(__FMA__)
    return _mm_fmsub_pd(x, y, p);
#else
    return bitcast<doubles>(
        vfmaq_f64(bitcast<float64x2_t>(-p), bitcast<float64x2_t>(x), bitcast<float64x2_t>(y)));
#endif
}
inline double producterror(double x, double y, double p) {
    return __builtin_fma(x, y, -p);
}
#else
// x*y - p for p = x*y rounded, in each half, Dekker's way over the halves:
// every partial product is exact but the last, and what rounds is below
// 2^-75 |xy|.
inline doubles producterrors(doubles x, doubles y, doubles p) {
    const doubles xh = high(x), xl = x - xh, yh = high(y), yl = y - yh;
    return (((xh * yh - p) + xh * yl) + xl * yh) + xl * yl;
}
#endif

// c - (q + r), with |r| within a place of q, in each half: the sum in two
// doubles (the exact error of c - q, then the error terms), as u + w. The
// error is Dekker's fast exact sum taken from the larger of c and -q, in
// each half the one that is (both are worked, and the right one picked by
// mask): the same double as Knuth's exact sum, in three dependent steps
// where his takes five, on the one serial chain of the pulls' sums.
inline doubles lessdoubles(doubles c, doubles q, doubles r, doubles &w) {
    const doubles s = c - q;
    const wordpair cfirst = bitcast<wordpair>(magnitudes(c) >= magnitudes(q));
    const doubles fromc = -q - (s - c), fromq = c - (s + q);
    const doubles error = bitcast<doubles>((bitcast<wordpair>(fromc) & cfirst) |
                                           (bitcast<wordpair>(fromq) & ~cfirst));
    const doubles t = error - r;
    const doubles u = s + t;
    w = t - (u - s);
    return u;
}

// settled for both halves. A power of two is found by its fraction: 1 when
// the fraction's bits are given the exponent of 1.
inline bool bothsettled(doubles u, doubles w, doubles bound) {
    constexpr doubles one = {1.0, 1.0}, spare = {1 - settlespare, 1 - settlespare};
    const wordpair bits = bitcast<wordpair>(u);
    const doubles half = bitcast<doubles>((bits & exponentmask) - (std::uint64_t(53) << 52));
    const doubles fraction = bitcast<doubles>((bits & fractionmask) | bitcast<wordpair>(one));
#if defined(__SSE2__)
    // The comparisons' masks as the processor gives them: the compiler's
    // own reading of them as truth values costs a dozen instructions more.
    const doubles ok =
        _mm_and_pd(_mm_cmpneq_pd(fraction, one), _mm_cmplt_pd(magnitudes(w) + bound, half * spare));
    return _mm_movemask_pd(ok) == 3;
#else
    const auto ok = (fraction != one) & (magnitudes(w) + bound < half * spare);
    return (ok[0] & ok[1]) != 0;
#endif
}

inline wordpair wordsof(doubles x) {
    return bitcast<wordpair>(x);
}
// Whether a comparison of pairs held in every half.
typedef std::int64_t maskpair __attribute__((vector_size(16)));
inline bool alllanes(maskpair mask) {
    return (mask[0] & mask[1]) != 0;
}
inline bool allsettled(doubles u, doubles w, doubles bound) {
    return bothsettled(u, w, bound);
}

#if defined(__AVX2__) && defined(__FMA__)
// Four doubles side by side in the 256-bit registers of processors with
// AVX2, which the build compiles the "lanes" step for and takes where the
// processor has them: four planets' squares and inverse cubes at once.
#define FLYBY_QUADLANES
typedef double quads __attribute__((vector_size(32)));
typedef std::uint64_t wordquad __attribute__((vector_size(32)));

inline wordquad wordsof(quads x) {
    return bitcast<wordquad>(x);
}
typedef std::int64_t maskquad __attribute__((vector_size(32)));
inline bool alllanes(maskquad mask) {
    return _mm256_movemask_pd(bitcast<__m256d>(mask)) == 15;
}
inline quads producterrors(quads x, quads y, quads p) {
    return _mm256_fmsub_pd(x, y, p);
}
inline quads magnitudes(quads x) {
    return bitcast<quads>(wordsof(x) & ~(std::uint64_t(1) << 63));
}
inline quads roots(quads a) {
    return _mm256_sqrt_pd(a);
}
// settled lane by lane, as bothsettled: bit i set when lane i is.
inline int settledlanes(quads u, quads w, quads bound) {
    const quads one = quads{} + 1.0, spare = quads{} + (1 - settlespare);
    const wordquad bits = wordsof(u);
    const quads half = bitcast<quads>((bits & exponentmask) - (std::uint64_t(53) << 52));
    const quads fraction = bitcast<quads>((bits & fractionmask) | wordsof(one));
    const __m256d ok =
        _mm256_and_pd(_mm256_cmp_pd(fraction, one, _CMP_NEQ_UQ),
                      _mm256_cmp_pd(magnitudes(w) + bound, half * spare, _CMP_LT_OS));
    return _mm256_movemask_pd(ok);
}
inline bool allsettled(quads u, quads w, quads bound) {
    return settledlanes(u, w, bound) == 15;
}
#endif

#if defined(FLYBY_QUADLANES) && defined(__AVX512F__) && defined(__AVX512DQ__)
// Eight doubles side by side in the 512-bit registers of processors with
// AVX-512, which the build compiles the "wide" step for: eight planets'
// squares and inverse cubes at once.
#define FLYBY_OCTLANES
typedef double octs __attribute__((vector_size(64)));
typedef std::uint64_t wordoct __attribute__((vector_size(64)));
typedef std::int64_t maskoct __attribute__((vector_size(64)));

inline wordoct wordsof(octs x) {
    return bitcast<wordoct>(x);
}
inline octs producterrors(octs x, octs y, octs p) {
    return _mm512_fmsub_pd(x, y, p);
}
inline octs magnitudes(octs x) {
    return bitcast<octs>(wordsof(x) & ~(std::uint64_t(1) << 63));
}
inline octs roots(octs a) {
    return _mm512_sqrt_pd(a);
}
inline int alllanesof(maskoct mask) {
    return _mm512_movepi64_mask(bitcast<__m512i>(mask));
}
// settled lane by lane: bit i set when lane i is.
inline int settledlanes(octs u, octs w, octs bound) {
    const octs one = octs{} + 1.0, spare = octs{} + (1 - settlespare);
    const wordoct bits = wordsof(u);
    const octs half = bitcast<octs>((bits & exponentmask) - (std::uint64_t(53) << 52));
    const octs fraction = bitcast<octs>((bits & fractionmask) | wordsof(one));
    return _mm512_cmp_pd_mask(fraction, one, _CMP_NEQ_UQ) &
           _mm512_cmp_pd_mask(magnitudes(w) + bound, half * spare, _CMP_LT_OS);
}
#endif

// The root of a positive normal double rounded to double, where rounding it
// to 64 bits first cannot move it: the double root y = Y 2^(ey - 1075), Y of
// 53 bits, with the residual M = A 2^s - Y^2 exact in 64 bits (as in
// extwork::rootcore). The root lies M / 2Y (to within 2^-50) from Y, in units
// of Y's last place; a root within 2^-12 of a half would round there at 64
// bits and then to even at 53. Below |M| < Y (1 - 2^-10) it lies within
// 1/2 - 2^-11 of Y, and both roundings give y.
inline bool shortroot(double a, double y, double &result) {
    const std::uint64_t bits = bitsof(a);
    if ((bits >> 52) - 1u >= 0x7feu) [[unlikely]] { // sign included: negatives go slow
        return false;
    }
    const std::uint64_t ybits = bitsof(y);
    const std::uint64_t big = (ybits & fractionmask) | (std::uint64_t(1) << 52);
    const int s = static_cast<int>(bits >> 52) - 2 * static_cast<int>(ybits >> 52) + 1075;
    const std::uint64_t am = (bits & fractionmask) | (std::uint64_t(1) << 52);
    const auto residual = static_cast<std::int64_t>((am << s) - big * big);
    const std::uint64_t size = static_cast<std::uint64_t>(residual < 0 ? -residual : residual);
    result = y;
    return size < big - (big >> rootguard);
}

#if defined(FLYBY_QUADLANES)
// shortroot for four roots y of a at once, in 64-bit integer lanes: bit i
// set where lane i's root is taken. The same integers as shortroot's; the
// low 64 bits of big * big (big below 2^53) from 32-bit halves.
inline int shortrootlanes(quads a, quads y) {
    const __m256i bits = bitcast<__m256i>(a), ybits = bitcast<__m256i>(y);
    const __m256i field = _mm256_srli_epi64(bits, 52); // sign included: negatives go slow
    const __m256i normal = _mm256_and_si256(_mm256_cmpgt_epi64(field, _mm256_setzero_si256()),
                                            _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x7ff), field));
    const __m256i fraction = _mm256_set1_epi64x((std::int64_t(1) << 52) - 1);
    const __m256i unit = _mm256_set1_epi64x(std::int64_t(1) << 52);
    const __m256i big = _mm256_or_si256(_mm256_and_si256(ybits, fraction), unit);
    const __m256i am = _mm256_or_si256(_mm256_and_si256(bits, fraction), unit);
    const __m256i s = _mm256_add_epi64(
        _mm256_sub_epi64(field, _mm256_slli_epi64(_mm256_srli_epi64(ybits, 52), 1)),
        _mm256_set1_epi64x(1075));
    const __m256i high = _mm256_srli_epi64(big, 32);
    const __m256i square = _mm256_add_epi64(_mm256_mul_epu32(big, big),
                                            _mm256_slli_epi64(_mm256_mul_epu32(high, big), 33));
    const __m256i residual = _mm256_sub_epi64(_mm256_sllv_epi64(am, s), square);
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), residual);
    const __m256i size = _mm256_sub_epi64(_mm256_xor_si256(residual, negative), negative);
    const __m256i bound = _mm256_sub_epi64(big, _mm256_srli_epi64(big, rootguard));
    const __m256i taken = _mm256_and_si256(normal, _mm256_cmpgt_epi64(bound, size));
    return _mm256_movemask_pd(_mm256_castsi256_pd(taken));
}
#endif
#if defined(FLYBY_OCTLANES)
// The same for eight, with AVX-512's own 64-bit products and comparisons.
inline int shortrootlanes(octs a, octs y) {
    const __m512i bits = bitcast<__m512i>(a), ybits = bitcast<__m512i>(y);
    const __m512i field = _mm512_srli_epi64(bits, 52); // sign included: negatives go slow
    const __mmask8 normal = _mm512_cmplt_epu64_mask(_mm512_sub_epi64(field, _mm512_set1_epi64(1)),
                                                    _mm512_set1_epi64(0x7fe));
    const __m512i fraction = _mm512_set1_epi64((std::int64_t(1) << 52) - 1);
    const __m512i unit = _mm512_set1_epi64(std::int64_t(1) << 52);
    const __m512i big = _mm512_or_si512(_mm512_and_si512(ybits, fraction), unit);
    const __m512i am = _mm512_or_si512(_mm512_and_si512(bits, fraction), unit);
    const __m512i s = _mm512_add_epi64(
        _mm512_sub_epi64(field, _mm512_slli_epi64(_mm512_srli_epi64(ybits, 52), 1)),
        _mm512_set1_epi64(1075));
    const __m512i residual =
        _mm512_sub_epi64(_mm512_sllv_epi64(am, s), _mm512_mullo_epi64(big, big));
    const __m512i size = _mm512_abs_epi64(residual);
    const __m512i bound = _mm512_sub_epi64(big, _mm512_srli_epi64(big, rootguard));
    return normal & _mm512_cmplt_epu64_mask(size, bound);
}
#endif

// The double roots of both halves (of anything: a negative or a NaN gives a
// NaN, which shortroot turns down).
inline doubles roots(doubles a) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(a);
#else
    return doubles{__builtin_sqrt(a[0]), __builtin_sqrt(a[1])};
#endif
}

// The inverse of the cube of dr's significand in 64 bits: with D the 64-bit
// significand of dr (bits), D^2 / 2^64 and then times D / 2^64 are rounded
// to integers (each within a unit); the cube c, brought to 64 bits by z
// places, divides 2^127 - 1 to q of 64 bits, within 7 units of the exact
// inverse [inversecubeguard].
inline std::uint64_t cubequotient(std::uint64_t bits, int &z) {
    const std::uint64_t d = (bits << 11) | top;
    const u128 square = u128(d) * d;
    const std::uint64_t s =
        static_cast<std::uint64_t>(square >> 64) + (static_cast<std::uint64_t>(square) >> 63);
    const u128 cube = u128(s) * d;
    const std::uint64_t c =
        static_cast<std::uint64_t>(cube >> 64) + (static_cast<std::uint64_t>(cube) >> 63);
    z = __builtin_clzll(c); // 0 .. 2
    std::uint64_t rem;
    return extwork::divide(~top, ~std::uint64_t(0), c << z, rem);
}

// 1 / dr^3 for a positive normal dr, as the type's roundings give it. The
// roundings at 64 bits move the inverse by at most 1.5 2^-63 of it, 3 units
// of q, so that q's 11 bits below the double are far enough from halfway
// when they are inversecubeguard units away from it.
inline bool shortinversecube(double dr, double &result) {
    const std::uint64_t bits = bitsof(dr);
    int z;
    const std::uint64_t q = cubequotient(bits, z);
    const std::uint64_t rest = q & 0x7ff;
    // dr^3 = (c 2^z) 2^(128 - z + 3 (field - 1086)); q / 2^63 times 2^(3066 + z - 3 field)
    // is its inverse, which has the exponent field 4089 + z - 3 field.
    const int field = 4089 + z - 3 * static_cast<int>(bits >> 52);
    constexpr unsigned guard = inversecubeguard;
    if (static_cast<unsigned>(field - 1) >= 2046u || rest - (0x400u - (guard - 1)) < 2 * guard - 1)
        [[unlikely]] {
        return false;
    }
    result = bitcast<double>((std::uint64_t(field - 1) << 52) + (q >> 11) +
                             std::uint64_t(rest > 0x400u));
    return true;
}

// 1 / dr^3 for both halves of positive normal dr within 2^-300 .. 2^301
// (inversecuberange), in double arithmetic (the flight's way on every processor): dr^2
// = s + es, dr^3 = c + ec within 2^-74 of it (the product errors are within
// 2^-75 of their products), u0 = 1/c rounded, and one Newton step with the
// residual 1 - u0 (c + ec), its error terms exact but for 2^-75, gives the
// inverse within 2^-73 of it as u + w. With the 1.5 2^-63 the roundings at
// 64 bits move it, 2^-62 of u (inversecubebound) covers both. Every value
// on the way is a normal double.
// For pairs, and where the build has them for fours (quads, above): the
// estimate u + w, and whether dr is in range.
template <class vec> inline vec inversecubenear(vec dr, vec &w) {
    const vec one = vec{} + 1.0;
    const vec s = dr * dr;
    const vec es = producterrors(dr, dr, s);
    const vec c = s * dr;
    const vec ec = producterrors(s, dr, c) + es * dr;
    const vec u0 = one / c;
    const vec p = u0 * c;
    const vec rho = ((one - p) - producterrors(u0, c, p)) - u0 * ec;
    const vec w0 = u0 * rho;
    const vec u = u0 + w0;
    w = w0 - (u - u0);
    return u;
}
template <class vec> inline auto inversecubeinrange(vec dr) {
    const auto field = wordsof(dr) >> 52;
    return field - (1023 - inversecuberange) <= 2 * inversecuberange;
}
template <class vec> inline bool doubleinversecubes(vec dr, vec &result) {
    vec w;
    const vec u = inversecubenear(dr, w);
    result = u;
    return alllanes(inversecubeinrange(dr)) && allsettled(u, w, u * inversecubebound);
}

} // namespace fusedwork

namespace fusedwork {

// x - planet, to the double nearest it (Knuth's exact sum), where the
// type's rounding of it at 64 bits cannot move it.
inline bool shortdifference(double x, std::int16_t planet, double &result) {
    const double g = planet;
    const double s = x - g;
    const double back = s - x;
    const double w = (x - (s - back)) - (g + back);
    result = s;
    return settled(s, w, 0);
}

// With the halves of a and b, a^2 + b^2 = ah^2 + bh^2 + m: the squares of
// the high halves are exact, and m (some 2^-25 of the sum) is found so that
// the sum as u + w is within 2^-75 of it; s is the sum of the high squares.
// The type's a^2 and b^2 are each within 2^-64 of their size, the sum it
// rounds last within 2^-64 (1 + 2^-10) s of u + w: squaresumbound covers
// that four times over. For doubles or for pairs.
// With fused products pa and pb are the squares rounded and m the sum of
// their exact errors, so u + w is within 2^-104 of the sum [fusedsquaresum].
template <class real> inline real squaresumnear(real a, real b, real &w, real &s) {
#if defined(FLYBY_FUSEDPRODUCTS)
    const real pa = a * a, pb = b * b;
    real m;
    if constexpr (sizeof(real) == sizeof(double)) {
        m = producterror(a, a, pa) + producterror(b, b, pb);
    } else {
        m = producterrors(a, a, pa) + producterrors(b, b, pb);
    }
#else
    const real ah = high(a), al = a - ah, bh = high(b), bl = b - bh;
    const real pa = ah * ah, pb = bh * bh;
    const real m = ((ah + ah) * al + (bh + bh) * bl) + (al * al + bl * bl);
#endif
    s = pa + pb;
    const real back = s - pa;
    const real t = ((pa - (s - back)) + (pb - back)) + m;
    const real u = s + t;
    w = t - (u - s);
    return u;
}

inline bool shortsquaresum(double a, double b, double &result) {
    double w, s;
    result = squaresumnear(a, b, w, s);
    return settled(result, w, s * squaresumbound);
}

template <class vec> inline bool shortsquaresums(vec a, vec b, vec &result) {
    vec w, s;
    result = squaresumnear(a, b, w, s);
    return allsettled(result, w, s * squaresumbound);
}

} // namespace fusedwork

inline double softdifference(double x, std::int16_t planet) {
    double result;
    if (fusedwork::shortdifference(x, planet, result)) [[likely]] {
        return result;
    }
    return fusedwork::differenceslow(x, planet);
}

inline double softsquaresum(double a, double b) {
    double result;
    if (fusedwork::shortsquaresum(a, b, result)) [[likely]] {
        return result;
    }
    return fusedwork::squaresumslow(a, b);
}

// The double root of a, where it is one; anything else goes slow.
inline double doubleroot(double a) {
    return a > 0 ? std::sqrt(a) : 0; // no test for errno's sake
}

inline double softroundroot(double a) {
    double result;
    if (fusedwork::shortroot(a, doubleroot(a), result)) [[likely]] {
        return result;
    }
    return fusedwork::roundrootslow(a);
}

// a*a + b*b for two pairs of operands side by side, as softsquaresum.
inline fusedwork::doubles softsquaresums(fusedwork::doubles a, fusedwork::doubles b) {
    using namespace fusedwork;
    doubles result;
    if (shortsquaresums(a, b, result)) [[likely]] {
        return result;
    }
    return doubles{squaresumslow(a[0], b[0]), squaresumslow(a[1], b[1])};
}

// The inverse cubes of two squares side by side: the chains of root,
// products and division of both in flight together. The division is the
// processor's 128/64 one, or in double arithmetic; both ways are built
// everywhere, for the tests.
template <bool integerdivision>
inline void softinversecubesby(fusedwork::doubles square, double &k0, double &k1) {
    using namespace fusedwork;
    const doubles root = roots(square);
    double dr0, dr1;
    const bool short0 = shortroot(square[0], root[0], dr0);
    const bool short1 = shortroot(square[1], root[1], dr1);
    if constexpr (integerdivision) {
        if (!(short0 && shortinversecube(dr0, k0))) [[unlikely]] {
            k0 = inversecubeslow(square[0]);
        }
        if (!(short1 && shortinversecube(dr1, k1))) [[unlikely]] {
            k1 = inversecubeslow(square[1]);
        }
    } else {
        doubles k;
        if (short0 && short1 && doubleinversecubes(root, k)) [[likely]] {
            k0 = k[0];
            k1 = k[1];
            return;
        }
        k0 = inversecubeslow(square[0]);
        k1 = inversecubeslow(square[1]);
    }
}

// Double arithmetic everywhere: where there is no 128/64 division a 128-bit
// one is a long library call, and on x86-64 (Zen 5) it flies faster than the
// processor's division now that the pulls' sums stay in registers
// (docs/performance.md).
constexpr bool integerdivision = false;

inline void softinversecubes(fusedwork::doubles square, double &k0, double &k1) {
    softinversecubesby<integerdivision>(square, k0, k1);
}

#if defined(FLYBY_QUADLANES)
// The lanes a result of several planets left untaken (bit i clear for lane
// i), each worked again by slow(i), one operation at a time.
template <int lanes, class redo> inline void redountaken(int taken, redo slow) {
    if (taken != (1 << lanes) - 1) [[unlikely]] {
        for (int i = 0; i < lanes; ++i) {
            if ((taken >> i & 1) == 0) {
                slow(i);
            }
        }
    }
}

// Four planets at a time, as softsquaresums and softinversecubes do two:
// the decisions are the same functions' lane by lane, so every result taken
// is the one the pairs take.
// Where a lane is turned down, that lane alone is worked one operation at a
// time.
inline fusedwork::quads softsquaresums(fusedwork::quads a, fusedwork::quads b) {
    using namespace fusedwork;
    quads w, s;
    quads result = squaresumnear(a, b, w, s);
    const int taken = settledlanes(result, w, s * squaresumbound);
    redountaken<4>(taken, [&](int i) { result[i] = squaresumslow(a[i], b[i]); });
    return result;
}

#if defined(FLYBY_OCTLANES)
// Eight planets at a time, as four.
inline fusedwork::octs softsquaresums(fusedwork::octs a, fusedwork::octs b) {
    using namespace fusedwork;
    octs w, s;
    octs result = squaresumnear(a, b, w, s);
    const int taken = settledlanes(result, w, s * squaresumbound);
    redountaken<8>(taken, [&](int i) { result[i] = squaresumslow(a[i], b[i]); });
    return result;
}

inline void softinversecubes(fusedwork::octs square, double *k) {
    using namespace fusedwork;
    const octs root = roots(square);
    octs w;
    const octs q = inversecubenear(root, w);
    const int taken = shortrootlanes(square, root) & alllanesof(inversecubeinrange(root)) &
                      settledlanes(q, w, q * inversecubebound);
    _mm512_storeu_pd(k, q);
    redountaken<8>(taken, [&](int i) { k[i] = inversecubeslow(square[i]); });
}
#endif

inline void softinversecubes(fusedwork::quads square, double *k) {
    using namespace fusedwork;
    const quads root = roots(square);
    // doubleinversecubes, lane by lane.
    quads w;
    const quads q = inversecubenear(root, w);
    const int taken = shortrootlanes(square, root) &
                      _mm256_movemask_pd(bitcast<__m256d>(inversecubeinrange(root))) &
                      settledlanes(q, w, q * inversecubebound);
    // Stored whole where it can be: the products load the four at once.
    _mm256_storeu_pd(k, q);
    redountaken<4>(taken, [&](int i) { k[i] = inversecubeslow(square[i]); });
}
#endif

// gm*k is exact as p + e (gm has 16 bits), and gm*d*k = d*(p + e) within
// 2^-74 as q + r; the ax and ay terms of a planet share p and e, and are
// worked side by side, one in each half of a pair. The type rounds gm*d and
// then the product with k each within 2^-64, so its product is within
// 2^-63 (1 + 2^-62) |q| of the exact one, and the difference within 2^-64
// of the result more (lessproductbound).
namespace fusedwork {

inline bool shortlessproducts(double ax, double ay, std::int16_t gm, double dx, double dy, double k,
                              doubles &result) {
    const double g = gm;
    const double p = g * k;
#if defined(FLYBY_FUSEDPRODUCTS)
    const double e = producterror(g, k, p);
#else
    const double kh = high(k);
    const double e = (g * kh - p) + g * (k - kh);
#endif
    const doubles d = {dx, dy};
    const doubles q = d * both(p);
    const doubles r = producterrors(d, both(p), q) + d * both(e);
    doubles w;
    result = lessdoubles(doubles{ax, ay}, q, r, w);
    return largeenough(bitsof(k)) &&
           bothsettled(result, w, magnitudes(q) * doubles{lessproductbound, lessproductbound});
}

// v + a*dt for both components of a velocity or position: the type rounds
// a*dt within 2^-64 of it, and the sum within 2^-64 of the result
// (addproductbound).
inline bool shortaddproducts(double vx, double vy, double ax, double ay, double dt,
                             doubles &result) {
    const doubles a = {ax, ay};
    const doubles q = a * both(dt);
    const doubles r = producterrors(a, both(dt), q);
    doubles w;
    result = lessdoubles(doubles{vx, vy}, -q, -r, w);
    return bothsettled(result, w, magnitudes(q) * doubles{addproductbound, addproductbound});
}

} // namespace fusedwork

inline void softlessproducts(double &ax, double &ay, std::int16_t gm, double dx, double dy,
                             double k) {
    fusedwork::doubles u;
    if (fusedwork::shortlessproducts(ax, ay, gm, dx, dy, k, u)) [[likely]] {
        ax = u[0];
        ay = u[1];
        return;
    }
    ax = fusedwork::lessproductslow(ax, gm, dx, k);
    ay = fusedwork::lessproductslow(ay, gm, dy, k);
}

inline void softaddproducts(double vx, double vy, double ax, double ay, double dt, double &x,
                            double &y) {
    fusedwork::doubles u;
    if (fusedwork::shortaddproducts(vx, vy, ax, ay, dt, u)) [[likely]] {
        x = u[0];
        y = u[1];
        return;
    }
    x = fusedwork::addproductslow(vx, ax, dt);
    y = fusedwork::addproductslow(vy, ay, dt);
}

#if defined(FLYBY_QUADLANES)
namespace fusedwork {

// The two halves of a and of b interleaved: {a0, b0, a1, b1} and
// {a2, b2, a3, b3}.
inline void interleave(quads a, quads b, double *to) {
    const __m256d low = _mm256_unpacklo_pd(a, b), high = _mm256_unpackhi_pd(a, b);
    _mm256_storeu_pd(to, _mm256_permute2f128_pd(low, high, 0x20));
    _mm256_storeu_pd(to + 4, _mm256_permute2f128_pd(low, high, 0x31));
}

inline quads loadquad(const double *from) {
    return _mm256_loadu_pd(from);
}

} // namespace fusedwork

// The pulls of planets 0 .. count-1 taken off ax and ay in index order, as
// softlessproducts takes them one after another, with the serial part cut
// down to the sums themselves: every planet's products and their errors are
// found four planets at a time (rowproducts; gm, d and k of the slots up to
// the next multiple of four must be readable, their results are not used);
// the sums run through taking each planet's estimate on trust (rowsums);
// and the tests, two planets at a time, decide afterwards (rowfinish). From
// the first planet a test turns down on, the sums are worked again by
// softlessproducts. The numbers are those of shortlessproducts, planet by
// planet, so each result taken is proved as there, and every later one
// stands on it. The caller may find the next four planets' products while
// the sums of the last four run: they do not depend on each other.
template <int capacity> struct pullrow {
    static_assert(capacity % 4 == 0, "the products are found four planets at a time");
    // A planet's x and y side by side: [2i] and [2i + 1].
    double q[2 * capacity], r[2 * capacity], u[2 * capacity], w[2 * capacity];
    int small = 0; // a bit for each planet whose k is below the least
};

template <int capacity>
inline void rowproducts(pullrow<capacity> &row, const std::int16_t *gm, const double *dx,
                        const double *dy, const double *k, int i) {
    using namespace fusedwork;
    long long words;
    __builtin_memcpy(&words, gm + i, sizeof words);
    const quads g = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_cvtsi64_si128(words)));
    const quads kk = loadquad(k + i);
    const quads p = g * kk;
    const quads e = producterrors(g, kk, p);
    const quads x = loadquad(dx + i), y = loadquad(dy + i);
    const quads qx = x * p, qy = y * p;
    interleave(qx, qy, row.q + 2 * i);
    interleave(producterrors(x, p, qx) + x * e, producterrors(y, p, qy) + y * e, row.r + 2 * i);
    const wordquad field = (wordsof(kk) >> 52) & 0x7ffu;
    constexpr std::uint64_t least = 1023 + leastkexponent;
    const auto large = (field - least < 0x800u - least) | ((wordsof(kk) << 1) == 0);
    row.small |= (~_mm256_movemask_pd(bitcast<__m256d>(large)) & 15) << i;
}

// The sums c through planets from .. to - 1.
template <int capacity>
inline void rowsums(pullrow<capacity> &row, fusedwork::doubles &c, int from, int to) {
    using namespace fusedwork;
    for (int i = from; i < to; ++i) {
        doubles w;
        c = lessdoubles(c, doubles{row.q[2 * i], row.q[2 * i + 1]},
                        doubles{row.r[2 * i], row.r[2 * i + 1]}, w);
        __builtin_memcpy(row.u + 2 * i, &c, sizeof c);
        __builtin_memcpy(row.w + 2 * i, &w, sizeof w);
    }
}

// The sums c after all count planets, tested; ax and ay are the sums before
// the first planet, and become those after the last.
template <int capacity>
inline void rowfinish(pullrow<capacity> &row, fusedwork::doubles c, double &ax, double &ay,
                      const std::int16_t *gm, const double *dx, const double *dy, const double *k,
                      int count) {
    using namespace fusedwork;
    if (count % 2 != 0) { // the last pair's partner: turned down, and not looked at
        row.u[2 * count] = row.u[2 * count + 1] = row.w[2 * count] = row.w[2 * count + 1] = 0;
    }
    int first = count; // the first planet turned down
    for (int i = 0; i < count && first == count; i += 2) {
        const quads qq = loadquad(row.q + 2 * i);
        const int taken = settledlanes(loadquad(row.u + 2 * i), loadquad(row.w + 2 * i),
                                       magnitudes(qq) * lessproductbound) &
                          ~(((row.small >> i & 1) * 3) | ((row.small >> (i + 1) & 1) * 12));
        if ((taken & 3) != 3) {
            first = i;
        } else if ((taken & 12) != 12 && i + 1 < count) {
            first = i + 1;
        }
    }
    if (first < count) [[unlikely]] {
        double sx = first == 0 ? ax : row.u[2 * first - 2];
        double sy = first == 0 ? ay : row.u[2 * first - 1];
        for (int i = first; i < count; ++i) {
            softlessproducts(sx, sy, gm[i], dx[i], dy[i], k[i]);
        }
        ax = sx;
        ay = sy;
        return;
    }
    if (count > 0) {
        ax = c[0];
        ay = c[1];
    }
}

template <int capacity>
inline void softlessproductsall(double &ax, double &ay, const std::int16_t *gm, const double *dx,
                                const double *dy, const double *k, int count) {
    pullrow<capacity> row;
    for (int i = 0; i < count; i += 4) {
        rowproducts(row, gm, dx, dy, k, i);
    }
    fusedwork::doubles c = {ax, ay};
    rowsums(row, c, 0, count);
    rowfinish(row, c, ax, ay, gm, dx, dy, k, count);
}
#endif

FLYBY_LANEEND
