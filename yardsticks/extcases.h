// Operands that hold the software extended type against the x87: random bit
// patterns weighted toward where rounding and range go wrong, and one check
// of every operation the flight uses on each set of them.
#pragma once

#include "sim/softext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

static_assert(sizeof(long double) >= 10, "these checks need the x87's long double");

inline long double tohard(softext a) {
    long double h = 0;
    std::memcpy(&h, &a.m, 8);
    std::memcpy(reinterpret_cast<char *>(&h) + 8, &a.se, 2);
    return h;
}

inline softext fromhard(long double h) {
    softext a;
    std::memcpy(&a.m, &h, 8);
    std::memcpy(&a.se, reinterpret_cast<const char *>(&h) + 8, 2);
    return a;
}

inline bool samebits(softext a, softext b) {
    return a.m == b.m && a.se == b.se;
}

inline bool samebits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return x == y;
}

// One set of operands: two extended values, a double and an int16.
struct extcase {
    softext a, b;
    double d;
    std::int16_t i;
};

class extgen {
  public:
    explicit extgen(std::uint64_t seed) : g(seed) {}

    extcase next() {
        extcase c;
        c.a = value(static_cast<int>(g() % 0x8000));
        // Often near a's exponent, where sums cancel and ties at 64 bits
        // come from aligned bits.
        const int near = static_cast<int>(c.a.se & 0x7fff) - static_cast<int>(g() % 72);
        c.b = value(g() % 2 == 0 ? near : static_cast<int>(g() % 0x8000));
        c.d = real();
        const std::uint64_t r = g();
        c.i = static_cast<std::int16_t>(r % 4 == 0 ? (r % 8 == 0 ? 32767 : -32768)
                                                   : static_cast<std::int64_t>(r >> 48) - 32768);
        return c;
    }

  private:
    std::mt19937_64 g;

    std::uint64_t significand() {
        std::uint64_t m = g();
        const unsigned k = static_cast<unsigned>(g() % 64) + 1;
        const std::uint64_t high = k == 64 ? 0 : m >> k << k; // m without its low k bits
        switch (g() % 8) {
        case 0: // a tie, just below or just above one, at 53 bits
            m = (m & ~std::uint64_t(0x7ff)) | (0x3ffu + g() % 3);
            break;
        case 1: // a tie at a random place (subnormal doubles, sums)
            m = high | (std::uint64_t(1) << (k - 1));
            break;
        case 2: // trailing zeros: exact results and aligned ties
            m = high;
            break;
        case 3: // runs of ones that carry when rounded
            m |= k == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << k) - 1;
            break;
        default:
            break;
        }
        return m;
    }

    // A canonical extended value; exponent classes picked by weight.
    softext value(int e) {
        switch (g() % 16) {
        case 0:
            e = 0; // denormal or zero
            break;
        case 1:
            e = 0x7fff; // infinity or NaN
            break;
        case 2:
            e = 15361 - static_cast<int>(g() % 70); // subnormal doubles
            break;
        case 3:
            e = 17406 + static_cast<int>(g() % 3) - 1; // double overflow
            break;
        case 4:
            e = 16383 + static_cast<int>(g() % 129) - 64; // the flight's values
            break;
        case 5:
            e = static_cast<int>(g() % 70) + 1; // extended underflow
            break;
        case 6:
            e = 0x7ffe - static_cast<int>(g() % 70); // extended overflow
            break;
        default:
            break;
        }
        e = e < 0 ? 0 : e > 0x7fff ? 0x7fff : e;
        std::uint64_t m = significand();
        if (g() % 32 == 0) {
            m = 0;
        }
        if (e == 0) {
            m &= ~(std::uint64_t(1) << 63);
        } else {
            m |= std::uint64_t(1) << 63;
            if (e == 0x7fff && g() % 4 == 0) {
                m = std::uint64_t(1) << 63; // infinity
            }
        }
        softext x;
        x.m = m;
        x.se = static_cast<std::uint16_t>(e | (g() % 2 == 0 ? 0 : 0x8000));
        return x;
    }

    double real() {
        std::uint64_t bits = g();
        switch (g() % 8) {
        case 0:
            bits &= ~(std::uint64_t(0x7ff) << 52); // subnormal or zero
            if (g() % 4 == 0) {
                bits &= std::uint64_t(1) << 63;
            }
            break;
        case 1:
            bits |= std::uint64_t(0x7ff) << 52; // infinity or NaN
            if (g() % 2 == 0) {
                bits &= ~((std::uint64_t(1) << 52) - 1);
            }
            break;
        case 2: { // a perfect square: its root is exact
            const double root = static_cast<double>(g() >> 38);
            return root * root;
        }
        case 3: // the flight's sums of squares
            bits = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1023 + g() % 24) << 52);
            break;
        default:
            break;
        }
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
};

// Runs every operation on c in both types; returns how many differ and
// prints the first few of them.
inline int checkcase(const extcase &c, int &printed) {
    const long double ha = tohard(c.a), hb = tohard(c.b);
    volatile double vd = c.d;
    const double d = vd;
    int differences = 0;
    const auto report = [&](const char *what, bool same) {
        if (!same) {
            ++differences;
            if (printed < 10) {
                ++printed;
                std::printf("%s differs: a %04x:%016llx b %04x:%016llx d %a i %d\n", what, c.a.se,
                            static_cast<unsigned long long>(c.a.m), c.b.se,
                            static_cast<unsigned long long>(c.b.m), d, c.i);
            }
        }
    };
    report("a + b", samebits(c.a + c.b, fromhard(ha + hb)));
    report("a - b", samebits(c.a - c.b, fromhard(ha - hb)));
    report("a * b", samebits(c.a * c.b, fromhard(ha * hb)));
    report("a / b", samebits(c.a / c.b, fromhard(ha / hb)));
    report("a < b", (c.a < c.b) == (ha < hb));
    report("a <= b", (c.a <= c.b) == (ha <= hb));
    report("a == b", (c.a == c.b) == (ha == hb));
    report("double(a)", samebits(static_cast<double>(c.a), static_cast<double>(ha)));
    report("ext(d)", samebits(softext(d), fromhard(static_cast<long double>(d))));
    report("root(d)", samebits(softroot(d), fromhard(std::sqrt(static_cast<long double>(d)))));
    report("ext(i)", samebits(softext(c.i), fromhard(static_cast<long double>(c.i))));
    return differences;
}

constexpr int operationspercase = 11;
