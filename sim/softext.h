// The x87 80-bit extended format worked in software, to the bit: what the
// flight's intermediates are held in where long double is another format.
// Round to nearest even throughout; infinities, NaNs and denormals come out
// as the x87 gives them (non-canonical encodings never arise: nothing here
// makes them).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "sim/lane.h"

FLYBY_LANEBEGIN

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

// The rare cases: specials, denormal operands and results out of range.
softext roundslow(unsigned sign, int e, std::uint64_t hi, std::uint64_t lo);
softext addslow(softext a, softext b, unsigned flip);
softext mulslow(softext a, softext b);
softext divslow(softext a, softext b);
softext rootslow(double a);
double todoubleslow(softext a);

softext rootslowcore(std::uint64_t am, int q);

// The short paths are written without data-dependent branches where they
// can be: which way a rounding or an alignment goes is a coin toss for the
// processor's branch predictor, and a missed guess costs more than the
// arithmetic. Branches are kept where they save instructions and go the
// same way nearly always, or at one place in the flight mostly the same way
// (whether a sum's signs agree, which of its exponents is the larger): the
// step is bound by the number of instructions it runs.

// hi (bit 63 set) with the fraction below it in lo, times 2^(e - bias - 63),
// rounded to 64 bits. lo needs only to be right about its top bit and about
// being zero, above half or exactly half.
inline softext roundpack(unsigned sign, int e, std::uint64_t hi, std::uint64_t lo) {
    if (static_cast<unsigned>(e - 1) < 0x7ffeu) [[likely]] {
        // lo + (half - 1 + the parity of hi) carries out of 64 bits exactly
        // when lo is above half, or is half and hi is odd.
        std::uint64_t ignored;
        hi +=
            static_cast<std::uint64_t>(__builtin_add_overflow(lo, (top - 1) + (hi & 1), &ignored));
        if (hi == 0) [[unlikely]] {
            hi = top;
            ++e; // to expmax when it overflows, which is infinity
        }
        return make(hi, sign | static_cast<unsigned>(e));
    }
    return roundslow(sign, e, hi, lo);
}

// The sum in its 128-bit window (hi:lo), the larger operand's leading bit
// at bit 126 and its exponent e, normalised and rounded the long way.
softext addnormalise(unsigned sign, int e, std::uint64_t hi, std::uint64_t lo);

// Significands with bit 63 set; exponents biased, and below 1 for operands
// that were denormal.
inline softext addcore(unsigned sa, int ea, std::uint64_t ma, unsigned sb, int eb,
                       std::uint64_t mb) {
    // Ordered by exponent alone; where the exponents are equal the smaller
    // may come first, and its difference is turned round below.
    const bool swap = ea < eb;
    unsigned sign = swap ? sb : sa;
    const int e = swap ? eb : ea;
    const unsigned d = static_cast<unsigned>(swap ? eb - ea : ea - eb);
    const std::uint64_t mbig = swap ? mb : ma, msmall = swap ? ma : mb;
    // The larger is the top word of a 128-bit window, the smaller fits
    // below it exactly when d < 64. Further down only its top bits and
    // whether the rest is zero count: a subtraction then cancels at most
    // one leading bit and the rounding point stays 62 bits above the sticky
    // bit at the bottom.
    std::uint64_t bhi, blo;
    if (d < 64) [[likely]] {
        bhi = msmall >> d;
        blo = msmall << 1 << (63 - d); // msmall << (64 - d), and 0 for d = 0
    } else {
        const unsigned k = d - 64;
        bhi = 0;
        blo = k >= 64 ? 1 : (msmall >> k) | std::uint64_t((msmall << 1 << (63 - k)) != 0);
    }
    if (sa == sb) {
        const std::uint64_t hi = mbig + bhi;
        // A carry out of the top goes one place down, by mask: the bit that
        // falls off joins the sticky bit.
        const std::uint64_t carry = -static_cast<std::uint64_t>(hi < mbig);
        return roundpack(sign, e + static_cast<int>(carry & 1),
                         (hi & ~carry) | (((hi >> 1) | top) & carry),
                         (blo & ~carry) | (((hi << 63) | (blo >> 1) | (blo & 1)) & carry));
    }
    std::uint64_t lo = 0 - blo;
    std::uint64_t hi = mbig - bhi - std::uint64_t(blo != 0);
    // Negative only when the exponents were equal: negated, with the sign,
    // by mask.
    const std::uint64_t negative = -((hi >> 63) & std::uint64_t(d == 0));
    hi = (hi ^ negative) - negative;
    sign ^= static_cast<unsigned>(negative) & 0x8000u;
    if (hi == 0) [[unlikely]] {
        return addnormalise(sign, e - 1, hi, lo); // its window is one place lower
    }
    const int shift = __builtin_clzll(hi);
    hi = (hi << shift) | (lo >> 1 >> (63 - shift));
    lo <<= shift;
    return roundpack(sign, e - shift, hi, lo);
}

