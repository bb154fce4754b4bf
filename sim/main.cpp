// flyby: the flight in a desktop window.
#include "files/finishstdout.h"
#include "screen/window/window.h"
#include "sim/runloop.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr const char *usage =
    "Usage: flyby [N]\n"
    "Flies a massless probe among N fixed planets (default 5, at most 20) in a window.\n"
    "\n"
    "Keys: keypad 1-4 and 6-9 kick the probe, 5 stops it, space relaunches it,\n"
    "Enter goes on; any other key ends the run. The mouse wheel slows the flight\n"
    "down and speeds it up again; Alt+Enter toggles full screen.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return finishstdout("flyby");
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("flyby %s\n", FLYBY_VERSION);
        return finishstdout("flyby");
    }
    std::string error;
    if (!openwindow(error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    static simstate state; // the one run state, for the whole run
    return runflyby(state, argc, argv, windowdriver(), std::time(nullptr));
}
