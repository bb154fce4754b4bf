// The window's help card: every key and control on one card over the
// picture, with the facts of this run (pace, seed, where saves go).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct helpfacts {
    long long pace;                // steps a second; 0 unpaced
    std::optional<long long> seed; // the clock that seeded the field
    std::string again;             // the command line that flies it again
    int planets;
    std::string savedir; // where saves go: the current directory
};

// The card's lines, its title first, each at most 76 characters.
std::vector<std::string> helpcard(const helpfacts &facts);
