// The trace of display calls: one line a call, integers as passed.
#pragma once

#include "screen/display.h"

#include <initializer_list>

// A call's line: its name and its integer arguments in decimal, one space
// before each, as printf's %d writes them. Formatted by hand: a flight
// traces a line a step, and printf's format parsing was most of its cost.
void traceline(const char *name, std::initializer_list<int> args);

// A "text " line: printable ASCII as it stands, everything else escaped.
void tracetext(const char *text);

// Writes the lines kept so far to the trace's stream, and waits until they
// are written.
void flushtrace();

#define TRACE(...)                                                                                 \
    do {                                                                                           \
        if (display.trace) {                                                                       \
            traceline(__VA_ARGS__);                                                                \
        }                                                                                          \
    } while (0)
