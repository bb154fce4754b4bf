// The display and keyboard that the simulation draws on and reads from: a
// 640x480 raster of 16 colours under the BGI operation names, and a console
// keyboard with text output. The platform behind them is a screendriver.
// This is all the simulation sees of the layer; drivers and the programs
// that run them use screen/driver.h.
#pragma once

#include "screen/keyqueue.h"

struct screendriver;

// Display operations.
void registerbgidriver(const screendriver *driver);
void initgraph(int driver, int mode, const char *path);
void setcolor(int colour);
void circle(int x, int y, int radius);
void putpixel(int x, int y, int colour);
void cleardevice();
void closegraph();
void restorecrtmode();

// Keyboard and console text.

// True at once when a key code is waiting. Cheap enough to run before every
// flight step: the driver is asked only when the countdown it set runs out.
inline bool keywaiting() {
    if (keyqueue.head != keyqueue.tail) {
        return true;
    }
    if (--keyqueue.pollcountdown > 0) {
        return false;
    }
    return polldriver();
}

// Waits for one key code (0..255) and takes it, without echo. Once the run
// is closed it returns -1, as getchar does at the end of its input: no key
// has that code.
int readkey();

// Shows text at the console's text cursor in the console font.
void writetext(const char *text);

// A short note on what just happened (a save, a failed load), for the
// driver to show beside the picture, which stays as the program drew it; a
// driver with no place for it ignores it. Not a display call: no trace.
void showstatus(const char *text);

// Reads one line with echo until Enter into buf (at most size-1 characters,
// terminated); Backspace erases. Further characters are neither stored nor
// echoed. False when the run was closed before Enter: buf holds what was
// typed so far.
bool readline(char *buf, int size);
