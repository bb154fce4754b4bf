// Print Screen: the picture as a PNG in the current directory, named by the
// local time, with the same encoder flyby-headless uses.
#pragma once

#include <cstddef>

// Writes flyby-YYYYMMDD-HHMMSS.png (with -2, -3, ... when that name is
// taken) and puts what happened, for the title bar, into note. A failure is
// also said on stderr.
void printscreen(char *note, std::size_t size);
