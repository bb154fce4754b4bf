// Whether two names on a command line are one file, so that two outputs
// written to it would leave only one.
#pragma once

#include <string>

// One file under two spellings (out.png, ./out.png, a link to its directory).
bool samefile(const std::string &a, const std::string &b);
