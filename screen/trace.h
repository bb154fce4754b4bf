// The trace of display calls: one line a call, integers as passed.
#pragma once

#include "screen/display.h"

void traceline(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A "text " line: printable ASCII as it stands, everything else escaped.
void tracetext(const char *text);

#define TRACE(...)                                                                                 \
    do {                                                                                           \
        if (display.trace) {                                                                       \
            traceline(__VA_ARGS__);                                                                \
        }                                                                                          \
    } while (0)
