// What ends a window run from outside: the X server lost or refusing a
// request, and the terminal hanging up. Each is noted here and the driver
// ends the run through its normal path (the frame thread joined, the window
// closed as far as it still can be).
#pragma once

#include <SDL2/SDL_video.h>

// Installs the handlers for the window's X connection (none on other window
// systems) and for SIGHUP.
void watchfaults(SDL_Window *window);

// Why the run must end with a failure, or null: one line, no newline.
const char *windowfault();

// The X connection is gone: nothing more may be asked of it.
bool connectionlost();

// SIGHUP came: the run ends as if the window were closed.
bool hungup();
