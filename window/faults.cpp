#include "window/faults.h"

#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

thread_local std::jmp_buf *xescape;

namespace {

// Written by the handlers, on whichever thread met the fault.
char fault[160];
std::atomic<bool> claimed, faulted; // fault is being written, has been written
std::atomic<bool> lost;

void note(const char *text) {
    if (!claimed.exchange(true)) {
        std::snprintf(fault, sizeof fault, "%s", text);
        faulted = true;
    }
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own handler prints several lines and calls exit() from inside
// whatever call met the error; this one notes the first error, and the
// request fails without ending the process.
int xerror(Display *x, XErrorEvent *event) {
    char text[80];
    XGetErrorText(x, event->error_code, text, sizeof text);
    char line[sizeof fault];
    std::snprintf(line, sizeof line, "X error: %s (request %d.%d)", text, event->request_code,
                  event->minor_code);
    note(line);
    return 0;
}

// Called when the connection breaks. Returning from it would make Xlib call
// exit() from inside the call; the exit handler below takes that place.
int xioerror(Display * /*x*/) {
    note("lost the connection to the X server");
    lost = true;
    return 0;
}

// Back to the guarded call that met the break, on this thread; the run then
// ends through the driver. A break outside every guarded call has no way
// back: the line, and the status a fault ends with.
void xioexit(Display * /*x*/, void * /*data*/) {
    if (xescape) {
        std::longjmp(*xescape, 1);
    }
    static const char line[] = "flyby: lost the connection to the X server\n";
    (void)!write(2, line, sizeof line - 1);
    _exit(1);
}
#endif

} // namespace

void watchfaults(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XSetErrorHandler(xerror);
        XSetIOErrorHandler(xioerror);
        XSetIOErrorExitHandler(info.info.x11.display, xioexit, nullptr);
    }
#else
    (void)window;
#endif
    // A write to a server that has gone would end the process with SIGPIPE
    // before Xlib could report the broken connection.
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

const char *windowfault() {
    return faulted ? fault : nullptr;
}

bool connectionlost() {
    return lost;
}
