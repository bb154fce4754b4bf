// The software extended type's rare cases: zeros, infinities, NaNs,
// denormal operands and results beyond the exponent range.
#include "sim/softext.h"

FLYBY_LANEBEGIN

namespace extwork {

namespace {

constexpr softext infinity(unsigned sign) {
    return make(top, sign | expmax);
}
constexpr softext zero(unsigned sign) {
    return make(0, sign);
}
// What an invalid operation gives: the x87's negative quiet NaN.
constexpr softext indefinite() {
    return make(top | quietbit, 0x8000u | expmax);
}
constexpr bool isinfinite(softext a) {
    return expof(a) == expmax && (a.m << 1) == 0;
}
constexpr bool iszero(softext a) {
    return expof(a) == 0 && a.m == 0;
}
softext quiet(softext a) {
    a.m |= quietbit;
    return a;
}

// The x87's choice between NaN operands: a quiet one over a signalling one,
// else the larger significand, else the positive one.
softext pickanan(softext a, softext b) {
    if (!isnan(b)) {
        return quiet(a);
    }
    if (!isnan(a)) {
        return quiet(b);
    }
    const bool quieta = (a.m & quietbit) != 0, quietb = (b.m & quietbit) != 0;
    if (quieta != quietb) {
        return quieta ? a : b;
    }
    if (a.m != b.m) {
        return quiet(a.m > b.m ? a : b);
    }
    return quiet(a.se < b.se ? a : b);
}

// A finite nonzero operand with bit 63 set; denormals get exponents below 1.
struct unpacked {
    int e;
    std::uint64_t m;
};
unpacked unpack(softext a) {
    if (expof(a) != 0) {
        return {static_cast<int>(expof(a)), a.m};
    }
    const int shift = std::countl_zero(a.m);
    return {1 - shift, a.m << shift};
}

} // namespace

softext roundslow(unsigned sign, int e, std::uint64_t hi, std::uint64_t lo) {
    if (e >= expmax) {
        return infinity(sign);
    }
    // Below the normal range: shifted to the denormals' fixed exponent and
    // rounded there. A carry into bit 63 makes the smallest normal, whose
    // exponent field is then 1.
    const int shift = 1 - e;
    u128 x = (u128(hi) << 64) | lo;
    if (shift >= 128) {
        x = x != 0;
    } else {
        x = (x >> shift) | u128((x << (128 - shift)) != 0);
    }
    std::uint64_t h = high(x);
    const std::uint64_t l = low(x);
    if (l > top || (l == top && (h & 1) != 0)) {
        ++h;
    }
    return make(h, sign | static_cast<unsigned>(h >> 63));
}

// The root of am * 2^q, am of 53 bits with bit 52 set, by a Newton step
// from the double root and exact squares: where the short way cannot vouch
// for its guess, and for subnormal arguments.
softext rootslowcore(std::uint64_t am, int q) {
    // Scaled to an integer n in [2^126, 2^128) by an even power of two, the
    // root's integer part has exactly 64 bits.
    const int odd = q & 1;
    const u128 n = u128(am) << (74 + odd);
    // A double root is within 2^10 of it; one Newton step with the exact
    // residual brings it within a unit, and two exact squares settle it.
    const double y = std::sqrt(static_cast<double>(am << odd));
    const std::uint64_t r0 =
        y >= 0x1p27 ? ~std::uint64_t(0) : static_cast<std::uint64_t>(y * 0x1p37);
    const i128 residual = static_cast<i128>(n - u128(r0) * r0);
    // The step is within 2^-30 of the exact one and below 2^12 in size, and
    // Newton's overshoot is below 2^-40: floored through a positive offset,
    // it gives the root's integer part but where the root lies that close to
    // an integer, and the exact squares mend those.
    const double step = static_cast<double>(static_cast<std::int64_t>(residual >> 32)) * 0x1p31 /
                        static_cast<double>(r0);
    const i128 r1 = static_cast<i128>(r0) + (static_cast<std::int64_t>(step + 0x1p13) - 8192);
    constexpr std::uint64_t most = ~std::uint64_t(0);
    std::uint64_t r = r1 > i128(most) ? most : static_cast<std::uint64_t>(r1);
    u128 square = u128(r) * r;
    while (square > n) {
        square -= (u128(r) << 1) - 1;
        --r;
    }
    u128 rem = n - square;
    while (rem > (u128(r) << 1)) {
        rem -= (u128(r) << 1) + 1;
        ++r;
    }
    // n is an integer, so its root is never halfway: above half when
    // n > (r + 1/2)^2, that is rem > r.
    const std::uint64_t rest = (std::uint64_t(rem > r) << 63) | std::uint64_t(rem != 0);
    return roundpack(0, (q - 74 - odd) / 2 + bias + 63, r, rest);
}

softext addnormalise(unsigned sign, int e, std::uint64_t hi, std::uint64_t lo) {
    if (hi == 0) {
        if (lo == 0) {
            return zero(0); // x - x is +0 in round to nearest
        }
        // A cancellation of 64 bits or more, which leaves an exact result.
        const int shift = std::countl_zero(lo);
        return roundpack(sign, e - 63 - shift, lo << shift, 0);
    }
    const int shift = std::countl_zero(hi);
    const std::uint64_t h = (hi << shift) | (lo >> 1 >> (63 - shift));
    return roundpack(sign, e + 1 - shift, h, lo << shift);
}

softext addslow(softext a, softext b, unsigned flip) {
    if (isnan(a) || isnan(b)) {
        return pickanan(a, b);
    }
    const unsigned sa = signof(a), sb = signof(b) ^ flip;
    if (isinfinite(a)) {
        return isinfinite(b) && sa != sb ? indefinite() : a;
    }
    if (isinfinite(b)) {
        return infinity(sb);
    }
    if (iszero(b)) {
        return iszero(a) ? zero(sa & sb) : a; // -0 only from -0 + -0
    }
    if (iszero(a)) {
        return make(b.m, expof(b) | sb);
    }
    const unpacked ua = unpack(a), ub = unpack(b);
    return addcore(sa, ua.e, ua.m, sb, ub.e, ub.m);
}

softext mulslow(softext a, softext b) {
    if (isnan(a) || isnan(b)) {
        return pickanan(a, b);
    }
    const unsigned sign = signof(a) ^ signof(b);
    if (isinfinite(a) || isinfinite(b)) {
        return iszero(a) || iszero(b) ? indefinite() : infinity(sign);
    }
    if (iszero(a) || iszero(b)) {
        return zero(sign);
    }
    const unpacked ua = unpack(a), ub = unpack(b);
    return mulcore(sign, ua.e, ua.m, ub.e, ub.m);
}

softext divslow(softext a, softext b) {
    if (isnan(a) || isnan(b)) {
        return pickanan(a, b);
    }
    const unsigned sign = signof(a) ^ signof(b);
    if (isinfinite(a)) {
        return isinfinite(b) ? indefinite() : infinity(sign);
    }
    if (isinfinite(b)) {
        return zero(sign);
    }
    if (iszero(a)) {
        return iszero(b) ? indefinite() : zero(sign);
    }
    if (iszero(b)) {
        return infinity(sign);
    }
    const unpacked ua = unpack(a), ub = unpack(b);
    return divcore(sign, ua.e, ua.m, ub.e, ub.m);
}

softext rootslow(double a) {
    const softext x(a);
    if (isnan(x) || iszero(x)) {
        return x; // quiet already; a zero keeps its sign
    }
    if (signof(x) != 0) {
        return indefinite();
    }
    if (isinfinite(x)) {
        return x;
    }
    // A subnormal double: its significand brought up to bit 52.
    const std::uint64_t fraction = bitcast<std::uint64_t>(a);
    const int shift = std::countl_zero(fraction) - 11;
    return rootslowcore(fraction << shift, -1074 - shift);
}

double todoubleslow(softext a) {
    const unsigned e = expof(a);
    const std::uint64_t sign = std::uint64_t(signof(a)) << 48;
    if (e == expmax) {
        // Infinity, or a NaN keeping its top 52 fraction bits, made quiet.
        const std::uint64_t nan = (a.m << 1) != 0 ? (std::uint64_t(1) << 51) | (a.m >> 11) : 0;
        return bitcast<double>(sign | (std::uint64_t(0x7ff) << 52) | nan);
    }
    if (e >= 15361) {
        return bitcast<double>(sign | (std::uint64_t(0x7ff) << 52));
    }
    // Subnormal or zero: the significand shifted to the fixed exponent of
    // the subnormals; a carry into bit 52 makes the smallest normal.
    const unsigned shift = 11 + 15361 - e;
    if (shift > 64) {
        return bitcast<double>(sign);
    }
    const std::uint64_t h = shift == 64 ? 0 : a.m >> shift;
    const std::uint64_t rest = shift == 64 ? a.m : a.m & ((std::uint64_t(1) << shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    const std::uint64_t rounded = rest > half || (rest == half && (h & 1) != 0) ? h + 1 : h;
    return bitcast<double>(sign | rounded);
}

} // namespace extwork

FLYBY_LANEEND
