// The flight's expressions (sim/extshapes.h) worked whole over the software
// extended type: each intermediate is rounded to 64 bits as the type rounds
// it, then the result to double, but nothing is packed, unpacked or checked
// between the operations. Where an operand or the result leaves the short
// paths (zeros, subnormals, infinities, NaNs, doubles out of range, a root
// too near a tie), the expression is worked one operation at a time.
#pragma once

#include "sim/extshapes.h"
#include "sim/softext.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace fusedwork {

using extwork::bias;
using extwork::top;
using extwork::u128;

// The same expressions one operation at a time, out of line.
double squaresumslow(double a, double b);
double roundrootslow(double a);
double inversecubeslow(double square);
double lessproductslow(double a, std::int16_t gm, double d, double k);
double addproductslow(double v, double a, double dt);

constexpr std::uint64_t signbit = top;
constexpr std::uint64_t fractionmask = (std::uint64_t(1) << 52) - 1;

// A finite nonzero value m * 2^(e - bias - 63), bit 63 of m set, e biased as
// the x87's exponent; its sign is kept apart, as bit 63 of a word. The short
// paths never leave the extended range: their operands are doubles and
// int16s, and no more than three of them are multiplied.
struct part {
    std::uint64_t m;
    int e;
};

inline std::uint64_t bitsof(double a) {
    return std::bit_cast<std::uint64_t>(a);
}
// A normal double: the exponent field 1 .. 2046.
inline bool normal(std::uint64_t bits) {
    return ((bits >> 52) & 0x7ffu) - 1u < 0x7feu;
}
// The value of a normal double, which converts exactly.
inline part partof(std::uint64_t bits) {
    return {(bits << 11) | top, static_cast<int>((bits >> 52) & 0x7ffu) + bias - 1023};
}
inline part partof(std::int16_t i) { // nonzero
    const std::uint64_t magnitude = static_cast<std::uint64_t>(i < 0 ? -i : i);
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift, bias + 63 - shift};
}

// hi (bit 63 set) with the fraction below it in lo, rounded to 64 bits to
// nearest even, as extwork::roundpack rounds it.
inline part rounded(std::uint64_t hi, std::uint64_t lo, int e) {
    std::uint64_t ignored;
    hi += static_cast<std::uint64_t>(__builtin_add_overflow(lo, (top - 1) + (hi & 1), &ignored));
    if (hi == 0) [[unlikely]] {
        hi = top;
        ++e;
    }
    return {hi, e};
}

// The product, as extwork::mulcore.
inline part times(part a, part b) {
    const u128 p = u128(a.m) * b.m;
    const auto hi = static_cast<std::uint64_t>(p >> 64), lo = static_cast<std::uint64_t>(p);
    const std::uint64_t below = ~hi >> 63;
    return rounded((hi << below) | ((lo >> 63) & below), lo << below,
                   a.e + b.e - bias + 1 - static_cast<int>(below));
}

// 1 / a, as extwork::divcore.
inline part reciprocal(part a) {
    const bool less = top < a.m; // a is not a power of two
    std::uint64_t rem;
    const std::uint64_t q = extwork::divide(less ? top : top >> 1, 0, a.m, rem);
    const std::uint64_t rest = (std::uint64_t(rem > a.m - rem) << 63) | std::uint64_t(rem != 0);
    return rounded(q, rest, bias - a.e + bias - static_cast<int>(less));
}

// a + b, both of one sign, as extwork::addcore.
inline part plus(part a, part b) {
    const bool swap = a.e < b.e;
    const int e = swap ? b.e : a.e;
    const unsigned d = static_cast<unsigned>(swap ? b.e - a.e : a.e - b.e);
    const std::uint64_t mbig = swap ? b.m : a.m, msmall = swap ? a.m : b.m;
    std::uint64_t bhi, blo;
    if (d < 64) [[likely]] {
        bhi = msmall >> d;
        blo = msmall << 1 << (63 - d);
    } else {
        const unsigned k = d - 64;
        bhi = 0;
        blo = k >= 64 ? 1 : (msmall >> k) | std::uint64_t((msmall << 1 << (63 - k)) != 0);
    }
    const std::uint64_t hi = mbig + bhi;
    const std::uint64_t carry = -static_cast<std::uint64_t>(hi < mbig);
    return rounded((hi & ~carry) | (((hi >> 1) | top) & carry),
                   (blo & ~carry) | (((hi << 63) | (blo >> 1) | (blo & 1)) & carry),
                   e + static_cast<int>(carry & 1));
}

