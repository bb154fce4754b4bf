// The display's other side: what a platform provides under it (a window, or
// a scripted keyboard), and what the drivers and the programs that run them
// may do to it: push keys, pace the key test, close the run, read the raster
// and trace the calls.
#pragma once

#include "screen/keyqueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int screenwidth = 640;
constexpr int screenheight = 480;

using rasterpixels = std::uint8_t[screenheight][screenwidth]; // palette index 0..15

struct screendriver {
    // Opens the platform display (initgraph).
    void (*open)();
    // Called when the key-test countdown runs out: gathers input into the
    // key buffer (pushkey), shows the raster if a frame is due, and sets the
    // countdown (setpollcountdown) to at least 1.
    void (*poll)();
    // Blocks until a key code is in the buffer or the run is closed.
    // inlinput is true during line input.
    void (*waitkey)(bool inlinput);
    // Closes the platform display (closegraph).
    void (*close)();
    // Shows a short note for a few seconds (showstatus); may be null.
    void (*status)(const char *text) = nullptr;
};

// Puts one key code in the buffer; a full buffer drops it, as the keyboard
// controller would.
void pushkey(int code);

inline bool keybuffered() {
    return keyqueue.head != keyqueue.tail;
}

// One place is always left free, so that a full buffer differs from an empty one.
inline bool keybufferroom() {
    return (keyqueue.tail + 1) % keybuffersize != keyqueue.head;
}

// Key tests to hand out before the driver is asked again.
void setpollcountdown(long long tests);

// The most key tests a driver hands out at one poll, however long the
// stretch it owes: a poll comes at least every few milliseconds of flight
// (some 65 thousand steps: tenths of a second under an emulator),
// so a signal, a window's close button and its frames are seen at any pace.
// How a stretch is cut changes no step of the flight.
constexpr long long pollslice = 1LL << 16;

inline long long pollcountdownleft() {
    return keyqueue.pollcountdown;
}

// Empties the key buffer: keys the user types while a replay plays.
void dropkeys();

// Key tests so far that found no key, which is the number of flight steps;
// during a driver ask its own test is not counted yet.
long long failedtests();

// A replay serves the files of loads and saves itself instead of the disk.
// Each returns false when it has nothing to serve, and the disk is used;
// else read or saved says how the served load or save went, error why not.
struct fileserver {
    bool (*load)(const char *name, unsigned char *bytes, std::size_t capacity, std::size_t &size,
                 bool &read, int &error);
    bool (*save)(const char *name, bool &saved, int &error);
};
void servefiles(const fileserver *server);

// The user closed the program: the buffer is emptied and every read from now
// on says the run was closed, so the run ends at the next one.
void closerun();
bool runclosed();

// The picture as it stands.
const rasterpixels &raster();

// The probe's trail pixel (which may be off the raster), for a marker drawn
// over the picture, as the run says (showprobe). False before the run says,
// and from a clear of the screen until the flight has taken a step since.
bool probepixel(int &x, int &y);

// When out is set, every display call is written to it, one line a call.
void settrace(std::FILE *out);

// Code page 437, the console font's and the DOS keyboard's character set: the
// code of a character (32..126, 128..255), or 0 when it has none.
std::uint8_t cp437code(char32_t c);

// Decodes one UTF-8 character at *p and moves p past it; malformed bytes
// decode as U+FFFD, which has no code. p must not point at the terminating
// zero.
char32_t nextutf8(const unsigned char *&p);

// Asks for the run to end as a key without a command does, through the
// run's own end: safe to call from a signal handler, since it only notes the
// ask; the screen core closes the run (closerun) at the next poll or key
// wait. A driver that waits for a key itself returns from the wait once
// closeasked() says so.
void askclose();
bool closeasked();
