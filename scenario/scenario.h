// The key commands that save and load scenarios, with the names saves use.
#pragma once

#include "sim/state.h"

// "S": writes the planet table and the launch point to "orbisav" followed by
// savetemp, in the current directory, and advances savetemp. A save that
// fails says why on stderr and keeps the suffix, so the next one tries the
// same name. The flight goes on either way.
void savescenario(simstate &s);

// "L": clears the screen, asks for a file name and flies the scenario in it
// from its launch point, at rest. A file that cannot be read is reported on
// stderr and changes nothing.
void loadscenario(simstate &s);

// The suffix after this one: "A" to "Z", then "AA", "AB", ... "AZ", "BA", ...
// "ZZ", "AAA": capital letters only, never one used before. It becomes
// empty when the suffix has no room left to grow.
void advancesuffix(char (&suffix)[savetempsize]);
