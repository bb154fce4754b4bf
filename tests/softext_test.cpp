// The software extended type on the cases where rounding and range go
// wrong, with the x87's own results written out: these run on every
// processor, x87 or not.
#include "sim/softext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// An 80-bit extended value as its two raw words: the sign in se's top bit with the exponent,
// biased by 16383, below it, and a significand whose leading bit is stored. A finite value is m
// times 2^(exponent - 16383 - 63), so {0x4000, 0xc000000000000000} is 3. Exponent field 0 scales
// like field 1.
struct bits80 {
    std::uint16_t se;
    std::uint64_t m;
};

// Sets the words directly, with no conversion or rounding on the way, so a case can hold a
// denormal or a signalling NaN exactly as written.
softext make(bits80 b) {
    softext x;
    x.se = b.se;
    x.m = b.m;
    return x;
}

::testing::AssertionResult is(softext got, bits80 want) {
    if (got.se == want.se && got.m == want.m) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << std::hex << "got " << got.se << ":" << got.m << ", want " << want.se << ":" << want.m;
}

// One operation with its operands and the exact bits expected. The loop takes any op other than
// '+', '-' and '*' as a division.
struct arithcase {
    const char *name;
    char op;
    bits80 a, b, want;
};

TEST(SoftExt, ArithmeticRoundsAndOverflowsAsTheX87) {
    // The last place of 1 is 2^-63, so adding 2^-64 (exponent 0x3fbf, 64 below 0x3fff) is exactly
    // a tie. In the product, 3 times the second operand is 2^64 + 5, midway between 2^64 + 4 and
    // 2^64 + 6, and the even significand ends in 2. Invalid operations give the negative quiet
    // NaN. Of two quiet NaNs the larger significand wins, and the positive one if they are equal;
    // a quiet NaN beats a signalling one even where the latter, made quiet, would be larger.
    const arithcase cases[] = {
        {"a tie at 64 bits goes down to even",
         '+',
         {0x3fff, 0x8000000000000000},
         {0x3fbf, 0x8000000000000000},
         {0x3fff, 0x8000000000000000}},
        {"a tie at 64 bits goes up to even",
         '+',
         {0x3fff, 0x8000000000000001},
         {0x3fbf, 0x8000000000000000},
         {0x3fff, 0x8000000000000002}},
        {"a carry out of the top",
         '+',
         {0x3fff, 0xffffffffffffffff},
         {0x3fbf, 0x8000000000000000},
         {0x4000, 0x8000000000000000}},
        {"a far smaller subtrahend is only sticky",
         '-',
         {0x3fff, 0x8000000000000000},
         {0x3f00, 0x8000000000000001},
         {0x3fff, 0x8000000000000000}},
        {"cancellation is exact",
         '-',
         {0x3fff, 0x8000000000000000},
         {0x3ffe, 0xffffffffffffffff},
         {0x3fbf, 0x8000000000000000}},
        {"x - x is +0",
         '-',
         {0xbfff, 0x9000000000000000},
         {0xbfff, 0x9000000000000000},
         {0x0000, 0x0000000000000000}},
        {"-0 + -0 is -0",
         '+',
         {0x8000, 0x0000000000000000},
         {0x8000, 0x0000000000000000},
         {0x8000, 0x0000000000000000}},
        {"+0 + -0 is +0",
         '+',
         {0x0000, 0x0000000000000000},
         {0x8000, 0x0000000000000000},
         {0x0000, 0x0000000000000000}},
        {"a tie in a product",
         '*',
         {0x4000, 0xc000000000000000},
         {0x403d, 0xaaaaaaaaaaaaaaae},
         {0x403f, 0x8000000000000002}},
        {"a product overflows",
         '*',
         {0x7ffe, 0xffffffffffffffff},
         {0x4000, 0x8000000000000000},
         {0x7fff, 0x8000000000000000}},
        {"a product goes denormal",
         '*',
         {0x0001, 0x8000000000000000},
         {0x3ffe, 0xc000000000000000},
         {0x0000, 0x6000000000000000}},
        {"a denormal operand",
         '*',
         {0x0000, 0x0000000000000001},
         {0x7ffe, 0x8000000000000000},
         {0x3fc1, 0x8000000000000000}},
        {"a third",
         '/',
         {0x3fff, 0x8000000000000000},
         {0x4000, 0xc000000000000000},
         {0x3ffd, 0xaaaaaaaaaaaaaaab}},
        {"one over zero",
         '/',
         {0x3fff, 0x8000000000000000},
         {0x0000, 0x0000000000000000},
         {0x7fff, 0x8000000000000000}},
        {"one over -0",
         '/',
         {0x3fff, 0x8000000000000000},
         {0x8000, 0x0000000000000000},
         {0xffff, 0x8000000000000000}},
        {"zero over zero",
         '/',
         {0x0000, 0x0000000000000000},
         {0x0000, 0x0000000000000000},
         {0xffff, 0xc000000000000000}},
        {"inf - inf",
         '-',
         {0x7fff, 0x8000000000000000},
         {0x7fff, 0x8000000000000000},
         {0xffff, 0xc000000000000000}},
        {"zero times inf",
         '*',
         {0x0000, 0x0000000000000000},
         {0x7fff, 0x8000000000000000},
         {0xffff, 0xc000000000000000}},
        {"NaNs of one significand",
         '+',
         {0xffff, 0xc000000000000001},
         {0x7fff, 0xc000000000000001},
         {0x7fff, 0xc000000000000001}},
        {"the larger NaN",
         '*',
         {0xffff, 0xc000000000000002},
         {0x7fff, 0xc000000000000001},
         {0xffff, 0xc000000000000002}},
        {"a quiet NaN over a signalling one",
         '-',
         {0x7fff, 0x8000000000000005},
         {0xffff, 0xc000000000000001},
         {0xffff, 0xc000000000000001}},
    };
    for (const arithcase &c : cases) {
        const softext a = make(c.a), b = make(c.b);
        const softext got = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
        EXPECT_TRUE(is(got, c.want)) << c.name;
    }
}

