#include "window/fullscreen.h"

#include <SDL2/SDL_syswm.h>

namespace {

struct fullscreenstate {
    bool byhand;       // full screen by moving and sizing the window ourselves
    SDL_Rect windowed; // where the window was before
};

fullscreenstate state;

// An X display without a window manager: no _NET_SUPPORTING_WM_CHECK on the
// root window. SDL asks for full screen through that manager and, with none
// there, takes a size for the window that it never gets.
bool nowindowmanager(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display *x = info.info.x11.display;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return true;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int got = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                       &type, &format, &count, &after, &data);
    if (data) {
        XFree(data);
    }
    return got != Success || type != XA_WINDOW || count == 0;
#else
    (void)window;
    return false;
#endif
}

} // namespace

void togglefullscreen(SDL_Window *window) {
    if (state.byhand) {
        state.byhand = false;
        SDL_SetWindowSize(window, state.windowed.w, state.windowed.h);
        SDL_SetWindowPosition(window, state.windowed.x, state.windowed.y);
        return;
    }
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
        return;
    }
    if (!nowindowmanager(window)) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return;
    }
    SDL_GetWindowPosition(window, &state.windowed.x, &state.windowed.y);
    SDL_GetWindowSize(window, &state.windowed.w, &state.windowed.h);
    state.byhand = true;
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
}

bool isfullscreen(SDL_Window *window) {
    return state.byhand || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}
