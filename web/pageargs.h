// The page's parameters as the page hands them to the program: the window's
// --pace first, then flyby-headless's command line (--clock, --keys, the
// planet count).
#pragma once

#include "run/pace.h"
#include "script/options.h"

#include <string>

struct pageargs {
    long long pace = defaultpace; // steps a second; 0 as fast as the machine goes
    headlessoptions options;
};

// False with a one-line message for a bad value, which names the page's
// parameter (clock, not --clock).
bool readpageargs(int argc, const char *const *argv, pageargs &args, std::string &error);
