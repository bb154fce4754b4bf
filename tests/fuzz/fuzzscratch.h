// A whole-run fuzz target's scratch directory: the current directory while
// it runs (saves and loads happen there), emptied and removed when libFuzzer
// ends with exit() once its runs are done.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzscratch {

inline char name[96];
inline void (*empty)() = nullptr;

inline void remove() {
    if (empty) {
        empty();
    }
    if (chdir("/") == 0) {
        rmdir(name);
    }
}

} // namespace fuzzscratch

// Makes /tmp/PREFIX-XXXXXX and enters it; empty clears it at the end. False
// when it cannot be made or entered.
inline bool enterscratch(const char *prefix, void (*empty)()) {
    std::snprintf(fuzzscratch::name, sizeof fuzzscratch::name, "/tmp/%s-XXXXXX", prefix);
    if (!mkdtemp(fuzzscratch::name) || chdir(fuzzscratch::name) != 0) {
        return false;
    }
    fuzzscratch::empty = empty;
    std::atexit(fuzzscratch::remove);
    return true;
}