// sa a + sb b with signs, as extwork::addcore; false where the sum cancels
// a whole word or more (zero among it), which is left to the long way.
inline bool sum(std::uint64_t sa, part a, std::uint64_t sb, part b, std::uint64_t &sign,
                part &result) {
    const bool swap = a.e < b.e;
    sign = swap ? sb : sa;
    const int e = swap ? b.e : a.e;
    const unsigned d = static_cast<unsigned>(swap ? b.e - a.e : a.e - b.e);
    const std::uint64_t mbig = swap ? b.m : a.m, msmall = swap ? a.m : b.m;
    std::uint64_t bhi, blo;
    if (d < 64) [[likely]] {
        bhi = msmall >> d;
        blo = msmall << 1 << (63 - d);
    } else {
        const unsigned k = d - 64;
        bhi = 0;
        blo = k >= 64 ? 1 : (msmall >> k) | std::uint64_t((msmall << 1 << (63 - k)) != 0);
    }
    if (sa == sb) {
        const std::uint64_t hi = mbig + bhi;
        const std::uint64_t carry = -static_cast<std::uint64_t>(hi < mbig);
        result = rounded((hi & ~carry) | (((hi >> 1) | top) & carry),
                         (blo & ~carry) | (((hi << 63) | (blo >> 1) | (blo & 1)) & carry),
                         e + static_cast<int>(carry & 1));
        return true;
    }
    const std::uint64_t lo = 0 - blo;
    std::uint64_t hi = mbig - bhi - std::uint64_t(blo != 0);
    const std::uint64_t negative = -((hi >> 63) & std::uint64_t(d == 0));
    hi = (hi ^ negative) - negative;
    sign ^= negative & signbit;
    if (hi == 0) [[unlikely]] {
        return false;
    }
    const int shift = __builtin_clzll(hi);
    result = rounded((hi << shift) | (lo >> 1 >> (63 - shift)), lo << shift, e - shift);
    return true;
}

// The double nearest a (ties to even), as softext's conversion; false where
// it is not a normal double, which is left to the long way. An overflow
// while rounding gives infinity, as there.
inline bool todouble(std::uint64_t sign, part a, double &result) {
    const unsigned e = static_cast<unsigned>(a.e) - 15361u;
    if (e >= 2046u) [[unlikely]] {
        return false;
    }
    const std::uint64_t kept = a.m >> 11;
    const std::uint64_t h = kept + (((a.m & 0x7ff) + 0x3ff + (kept & 1)) >> 11);
    result = std::bit_cast<double>(sign + (std::uint64_t(e) << 52) + h);
    return true;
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

} // namespace fusedwork

inline double softsquaresum(double a, double b) {
    using namespace fusedwork;
    const std::uint64_t ba = bitsof(a), bb = bitsof(b);
    double result;
    if (normal(ba) && normal(bb)) [[likely]] {
        const part square = plus(times(partof(ba), partof(ba)), times(partof(bb), partof(bb)));
        if (todouble(0, square, result)) [[likely]] {
            return result;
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
    double dr;
    if (shortroot(square, dr)) [[likely]] {
        const part r = partof(bitsof(dr));
        double result;
        if (todouble(0, reciprocal(times(times(r, r), r)), result)) [[likely]] {
            return result;
        }
    }
    return inversecubeslow(square);
}

inline double softlessproduct(double a, std::int16_t gm, double d, double k) {
    using namespace fusedwork;
    const std::uint64_t ba = bitsof(a), bd = bitsof(d), bk = bitsof(k);
    if (gm != 0 && normal(bd) && normal(bk)) [[likely]] {
        const part term = times(times(partof(gm), partof(bd)), partof(bk));
        const std::uint64_t termsign = ((gm < 0 ? signbit : 0) ^ bd ^ bk) & signbit;
        double result;
        if (a == 0.0) { // the first planet's: 0 - term is -term, exactly
            if (todouble(termsign ^ signbit, term, result)) [[likely]] {
                return result;
            }
        } else if (normal(ba)) [[likely]] {
            std::uint64_t sign;
            part total;
            if (sum(ba & signbit, partof(ba), termsign ^ signbit, term, sign, total) &&
                todouble(sign, total, result)) [[likely]] {
                return result;
            }
        }
    }
    return lessproductslow(a, gm, d, k);
}

inline double softaddproduct(double v, double a, double dt) {
    using namespace fusedwork;
    const std::uint64_t bv = bitsof(v), ba = bitsof(a), bt = bitsof(dt);
    if (normal(ba) && normal(bt)) [[likely]] {
        const part step = times(partof(ba), partof(bt));
        const std::uint64_t stepsign = (ba ^ bt) & signbit;
        double result;
        if (v == 0.0) { // at rest: 0 + step is step, exactly
            if (todouble(stepsign, step, result)) [[likely]] {
                return result;
            }
        } else if (normal(bv)) [[likely]] {
            std::uint64_t sign;
            part total;
            if (sum(bv & signbit, partof(bv), stepsign, step, sign, total) &&
                todouble(sign, total, result)) [[likely]] {
                return result;
            }
        }
    }
    return addproductslow(v, a, dt);
}