// An extended value and the bits of the double it must round to; bits, so that NaN payloads and
// the sign of zero count.
struct doublecase {
    const char *name;
    bits80 a;
    std::uint64_t want;
};

TEST(SoftExt, RoundsToDoubleAsTheX87) {
    // A normal double drops the low 11 bits of m, so 0x400 there is a tie. Subnormals must round
    // once, at 2^-1074: {0x3bce, 0xa000000000000000} is 2.5 of those units and goes to 2, while
    // 0xe0... is 3.5 and goes to 4. Just above half a unit, rounding to 53 bits first would lose
    // the last bit and leave a false tie that goes to zero.
    const doublecase cases[] = {
        {"a tie at 53 bits goes down to even", {0x3fff, 0x8000000000000400}, 0x3ff0000000000000},
        {"a tie at 53 bits goes up to even", {0x3fff, 0x8000000000000c00}, 0x3ff0000000000002},
        {"just above a tie", {0x3fff, 0x8000000000000401}, 0x3ff0000000000001},
        {"the largest double", {0x43fe, 0xfffffffffffff800}, 0x7fefffffffffffff},
        {"rounds up to infinity", {0x43fe, 0xfffffffffffffc00}, 0x7ff0000000000000},
        {"beyond the doubles", {0xc400, 0x8000000000000000}, 0xfff0000000000000},
        {"the smallest subnormal", {0x3bcd, 0x8000000000000000}, 0x0000000000000001},
        {"half of it ties to zero", {0x3bcc, 0x8000000000000000}, 0x0000000000000000},
        {"just above that half", {0xbbcc, 0x8000000000000001}, 0x8000000000000001},
        {"a subnormal tie goes down to even", {0x3bce, 0xa000000000000000}, 0x0000000000000002},
        {"a subnormal tie goes up to even", {0x3bce, 0xe000000000000000}, 0x0000000000000004},
        {"rounds up to the smallest normal", {0x3c00, 0xffffffffffffffff}, 0x0010000000000000},
        {"an extended denormal", {0x0000, 0x0000000000000001}, 0x0000000000000000},
        {"a quiet NaN", {0xffff, 0xc000000000000000}, 0xfff8000000000000},
        {"a signalling NaN comes out quiet", {0x7fff, 0x8000000000000801}, 0x7ff8000000000001},
    };
    for (const doublecase &c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(make(c.a))), c.want) << c.name;
    }
}

// A double's bits, the extended value it loads as, and its square root rounded to 64 bits.
struct rootcase {
    const char *name;
    std::uint64_t d;
    bits80 loaded, root;
};

