// The trace file's lines, written by hand.
#include "screen/trace.h"

#include <cstdio>

namespace {

// Decimal digits of value at out, as %d writes them; returns the end.
char *putdecimal(char *out, int value) {
    // The magnitude as unsigned, so that INT_MIN has one too.
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

} // namespace

void traceline(const char *name, std::initializer_list<int> args) {
    // The longest name, and three arguments of up to 11 characters each.
    char line[64];
    char *end = line;
    for (const char *c = name; *c != '\0'; ++c) {
        *end++ = *c;
    }
    for (const int arg : args) {
        *end++ = ' ';
        end = putdecimal(end, arg);
    }
    *end++ = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(end - line), display.trace);
}

void tracetext(const char *text) {
    std::FILE *out = display.trace;
    std::fputs("text ", out);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        if (*p == '\\') {
            std::fputs("\\\\", out);
        } else if (*p >= 0x20 && *p < 0x7f) {
            std::fputc(*p, out);
        } else {
            std::fprintf(out, "\\x%02x", *p);
        }
    }
    std::fputc('\n', out);
}
