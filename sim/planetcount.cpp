#include "sim/planetcount.h"

#include "sim/low16.h"
#include "sim/state.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isblank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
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
    // from_chars takes a minus sign of its own; a second sign is no number.
    if (*text == '+' || *text == '-') {
        return 0.0;
    }
    double value = 0.0;
    const char *end = text + std::strlen(text);
    // general format: decimal only, locale-independent; "0x10" stops at the
    // x and reads 0. Out of range (overflow or underflow) reads 0 as well.
    const auto result = std::from_chars(text, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) {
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
