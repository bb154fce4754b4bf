// The planet field: random generation at start-up and drawing.
#pragma once

#include "sim/state.h"

#include <cstdint>

constexpr int planetcolour = 10; // light green

// Attraction strength from the two random factors: the ceiling of
// 0.628 * t2 * t2 * t3, multiplied left to right in extended precision and
// rounded to double (plain doubles give the same strengths).
std::int16_t planetstrength(int t2, int t3);

// Fills entries 0 .. planetcount-1 with four random draws each.
void generateplanets(simstate &s);

// Outline and centre pixel of every live planet, painted over anything.
void redrawplanets(const simstate &s);
