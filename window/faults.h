// What ends a window run from outside with a failure: the X server lost or
// refusing a request. Each is noted here and the driver
// ends the run through its normal path (the frame thread joined, the window
// closed as far as it still can be).
#pragma once

#include <SDL2/SDL_video.h>

#include <csetjmp>

// Installs the handlers for the window's X connection (none on other window
// systems); a broken pipe to the server is then reported, not a signal.
void watchfaults(SDL_Window *window);

// Why the run must end with a failure, or null: one line, no newline.
const char *windowfault();

// The X connection is gone: nothing more may be asked of it.
bool connectionlost();

// Where this thread goes when its X connection breaks inside a call: Xlib
// and SDL cannot go on from there (they read replies that never came), so
// the handler jumps back out instead of returning into them.
extern thread_local std::jmp_buf *xescape;

// Runs call, which may ask the X server; false when the connection broke
// inside it. Nothing in call may own anything a jump would leave behind.
template <class F> bool guarded(F &&call) {
    std::jmp_buf escape;
    std::jmp_buf *const outer = xescape;
    if (setjmp(escape) != 0) {
        xescape = outer;
        return false;
    }
    xescape = &escape;
    call();
    xescape = outer;
    return true;
}
