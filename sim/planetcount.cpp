#include "sim/planetcount.h"

#include "sim/low16.h"
#include "sim/state.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isblank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Every build reads the number the same way, whether or not its library has
// from_chars for doubles (the web build's has not): the decimal is cut down
// to a form of bounded length that keeps its value to the last bit, and
// strtod, which rounds correctly, reads that. Only digits, an e and a sign
// reach strtod, so neither the locale's decimal point nor hexadecimal can.

// More significant digits than any double needs to be rounded correctly
// (a halfway case has at most 767); the digits after them only matter by
// whether one is not 0, which one digit 1 put after them keeps.
constexpr long long keptdigits = 800;

// An exponent beyond this, less the digits kept, is out of range anyway.
constexpr long long farexponent = 1000000;

bool readdecimal(const char *text, const char *end, double &value) {
    char decimal[keptdigits + 32];
    long long kept = 0;
    long long point = 0;  // where the decimal point stands after the kept digits' first
    bool nonzero = false; // a digit other than 0 among those not kept
    bool significant = false;
    const auto take = [&](char digit, bool whole) {
        if (!significant && digit == '0') {
            point -= whole ? 0 : 1;
            return;
        }
        significant = true;
        point += whole ? 1 : 0;
        if (kept < keptdigits) {
            decimal[kept++] = digit;
        } else {
            nonzero = nonzero || digit != '0';
        }
    };
    const char *p = text;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        take(*p, true);
    }
    bool number = p != text;
    if (p < end && *p == '.') {
        const char *fraction = ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            take(*p, false);
        }
        number = number || p != fraction;
    }
    if (!number) {
        return false;
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        const bool negative = q < end && *q == '-';
        q += q < end && (*q == '+' || *q == '-') ? 1 : 0;
        for (; q < end && *q >= '0' && *q <= '9'; ++q) {
            exponent = std::min(farexponent, exponent * 10 + (*q - '0'));
        }
        exponent = negative ? -exponent : exponent;
    }
    if (!significant) {
        value = 0.0;
        return true;
    }
    if (nonzero) {
        decimal[kept++] = '1';
    }
    const long long scale = std::clamp(exponent + point - kept, -2 * farexponent, 2 * farexponent);
    std::snprintf(decimal + kept, sizeof decimal - static_cast<std::size_t>(kept), "e%lld", scale);
    errno = 0;
    value = std::strtod(decimal, nullptr);
    return errno != ERANGE;
}

} // namespace

double readnumber(const char *text) {
    while (isblank(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // A second sign is no number.
    if (*text == '+' || *text == '-') {
        return 0.0;
    }
    double value = 0.0;
    const char *end = text + std::strlen(text);
    // Decimal only, locale-independent; "0x10" stops at the x and reads 0.
    // Out of range (overflow or underflow) reads 0 as well.
    if (!readdecimal(text, end, value) || !std::isfinite(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

std::int16_t readplanetcount(int argc, const char *const *argv) {
    std::int16_t count = 0;
    if (argc == 2) {
        count = low16(std::trunc(readnumber(argv[1])));
    }
    if (count == 0) {
        count = defaultplanetcount;
    }
    if (count > planetcapacity) {
        count = planetcapacity;
    }
    return count;
}
