// The planet count from the command line.
#pragma once

#include <cstdint>

constexpr std::int16_t defaultplanetcount = 5;

// The decimal number at the start of text, as a C-locale strtod reads it,
// but never hexadecimal; no number, an infinity or a NaN read as 0.
double readnumber(const char *text);

// Exactly one argument is read as a number, truncated toward zero and cut to
// its low 16 bits; 0 becomes the default 5 and more than the table holds
// becomes its capacity. A negative count stays: no planets.
std::int16_t readplanetcount(int argc, const char *const *argv);
