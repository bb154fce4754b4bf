#include "screen/trace.h"

#include <cstdarg>

void traceline(const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(display.trace, format, args);
    va_end(args);
    std::fputc('\n', display.trace);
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
