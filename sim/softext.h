// The x87 80-bit extended format worked in software, to the bit: what the
// flight's intermediates are held in where long double is another format.
// Round to nearest even throughout; infinities, NaNs and denormals come out
// as the x87 gives them (non-canonical encodings never arise: nothing here
// makes them).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// std::bit_cast where the library has it; the web build's library predates
// it, and the compiler's builtin is what std::bit_cast is made of.
template <class to, class from> constexpr to bitcast(const from &value) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<to>(value);
#else
    return __builtin_bit_cast(to, value);
#endif
}

// As the x87 lays it out: a 64-bit significand with its integer bit explicit
// (bit 63), then the sign (bit 15) and a 15-bit exponent biased by 16383.
struct softext {
    std::uint64_t m;
    std::uint16_t se;

    softext() = default;
    constexpr softext(int i);    // exact
    constexpr softext(double d); // exact; a signalling NaN comes out quiet
    explicit operator double() const;
};

namespace extwork {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

constexpr std::uint64_t top = std::uint64_t(1) << 63;
constexpr std::uint64_t quietbit = std::uint64_t(1) << 62;
constexpr int bias = 16383;
constexpr int expmax = 0x7fff;

constexpr softext make(std::uint64_t m, unsigned se) {
    softext r;
    r.m = m;
    r.se = static_cast<std::uint16_t>(se);
    return r;
}
constexpr unsigned expof(softext a) {
    return a.se & 0x7fffu;
}
constexpr unsigned signof(softext a) {
    return a.se & 0x8000u;
}
// Finite, nonzero and not denormal: the operands of the short paths.
constexpr bool normal(softext a) {
    return expof(a) - 1u < 0x7ffeu;
}
constexpr bool isnan(softext a) {
    return expof(a) == expmax && (a.m << 1) != 0;
}
constexpr std::uint64_t high(u128 x) {
    return static_cast<std::uint64_t>(x >> 64);
}
constexpr std::uint64_t low(u128 x) {
    return static_cast<std::uint64_t>(x);
}
constexpr int clz128(u128 x) {
    return high(x) != 0 ? std::countl_zero(high(x)) : 64 + std::countl_zero(low(x));
}

// The rare cases: specials, denormal operands and results out of range.
softext roundslow(unsigned sign, int e, std::uint64_t hi, std::uint64_t lo);
softext addslow(softext a, softext b, unsigned flip);
softext mulslow(softext a, softext b);
softext divslow(softext a, softext b);
softext rootslow(double a);
double todoubleslow(softext a);

// The short paths are written without data-dependent branches where they
// can be: which way a rounding or an alignment goes is a coin toss for the
// processor's branch predictor, and a missed guess costs more than the
// arithmetic.

// hi (bit 63 set) with the fraction below it in lo, times 2^(e - bias - 63),
// rounded to 64 bits. lo needs only to be right about its top bit and about
// being zero, above half or exactly half.
inline softext roundpack(unsigned sign, int e, std::uint64_t hi, std::uint64_t lo) {
    if (static_cast<unsigned>(e - 1) < 0x7ffeu) [[likely]] {
        const std::uint64_t up = (lo > top) | ((lo == top) & hi);
        hi += up & 1;
        if (hi == 0) [[unlikely]] {
            hi = top;
            ++e; // to expmax when it overflows, which is infinity
        }
        return make(hi, sign | static_cast<unsigned>(e));
    }
    return roundslow(sign, e, hi, lo);
}

// Significands with bit 63 set; exponents biased, and below 1 for operands
// that were denormal.
inline softext addcore(unsigned sa, int ea, std::uint64_t ma, unsigned sb, int eb,
                       std::uint64_t mb) {
    const bool swap = ea < eb || (ea == eb && ma < mb);
    const unsigned sign = swap ? sb : sa;
    const int e = swap ? eb : ea;
    const int d = swap ? eb - ea : ea - eb;
    const std::uint64_t mbig = swap ? mb : ma, msmall = swap ? ma : mb;
    // One bit of headroom takes a carry; what falls off the end is kept as
    // one sticky bit at the bottom. The rounding point stays at least 61 bits
    // above it, since a subtraction that loses bits cancels at most one
    // leading bit.
    const u128 a = u128(mbig) << 63;
    u128 b = u128(msmall) << 63;
    if (d >= 128) [[unlikely]] {
        b = 1;
    } else {
        b = (b >> d) | u128((b << ((128 - d) & 127)) != 0 && d != 0);
    }
    const u128 negate = -u128(sa != sb); // all ones to subtract
    const u128 sum = a + ((b ^ negate) - negate);
    if (sum == 0) [[unlikely]] {
        return make(0, 0);
    }
    const int shift = clz128(sum);
    const u128 normal = sum << shift;
    return roundpack(sign, e + 1 - shift, high(normal), low(normal));
}

inline softext mulcore(unsigned sign, int ea, std::uint64_t ma, int eb, std::uint64_t mb) {
    const u128 p = u128(ma) * mb;
    const int shift = static_cast<int>(~high(p) >> 63);
    const u128 normal = p << shift;
    return roundpack(sign, ea + eb - bias + 1 - shift, high(normal), low(normal));
}

// (hi:lo) / d for hi < d, with the remainder.
inline std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                            std::uint64_t &rem) {
#if defined(__x86_64__)
    std::uint64_t q;
    __asm__("divq %[d]" : "=a"(q), "=d"(rem) : [d] "r"(d), "a"(lo), "d"(hi) : "cc");
    return q;
#else
    const u128 n = (u128(hi) << 64) | lo;
    rem = low(n % d);
    return low(n / d);
#endif
}