TEST(SoftExt, LoadsDoublesAndTakesTheirRootsAsTheX87) {
    // Loading is exact, and subnormals become normal: 2^-1074 has exponent field 16383 - 1074 =
    // 0x3bcd, and its root 2^-537 has 0x3de6. The perfect square is (2^26 + 1)^2, whose root must
    // come out without any rounding. A signalling NaN is made quiet and keeps its payload, moved
    // up 11 bits.
    const rootcase cases[] = {
        {"2", 0x4000000000000000, {0x4000, 0x8000000000000000}, {0x3fff, 0xb504f333f9de6484}},
        {"10809", 0x40c51c8000000000, {0x400c, 0xa8e4000000000000}, {0x4005, 0xcfeec4358a8d3400}},
        {"a perfect square",
         0x4330000008000001,
         {0x4033, 0x8000004000000800},
         {0x4019, 0x8000002000000000}},
        {"near the top of a binade",
         0x43ffffffffffffff,
         {0x403f, 0xfffffffffffff800},
         {0x401f, 0xb504f333f9de61b0}},
        {"the largest double",
         0x7fefffffffffffff,
         {0x43fe, 0xfffffffffffff800},
         {0x41fe, 0xfffffffffffffc00}},
        {"the smallest subnormal",
         0x0000000000000001,
         {0x3bcd, 0x8000000000000000},
         {0x3de6, 0x8000000000000000}},
        {"a subnormal",
         0x000fffffffffffff,
         {0x3c00, 0xfffffffffffff000},
         {0x3dff, 0xfffffffffffff800}},
        {"-0", 0x8000000000000000, {0x8000, 0x0000000000000000}, {0x8000, 0x0000000000000000}},
        {"-1", 0xbff0000000000000, {0xbfff, 0x8000000000000000}, {0xffff, 0xc000000000000000}},
        {"infinity",
         0x7ff0000000000000,
         {0x7fff, 0x8000000000000000},
         {0x7fff, 0x8000000000000000}},
        {"a signalling NaN",
         0x7ff0000000000001,
         {0x7fff, 0xc000000000000800},
         {0x7fff, 0xc000000000000800}},
    };
    for (const rootcase &c : cases) {
        const double d = std::bit_cast<double>(c.d);
        EXPECT_TRUE(is(softext(d), c.loaded)) << c.name;
        EXPECT_TRUE(is(softroot(d), c.root)) << c.name;
    }
}

// The root's short way is a guess checked exactly, with the Newton step
// and exact squares behind it where the check fails (one guess in some
// 2^30, too rare to meet at random). The two ways share no arithmetic, so
// both are held to each other over every exponent parity and binade edge.
TEST(SoftExt, RootsShortAndExactWaysAgree) {
    // The xorshift state must not start at zero, or it would stay there. A fixed seed makes a
    // failure repeat.
    std::uint64_t x = 0x9e3779b97f4a7c15;
    for (int n = 0; n < 200'000; ++n) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Positive normal doubles; every fourth one at the edge of a binade.
        std::uint64_t bits = x & 0x7fffffffffffffff;
        if (n % 4 == 0) {
            // Setting the top 40 fraction bits puts the number just below the next power of two;
            // clearing them leaves it just above its own. The two sides take turns.
            bits = n % 8 == 0 ? bits | 0x000ffffffffff000 : bits & 0xfff0000000000fff;
        }
        // The sign is already cleared, so the shift leaves the exponent alone. Zero, subnormals,
        // infinities and NaNs are skipped because the leading bit added below is right for normal
        // doubles alone.
        const unsigned e = static_cast<unsigned>(bits >> 52);
        if (e == 0 || e == 0x7ff) {
            continue;
        }
        const std::uint64_t am = (bits & 0x000fffffffffffff) | (std::uint64_t(1) << 52);
        // The slow way takes a whole significand and a power of two, and 1075 is the bias 1023
        // plus the 52 fraction bits: for 1.0, am is 2^52 and the exponent is -52.
        const softext exact = extwork::rootslowcore(am, static_cast<int>(e) - 1075);
        const softext shortway = softroot(std::bit_cast<double>(bits));
        ASSERT_TRUE(exact.se == shortway.se && exact.m == shortway.m) << std::hex << bits;
    }
}