inline softext mulcore(unsigned sign, int ea, std::uint64_t ma, int eb, std::uint64_t mb) {
    const u128 p = u128(ma) * mb;
    const std::uint64_t hi = high(p), lo = low(p);
    // The product of two significands in [1, 2) is in [1, 4): one bit to
    // take up from lo when it is below 2, by a shift, not a branch, since
    // which it is is a coin toss.
    const std::uint64_t below = ~hi >> 63;
    return roundpack(sign, ea + eb - bias + 1 - static_cast<int>(below),
                     (hi << below) | ((lo >> 63) & below), lo << below);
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

// A double of magnitude below 2^51 rounded to an integer, to nearest in
// the default rounding mode (which only makes a guess better).
inline std::int64_t nearest(double x) {
#if defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(x));
#else
    constexpr double shifter = 0x1.8p52;
    return static_cast<std::int64_t>((x + shifter) - shifter);
#endif
}

// The root of a positive normal double a with the given bits, or the
// exact slow way where the short one cannot vouch for its result.
inline softext rootcore(double a, std::uint64_t bits) {
    // The double root y = Y * 2^(ey - 1075), Y of 53 bits, is within half a
    // unit of Y of the root. With a = A * 2^s * 2^(2 (ey - 1075)), the
    // residual M = A * 2^s - Y^2 is exact in 64 bits (|M| <= Y), and the
    // root's 11 further bits are about 2^10 M / Y, found in double.
    const double y = std::sqrt(a);
    const std::uint64_t ybits = bitcast<std::uint64_t>(y);
    constexpr std::uint64_t fractionmask = (std::uint64_t(1) << 52) - 1;
    const std::uint64_t big = (ybits & fractionmask) | (std::uint64_t(1) << 52);
    const int ey = static_cast<int>(ybits >> 52);
    const std::uint64_t am = (bits & fractionmask) | (std::uint64_t(1) << 52);
    const int s = static_cast<int>(bits >> 52) - 2 * ey + 1075; // 51 .. 53
    const auto residual = static_cast<std::int64_t>((am << s) - big * big);
    const double bigd = bitcast<double>((ybits & fractionmask) | (std::uint64_t(1075) << 52));
    // The reciprocal is taken while the residual is still being worked.
    const double guess = static_cast<double>(residual) * (1024.0 / bigd);
    const std::int64_t g = nearest(guess);
    const std::uint64_t r = (big << 11) + static_cast<std::uint64_t>(g);
    // r is the rounded root when r - 1/2 < root < r + 1/2, which with
    // n = (Y^2 + M) 2^22 and k = n - r^2 (integers) is -r < k <= r. The check
    // is exact; only a guess within some 2^-40 of a tie can fail it.
    const i128 k = (static_cast<i128>(residual) * 1024 - static_cast<i128>(big) * g) * 4096 -
                   static_cast<i128>(g) * g;
    if ((r >> 63) != 0 && k > -static_cast<i128>(r) && k <= static_cast<i128>(r)) [[likely]] {
        return make(r, static_cast<unsigned>(ey) + bias - 1023);
    }
    return rootslowcore(am, static_cast<int>(bits >> 52) - 1075);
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
        // The 11 bits that go, plus half less one and the parity of what
        // stays, carry into bit 11 exactly when the rounding goes up.
        const std::uint64_t kept = m >> 11;
        const std::uint64_t h = kept + (((m & 0x7ff) + 0x3ff + (kept & 1)) >> 11);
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
        return extwork::rootcore(a, bits);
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

FLYBY_LANEEND
