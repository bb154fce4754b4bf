// The display and keyboard that the simulation draws on and reads from: a
// 640x480 raster of 16 colours under the BGI operation names, and a console
// keyboard with text output. The platform behind them is a screendriver.
// This is all the simulation sees of the layer; drivers and the programs
// that run them use screen/driver.h.
#pragma once

#include "screen/keyqueue.h"

#include <cstddef>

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

// Where the probe is, for a marker a driver draws over the picture (never
// into it): where gives the probe's trail pixel, false when there is none.
// The run installs it; not a display call, so no trace.
void showprobe(bool (*where)(int &x, int &y));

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

// The key tests from here on that will find no key without asking the
// driver. Only the driver's poll and key wait fill the key buffer, so a
// caller may run that many steps in one go and count them off afterwards
// (passkeytests): the driver is asked at the same test as one by one.
inline long long quietkeytests() {
    return keyqueue.head != keyqueue.tail ? 0 : keyqueue.pollcountdown - 1;
}

// Counts off tests key tests, at most quietkeytests(), run without a key test each.
inline void passkeytests(long long tests) {
    keyqueue.pollcountdown -= tests;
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

// How a line read ended.
enum class lineend {
    enter,   // the line is in buf
    toolong, // Enter came after more characters than buf holds: buf has the first size-1
    closed,  // the run was closed before Enter: buf holds what was typed so far
};

// Reads one line with echo until Enter into buf (at most size-1 characters,
// terminated); Backspace erases. Further characters are neither stored nor
// echoed, but the line is then too long.
lineend readline(char *buf, int size);

// The UTF-8 form of text in code page 437, the console's character set, in
// which readline gives what was typed: how the file system names it. Into
// out, zero-terminated, at most size bytes with the zero (a character with
// no room is left off with all after it); each code takes at most 3 bytes,
// codes below 128 stay as they are. Returns the length without the zero.
std::size_t cp437toutf8(const char *text, char *out, std::size_t size);

// Files. The save and load keys read and write their files through these,
// so that a recording keeps what a load read and a replay serves loads and
// saves without the disk. disk does the real work.
using diskload = bool (*)(const char *name, unsigned char *bytes, std::size_t capacity,
                          std::size_t &size, int &error);
using disksave = bool (*)(const char *name, const unsigned char *bytes, std::size_t size,
                          int &error);
bool loadfile(const char *name, unsigned char *bytes, std::size_t capacity, std::size_t &size,
              diskload disk, int &error);

// The failure of a load or save where a replay the run no longer follows
// has ended the run: the replay said why, so there is nothing to add, and
// nothing is recorded. Never an errno.
constexpr int runstopped = -2;
bool savefile(const char *name, const unsigned char *bytes, std::size_t size, disksave disk,
              int &error);
