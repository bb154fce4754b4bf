// The X window the screensaver draws in: its own, the root window, or one
// another program made. Xlib stays in xtarget.cpp.
#pragma once

#include "saver/settings.h"
#include "screen/driver.h"

#include <string>

// Connects to the display and takes the window s names. False with one
// line saying why (no display, no such window).
bool openxtarget(const saversettings &s, std::string &error);

// Takes the events that wait: a resize, an exposure (the whole window is
// drawn again at the next frame), the window destroyed or closed.
void takexevents();

// Shows picture: what changed since the last frame, or all of it after a
// resize or an exposure. Waits for the server to have it, so that frames
// never pile up there.
void presentx(const rasterpixels &picture);

// True while the window is there; false once it was destroyed under the
// screensaver, with the line that says so.
bool xtargetthere(std::string &error);

// The window manager closed the screensaver's own window.
bool xtargetclosed();

void closextarget();