inline softext divcore(unsigned sign, int ea, std::uint64_t ma, int eb, std::uint64_t mb) {
    const bool less = ma < mb;
    const std::uint64_t hi = less ? ma : ma >> 1, lo = less ? 0 : ma << 63;
    std::uint64_t rem;
    const std::uint64_t q = divide(hi, lo, mb, rem);
    // The remainder against half the divisor says where the rest lies; the
    // quotient of two 64-bit numbers is never exactly halfway.
    const std::uint64_t rest = (std::uint64_t(rem > mb - rem) << 63) | std::uint64_t(rem != 0);
    return roundpack(sign, ea - eb + bias - static_cast<int>(less), q, rest);
}

// The root of am * 2^q, am of 53 bits with bit 52 set.
inline softext rootcore(std::uint64_t am, int q) {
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

} // namespace extwork

constexpr softext::softext(int i) : m(0), se(0) {
    if (i != 0) {
        const std::uint64_t magnitude = i < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(i)
                                              : static_cast<std::uint64_t>(i);
        const int shift = std::countl_zero(magnitude);
        m = magnitude << shift;
        se = static_cast<std::uint16_t>((i < 0 ? 0x8000 : 0) | (extwork::bias + 63 - shift));
    }
}

constexpr softext::softext(double d) : m(0), se(0) {
    const std::uint64_t bits = bitcast<std::uint64_t>(d);
    const unsigned sign = static_cast<unsigned>(bits >> 48) & 0x8000u;
    const unsigned e = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    if (e - 1u < 0x7feu) {
        m = (fraction << 11) | extwork::top;
        se = static_cast<std::uint16_t>(sign | (e + extwork::bias - 1023));
    } else if (e == 0) {
        if (fraction != 0) {
            const int shift = std::countl_zero(fraction);
            m = fraction << shift;
            se = static_cast<std::uint16_t>(sign | static_cast<unsigned>(15372 - shift));
        } else {
            se = static_cast<std::uint16_t>(sign);
        }
    } else {
        m = extwork::top | (fraction << 11) | (fraction != 0 ? extwork::quietbit : 0);
        se = static_cast<std::uint16_t>(sign | 0x7fffu);
    }
}

inline softext::operator double() const {
    const unsigned e = extwork::expof(*this);
    // Exponents -1022 .. 1023: a normal double, or infinity when rounding
    // carries out of the top.
    if (e - 15361u < 2046u) [[likely]] {
        const std::uint64_t rest = m & 0x7ff;
        const std::uint64_t h = (m >> 11) + (((rest > 0x400) | ((rest == 0x400) & (m >> 11))) & 1);
        // h's bit 52 (or 53 after a carry) adds itself to the exponent field.
        const std::uint64_t bits =
            (std::uint64_t(extwork::signof(*this)) << 48) + (std::uint64_t(e - 15361u) << 52) + h;
        return bitcast<double>(bits);
    }
    return extwork::todoubleslow(*this);
}

inline softext operator+(softext a, softext b) {
    using namespace extwork;
    if (normal(a) && normal(b)) [[likely]] {
        return addcore(signof(a), static_cast<int>(expof(a)), a.m, signof(b),
                       static_cast<int>(expof(b)), b.m);
    }
    return addslow(a, b, 0);
}

inline softext operator-(softext a, softext b) {
    using namespace extwork;
    if (normal(a) && normal(b)) [[likely]] {
        return addcore(signof(a), static_cast<int>(expof(a)), a.m, signof(b) ^ 0x8000u,
                       static_cast<int>(expof(b)), b.m);
    }
    return addslow(a, b, 0x8000);
}

inline softext operator*(softext a, softext b) {
    using namespace extwork;
    if (normal(a) && normal(b)) [[likely]] {
        return mulcore(signof(a) ^ signof(b), static_cast<int>(expof(a)), a.m,
                       static_cast<int>(expof(b)), b.m);
    }
    return mulslow(a, b);
}

inline softext operator/(softext a, softext b) {
    using namespace extwork;
    if (normal(a) && normal(b)) [[likely]] {
        return divcore(signof(a) ^ signof(b), static_cast<int>(expof(a)), a.m,
                       static_cast<int>(expof(b)), b.m);
    }
    return divslow(a, b);
}

// The root of a double, as the x87 takes it of the double loaded as extended.
inline softext softroot(double a) {
    const std::uint64_t bits = bitcast<std::uint64_t>(a);
    const unsigned e = static_cast<unsigned>(bits >> 52); // sign included: negatives go slow
    if (e - 1u < 0x7feu) [[likely]] {
        return extwork::rootcore((bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52),
                                 static_cast<int>(e) - 1075);
    }
    return extwork::rootslow(a);
}

namespace extwork {
// Orders like the values: sign and magnitude made one signed number, both
// zeros at 0. NaNs are left to the callers.
constexpr i128 orderkey(softext a) {
    const i128 key = static_cast<i128>((u128(expof(a)) << 64) | a.m);
    return signof(a) != 0 ? -key : key;
}
} // namespace extwork

constexpr bool operator<(softext a, softext b) {
    return !extwork::isnan(a) && !extwork::isnan(b) && extwork::orderkey(a) < extwork::orderkey(b);
}
constexpr bool operator>(softext a, softext b) {
    return b < a;
}
constexpr bool operator<=(softext a, softext b) {
    return !extwork::isnan(a) && !extwork::isnan(b) && extwork::orderkey(a) <= extwork::orderkey(b);
}
constexpr bool operator>=(softext a, softext b) {
    return b <= a;
}
constexpr bool operator==(softext a, softext b) {
    return !extwork::isnan(a) && !extwork::isnan(b) && extwork::orderkey(a) == extwork::orderkey(b);
}