// Doubles whose roots lie a hair from halfway between two 64-bit
// significands, where the short way's guess cannot tell the side and its
// exact check sends some of them the long way. With c = 2r + 1 a 2-adic
// root of d = 8t + 1 modulo 2^76, n = ((c^2 - d) / 4) is r (r + 1) - 2t, a
// multiple of 2^74, and its root is r + 1/2 - d / (4c) nearly: r when d is
// positive, r + 1 when it is negative. A third of them go the long way.
TEST(SoftExt, RootsNextToTiesAt64Bits) {
    __extension__ typedef unsigned __int128 u128;
    constexpr int width = 76;
    // Unsigned 128-bit arithmetic wraps modulo 2^128, a multiple of 2^76, so products and
    // negations may overflow and still be right once masked.
    const u128 mask = (u128(1) << width) - 1;
    int checked = 0;
    // About one d in a thousand gives a root c of 65 bits.
    for (int t = -(1 << 19); t <= 1 << 19; ++t) {
        const std::int64_t signedd = 8 * static_cast<std::int64_t>(t) + 1;
        // A negative d is held as its residue, 2^76 - |d|.
        const u128 d = signedd >= 0 ? u128(static_cast<std::uint64_t>(signedd))
                                    : (u128(1) << width) - static_cast<std::uint64_t>(-signedd);
        // Hensel: x^2 = d modulo 2^k, lifted one bit at a time.
        u128 x = 1;
        // The start, 1, is a root modulo 8. At each step x^2 = d modulo 2^k, and if bit k still
        // differs, adding 2^(k-1) flips it, since x is odd, and leaves the lower bits alone. For d
        // = 9, x goes 1, 5, 13, 29.
        for (int k = 3; k < width; ++k) {
            if (((x * x - d) >> k & 1) != 0) {
                x += u128(1) << (k - 1);
            }
        }
        x &= mask;
        // An odd square has four roots modulo 2^76: x, -x, and each of them plus 2^75.
        const u128 roots[] = {x, (0 - x) & mask, (x + (u128(1) << (width - 1))) & mask,
                              ((0 - x) + (u128(1) << (width - 1))) & mask};
        for (const u128 c : roots) {
            if (c >> 64 != 1) {
                continue; // r = (c - 1) / 2 must have 64 bits
            }
            const auto r = static_cast<std::uint64_t>(c >> 1);
            // Here the expected r + 1 would wrap to 0 and the exponent would go up by one.
            if (t < 0 && r == ~std::uint64_t(0)) {
                continue; // rounds up out of 64 bits
            }
            const u128 product = u128(r) * (r + 1);
            const u128 n = t >= 0 ? product - static_cast<std::uint64_t>(2 * t)
                                  : product + static_cast<std::uint64_t>(-2 * t);
            // Confirms the construction: the 74 bits about to be shifted out are zero, so big
            // times 2^74 is n exactly.
            ASSERT_EQ(n & ((u128(1) << 74) - 1), 0u);
            std::uint64_t big = static_cast<std::uint64_t>(n >> 74);
            int q = 74;
            // r is at least 2^63, so big has 53 or 54 bits. An even one of 54 can be halved, with
            // q raised to keep the value; an odd one would be rounded on conversion and lose its
            // place beside the tie.
            if (big >> 53 != 0) {
                if ((big & 1) != 0) {
                    continue; // 54 bits: not a double
                }
                big >>= 1;
                ++q;
            }
            const double a = std::ldexp(static_cast<double>(big), q); // n itself
            const softext root = softroot(a);
            const std::uint64_t want = t >= 0 ? r : r + 1;
            EXPECT_EQ(root.m, want) << "t " << t;
            // The root lies from 2^63 up to 2^64, where the last place of the significand is 1, so
            // m can be compared with the whole number directly.
            EXPECT_EQ(root.se, 0x3fff + 63) << "t " << t;
            ++checked;
        }
    }
    // Keeps the test from passing on nothing, as the filters above drop nearly all candidates.
    EXPECT_GT(checked, 500);
}

// The lowest int16 has no positive counterpart in 16 bits, so its magnitude 2^15 needs a wider
// type: exponent field 0x3fff + 15 with the sign, 0xc00e. 32767 has its leading bit at 2^14, hence
// 0x400d.
TEST(SoftExt, LoadsTheInt16Extremes) {
    EXPECT_TRUE(is(softext(std::int16_t{32767}), {0x400d, 0xfffe000000000000}));
    EXPECT_TRUE(is(softext(std::int16_t{-32768}), {0xc00e, 0x8000000000000000}));
    EXPECT_TRUE(is(softext(std::int16_t{-1}), {0xbfff, 0x8000000000000000}));
    EXPECT_TRUE(is(softext(std::int16_t{0}), {0x0000, 0x0000000000000000}));
}

// Comparison goes by value, not by words: a NaN is neither less than nor equal to anything, the
// two zeros are equal, and among negatives the larger magnitude is the smaller number.
TEST(SoftExt, ComparesLikeNumbers) {
    const softext nan = make({0x7fff, 0xc000000000000000});
    // Half the smallest normal value, so the order must hold across the change from exponent field
    // 0 to 1.
    const softext denormal = make({0x0000, 0x4000000000000000});
    const softext smallest = make({0x0001, 0x8000000000000000});
    EXPECT_FALSE(nan < softext(1));
    EXPECT_FALSE(softext(1) < nan);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(softext(0.0) == softext(-0.0));
    EXPECT_FALSE(softext(-0.0) < softext(0.0));
    EXPECT_TRUE(denormal < smallest);
    EXPECT_TRUE(softext(-2) < softext(-1));
    EXPECT_TRUE(softext(-std::numeric_limits<double>::infinity()) < softext(-1e308));
    EXPECT_TRUE(softext(165) <= softext(165));
}

} // namespace
