#include "sim/planetcount.h"

#include "sim/low16.h"
#include "sim/state.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool isblank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

#if defined(__cpp_lib_to_chars)
bool readdecimal(const char *text, const char *end, double &value) {
    return std::from_chars(text, end, value, std::chars_format::general).ec == std::errc();
}
#else
// Where the library has no from_chars for doubles (the web build's), strtod
// reads the same decimal prefix once it is cut out: strtod alone would also
// take hexadecimal.
bool readdecimal(const char *text, const char *end, double &value) {
    auto digits = [&](const char *p) {
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
        }
        return p;
    };
    auto named = [&](const char *name) {
        const std::size_t length = std::strlen(name);
        return static_cast<std::size_t>(end - text) >= length &&
               strncasecmp(text, name, length) == 0;
    };
    if (named("inf") || named("nan")) {
        value = HUGE_VAL; // no count either way
        return true;
    }
    const char *p = digits(text);
    const bool whole = p != text;
    if (p < end && *p == '.') {
        const char *fraction = p + 1;
        p = digits(fraction);
        if (!whole && p == fraction) {
            return false;
        }
    } else if (!whole) {
        return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *sign = p + 1;
        const char *exponent = sign < end && (*sign == '+' || *sign == '-') ? sign + 1 : sign;
        const char *last = digits(exponent);
        if (last != exponent) {
            p = last;
        }
    }
    char decimal[512];
    if (static_cast<std::size_t>(p - text) >= sizeof decimal) {
        return false; // longer than any double needs: a count no one types
    }
    std::memcpy(decimal, text, static_cast<std::size_t>(p - text));
    decimal[p - text] = '\0';
    errno = 0;
    value = std::strtod(decimal, nullptr);
    return errno != ERANGE;
}
#endif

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
    // from_chars takes a minus sign of its own; a second sign is no number.
    if (*text == '+' || *text == '-') {
        return 0.0;
    }
    double value = 0.0;
    const char *end = text + std::strlen(text);
    // general format: decimal only, locale-independent; "0x10" stops at the
    // x and reads 0. Out of range (overflow or underflow) reads 0 as well.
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
