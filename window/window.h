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
    bool wholescale = false;       // full screen too by whole factors only, unfilled
    // What the planet count became where the command line's was no plain
    // count ("'abc': 5 planets"), for the first hint; empty when it was.
    std::string countnote;
    // A gallery entry: its name and caption, over the picture while it
    // plays; with gallery, the strip and the help card offer the next one.
    std::string entry;
    bool gallery = false;
    // Told when the user changes the pace (may be null).
    void (*pacechanged)() = nullptr;
    // While a replay plays at its recorded pace, that pace in steps a
    // second, rounded (0: unpaced); false at the window's own (may be null).
    bool (*playedpace)(long long &pace) = nullptr;
    // A line for the overlay while it has one (a replay's progress), or
    // false (may be null).
    bool (*progress)(char *line, std::size_t size) = nullptr;
};

// Opens the window (still hidden: initgraph shows it), or takes over the
// one a run ended for the next gallery entry left open. False with the
// reason when there is no display to open it on.
bool openwindow(const windowoptions &options, std::string &error);

// The driver for a window that openwindow opened.
const screendriver *windowdriver();

// True when the run was ended to play the gallery's next entry: the
// window stays open for it, and openwindow takes it over again.
bool windownext();

// The key that ended the run, when one without a command did ("F1", "q"),
// named for the user; empty when it ended the usual way (Escape, the close
// button, a signal).
std::string windowendkey();

// False when the run ended as a failure (the X server was lost or refused a
// request), with why in error: one line for the user, without a newline.
bool windowheld(std::string &error);
