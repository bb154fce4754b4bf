// flyby: the flight in a desktop window.
#include "files/finishstdout.h"
#include "screen/window/window.h"
#include "sim/runfiles.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr const char *usage =
    "Usage: flyby [N]\n"
    "       flyby [--record FILE] [--replay FILE] [--trace FILE] [N]\n"
    "Flies a massless probe among N fixed planets (default 5, at most 20) in a window.\n"
    "\n"
    "Keys: keypad 1-4 and 6-9 kick the probe, 5 stops it, space relaunches it,\n"
    "Enter goes on; any other key ends the run. The mouse wheel slows the flight\n"
    "down and speeds it up again; Alt+Enter toggles full screen.\n"
    "\n"
    "Print Screen writes the picture to flyby-YYYYMMDD-HHMMSS.png and is not a key.\n"
    "\n"
    "  --record FILE  record the run (keys, typed lines, loaded files) as a replay\n"
    "  --replay FILE  replay a recorded run at its pace, then go on with the keyboard\n"
    "  --trace FILE   write every display call, one a line, as flyby-headless does\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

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
    static runfiles files; // the replay is read before the window opens
    int status = 0;
    if (!takerunfiles(argc, argv, files, error, status)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return status;
    }
    if (!openwindow(error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    static simstate state; // the one run state, for the whole run
    return runwithfiles(state, files, windowdriver(), std::time(nullptr));
}
