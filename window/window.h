// The window driver: the raster in a desktop window, its keyboard as a DOS
// keyboard. No SDL in this header, so the entry point stays free of it.
#pragma once

#include "run/pace.h"

#include <cstddef>
#include <optional>
#include <string>

struct screendriver;

// How the window starts, as the command line asks.
struct windowoptions {
    long long pace = defaultpace; // steps a second; 0 unpaced
    bool fullscreen = false;
    int scale = 0;                 // 0: 2 where the desktop has room for it, else 1
    std::optional<long long> seed; // the --clock value that flies this field again
    std::string again;             // the command line that does
    int planets = 5;               // for the help card
    // Told when the user changes the pace (may be null).
    void (*pacechanged)() = nullptr;
    // A line for the overlay while it has one (a replay's progress), or
    // false (may be null).
    bool (*progress)(char *line, std::size_t size) = nullptr;
};

// Opens the window (still hidden: initgraph shows it). False with the
// reason when there is no display to open it on.
bool openwindow(const windowoptions &options, std::string &error);

// The driver for a window that openwindow opened.
const screendriver *windowdriver();

// The key that ended the run, when one without a command did ("F1", "q"),
// named for the user; empty when it ended the usual way (Escape, the close
// button, a signal).
std::string windowendkey();

// False when the run ended as a failure (the X server was lost or refused a
// request), with why in error: one line for the user, without a newline.
bool windowheld(std::string &error);
