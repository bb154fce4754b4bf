#include "screen/window/window.h"

#include "screen/driver.h"
#include "screen/window/activity.h"
#include "screen/window/frame.h"
#include "screen/window/keymap.h"
#include "screen/window/pace.h"
#include "screen/window/presenter.h"
#include "screen/window/printscreen.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Frames a second while the flight runs: the least that looks smooth, since
// drawing each frame still takes the step loop a fraction of a millisecond.
constexpr double framerate = 50;

// How long the title says what Print Screen did.
constexpr double noteseconds = 3;

// Longest sleep while waiting for a key.
constexpr int waitslice = 50; // milliseconds

struct windowstate {
    SDL_Window *window;
    pacer pace;
    keyboardstate keyboard;
    double nextrepeat; // when the held key repeats next
    double nextframe;
    bool pendingwhole; // a whole frame is owed from a look that had to skip it
    windowcounts counts;
    char note[160];   // what the title says for a while, or empty
    double noteuntil; // when it goes
};

windowstate win;

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Plain ASCII: a title outside it reaches some window managers only when
// the program runs in a UTF-8 locale.
void settitle() {
    const long long pace = paces[win.pace.level];
    char title[224];
    if (win.note[0]) {
        std::snprintf(title, sizeof title, "flyby - %s", win.note);
    } else if (pace > 0) {
        std::snprintf(title, sizeof title, "flyby - %lld steps/s", pace);
    } else {
        std::snprintf(title, sizeof title, "flyby - unpaced");
    }
    SDL_SetWindowTitle(win.window, title);
}

// A frame is due. While the last one is still being sent, the flight goes
// on and the next look tries again, unless wait says to block for it.
void frame(bool whole, double now, bool wait = false) {
    if (!presenterready(wait)) {
        win.pendingwhole |= whole;
        return;
    }
    whole |= win.pendingwhole;
    win.pendingwhole = false;
    ++win.counts.frames;
    win.counts.updates += showframe(win.window, whole);
    // On a fixed beat, so late looks do not slow the frame rate down; after
    // a stall the beat starts again from now.
    win.nextframe += 1 / framerate;
    if (win.nextframe <= now) {
        win.nextframe = now + 1 / framerate;
    }
}

void pushcodes(const std::uint8_t *codes, int count) {
    for (int i = 0; i < count && !runclosed(); ++i) {
        pushkey(codes[i]);
    }
}

// Handles one event; true when the whole window must be drawn again.
bool handle(const SDL_Event &event) {
    switch (event.type) {
    case SDL_QUIT: // the close button, or SIGINT through SDL's handler
        closerun();
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            closerun();
        }
        return event.window.event == SDL_WINDOWEVENT_EXPOSED ||
               event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    case SDL_MOUSEWHEEL: {
        const int away =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (away != 0 && changepace(win.pace, away < 0, seconds())) {
            settitle();
        }
        return false;
    }
    default:
        break;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
        if (!event.key.repeat) {
            printscreen(win.note, sizeof win.note);
            win.noteuntil = seconds() + noteseconds;
            settitle();
        }
        return false; // no key code, as on DOS
    }
    if (isfullscreentoggle(event)) {
        const bool full = SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN;
        SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return true;
    }
    const SDL_Scancode held = win.keyboard.held;
    std::uint8_t codes[maxeventcodes];
    pushcodes(codes, doskeys(win.keyboard, event, codes));
    if (win.keyboard.held != held || (event.type == SDL_KEYDOWN && !event.key.repeat)) {
        win.nextrepeat = seconds() + typematicdelay;
    }
    return false;
}

// Repeats the held key when its time has come.
void typematic(double now) {
    if (win.keyboard.heldcount == 0 || now < win.nextrepeat) {
        return;
    }
    std::uint8_t codes[maxeventcodes];
    pushcodes(codes, repeatcodes(win.keyboard, codes));
    win.nextrepeat += 1 / typematicrate;
    if (win.nextrepeat <= now) {
        win.nextrepeat = now + 1 / typematicrate;
    }
}

// How long a wait for a key may sleep: until the held key repeats, or a
// short slice, so a signal is noticed soon.
int waittime(double now) {
    if (win.keyboard.heldcount == 0) {
        return waitslice;
    }
    const double left = (win.nextrepeat - now) * 1000;
    return left <= 0 ? 0 : std::min(waitslice, static_cast<int>(left) + 1);
}

// Takes every waiting event; true when the whole window must be drawn again.
bool drain() {
    ++win.counts.looks;
    if (win.note[0] && seconds() >= win.noteuntil) {
        win.note[0] = '\0';
        settitle();
    }
    bool whole = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        whole |= handle(event);
    }
    std::uint8_t codes[maxeventcodes];
    pushcodes(codes, endofevents(win.keyboard, codes));
    return whole;
}

void openshown() {
    SDL_ShowWindow(win.window);
    SDL_StartTextInput();
    startpresenter(win.window);
    const double now = seconds();
    win.pace = startpace(now);
    drain();
    frame(true, now, true);
}

// The key-test countdown ran out: look at the events, draw a frame when one
// is due, and hand out key tests until the next look.
void poll() {
    const bool whole = drain();
    double now = seconds();
    typematic(now);
    if (whole || now >= win.nextframe) {
        frame(whole, now);
    }
    double sleepuntil = now;
    setpollcountdown(nextcountdown(win.pace, now, sleepuntil));
    if (sleepuntil > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(sleepuntil - now));
    }
}

void waitkey(bool /*inlinput*/) {
    bool whole = drain();
    frame(whole, seconds(), true); // show what was drawn before the wait
    typematic(seconds());
    SDL_Event event;
    while (!keybuffered() && !runclosed()) {
        if (SDL_WaitEventTimeout(&event, waittime(seconds()))) {
            ++win.counts.looks;
            whole = handle(event);
            whole |= drain();
            frame(whole, seconds(), true);
        }
        typematic(seconds());
    }
    restartpace(win.pace, seconds());
}

void closewindow() {
    stoppresenter();
    SDL_StopTextInput();
    endframes();
    SDL_DestroyWindow(win.window);
    win.window = nullptr;
    SDL_Quit();
}

constexpr screendriver driver = {openshown, poll, waitkey, closewindow};

// The starting scale: 2 where the desktop has room for it.
int startscale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    return usable.w >= 2 * screenwidth && usable.h >= 2 * screenheight ? 2 : 1;
}

} // namespace

bool openwindow(std::string &error) {
    // SDL falls back on drivers that show nothing (offscreen, dummy) when no
    // display answers; a run against nothing must not pass for a window.
    // Wayland is tried only in a Wayland session: elsewhere its library
    // prints a message of its own.
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        std::string shown;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name != "offscreen" && name != "dummy" &&
                (name != "wayland" || SDL_getenv("WAYLAND_DISPLAY"))) {
                shown += (shown.empty() ? "" : ",") + name;
            }
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, shown.c_str());
    }
    // The window system's own image transfer, not a texture: where OpenGL is
    // software rendering, a texture frame takes a third of the step loop.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
            error += " (no display: DISPLAY is not set)";
        }
        return false;
    }
    const int scale = startscale();
    win.window = SDL_CreateWindow("flyby", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  screenwidth * scale, screenheight * scale,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!win.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(win.window, screenwidth, screenheight);
    settitle();
    return true;
}

const screendriver *windowdriver() {
    return &driver;
}

const windowcounts &windowactivity() {
    return win.counts;
}
