// The display and keyboard that the simulation draws on and reads from: a
// 640x480 raster of 16 colours under the BGI operation names, and a console
// keyboard with text output. The platform behind them is a screendriver.
#pragma once

#include "screen/display.h"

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
    if (display.keys.head != display.keys.tail) {
        return true;
    }
    if (--display.pollcountdown > 0) {
        return false;
    }
    return polldriver();
}

// Waits for one key code (0..255) and takes it, without echo.
int readkey();

// Shows text at the console's text cursor in the console font.
void writetext(const char *text);

// A short note on what just happened (a save, a failed load), for the
// driver to show beside the picture, which stays as the program drew it; a
// driver with no place for it ignores it. Not a display call: no trace.
void showstatus(const char *text);

// Reads one line with echo until Enter into buf (at most size-1 characters,
// terminated); Backspace erases. Further characters are neither stored nor
// echoed.
void readline(char *buf, int size);
