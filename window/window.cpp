#include "window/window.h"

#include "run/pace.h"
#include "screen/driver.h"
#include "screen/overlay.h"
#include "window/activity.h"
#include "window/faults.h"
#include "window/frame.h"
#include "window/fullscreen.h"
#include "window/helpcard.h"
#include "window/keymap.h"
#include "window/presenter.h"
#include "window/printscreen.h"

#include <SDL2/SDL.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Frames a second while the flight runs: the least that looks smooth, since
// drawing each frame still takes the step loop a fraction of a millisecond.
constexpr double framerate = 50;

// Longest sleep while waiting for a key.
constexpr int waitslice = 50; // milliseconds

// How long a note (a save, a failed load, a Print Screen) stays in the title.
constexpr double statustime = 4;

constexpr const char *keyhint =
    "keypad steers, 5 stops, space relaunches, S saves, L loads, other keys quit";

struct windowstate {
    SDL_Window *window;
    windowoptions options;
    pacer pace;
    char status[128];   // the note in the title, or empty
    double statusuntil; // when it goes
    bool hidden;        // minimised or unmapped: nothing to draw on
    keyboardstate keyboard;
    double nextrepeat; // when the held key repeats next
    double nextframe;
    bool pendingwhole; // a whole frame is owed from a look that had to skip it
    windowcounts counts;
    // The key each code in the key buffer came from, by its place there,
    // and the code, so a code the replay put there is not named by it.
    char names[keybuffersize][32];
    std::uint8_t namedcodes[keybuffersize];
    char heldname[32]; // the key the typematic repeats
    // The marker (off with Scroll Lock), the help card (the right button), a
    // pause (the Pause key, the middle button) and the notes over the picture.
    overlaystate overlay;
};

windowstate win;

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// The pace, then the note of the latest save or load while it lasts, else
// the keys, then the seed that flies the field again. Plain ASCII: a title outside it reaches some
// window managers only when the program runs in a UTF-8 locale.
void settitle() {
    char pace[32];
    if (win.pace.pace > 0) {
        std::snprintf(pace, sizeof pace, "%lld steps/s", win.pace.pace);
    } else {
        std::snprintf(pace, sizeof pace, "unpaced");
    }
    char seed[40] = "";
    if (win.options.seed) {
        std::snprintf(seed, sizeof seed, " - seed %lld", *win.options.seed);
    }
    char title[256];
    std::snprintf(title, sizeof title, "flyby - %s - %s%s", pace,
                  win.status[0] ? win.status : keyhint, seed);
    for (char *c = title; *c; ++c) {
        if (static_cast<unsigned char>(*c) < 32 || static_cast<unsigned char>(*c) > 126) {
            *c = '?';
        }
    }
    if (!connectionlost()) {
        guarded([&] { SDL_SetWindowTitle(win.window, title); });
    }
}

// A note over the picture only, where the title says it already.
void overlaynote(const char *text) {
    ::overlaynote(win.overlay, text, seconds());
}

void statusnote(const char *text) {
    std::snprintf(win.status, sizeof win.status, "%s", text);
    win.statusuntil = seconds() + statustime;
    overlaynote(text);
    settitle();
}

// The note has been shown long enough.
void expirestatus(double now) {
    if (win.status[0] && now >= win.statusuntil) {
        win.status[0] = '\0';
        settitle();
    }
}

std::vector<std::string> card() {
    char dir[4096];
    return helpcard({win.pace.pace, win.options.seed, win.options.again, win.options.planets,
                     getcwd(dir, sizeof dir) ? dir : "the current directory"});
}

// The picture as the window shows it: the raster with the overlay drawn on
// a copy, so the raster stays as the program drew it.
const rasterpixels &presented(double now) {
    char progress[128];
    const bool replaying = win.options.progress && win.options.progress(progress, sizeof progress);
    std::vector<std::string> lines;
    std::vector<const char *> text;
    if (win.overlay.help) {
        lines = card();
        for (const std::string &line : lines) {
            text.push_back(line.c_str());
        }
    }
    return overlaid(win.overlay, now, replaying ? progress : nullptr, text.data(),
                    static_cast<int>(text.size()));
}

// A frame is due. While the last one is still being sent, the flight goes
// on and the next look tries again, unless wait says to block for it.
void frame(bool whole, double now, bool wait = false) {
    // After a lost connection Xlib's state is past use: a frame sent then
    // can block the frame thread for good.
    if (connectionlost()) {
        return;
    }
    if (win.hidden) { // drawn in full once it shows again
        win.pendingwhole = true;
        return;
    }
    if (!presenterready(wait)) {
        win.pendingwhole |= whole;
        return;
    }
    whole |= win.pendingwhole;
    win.pendingwhole = false;
    ++win.counts.frames;
    guarded([&] { win.counts.updates += showframe(win.window, presented(now), whole); });
    // On a fixed beat, so late looks do not slow the frame rate down; after
    // a stall the beat starts again from now.
    win.nextframe += 1 / framerate;
    if (win.nextframe <= now) {
        win.nextframe = now + 1 / framerate;
    }
}

void pushcodes(const std::uint8_t *codes, int count, const char *name) {
    for (int i = 0; i < count && !runclosed(); ++i) {
        if (keybufferroom()) {
            std::snprintf(win.names[keyqueue.tail], sizeof win.names[0], "%s", name);
            win.namedcodes[keyqueue.tail] = codes[i];
        }
        pushkey(codes[i]);
    }
}

// Handles one event; true when the whole window must be drawn again.
bool handle(const SDL_Event &event) {
    switch (event.type) {
    case SDL_QUIT: // the close button
        closerun();
        return false;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closerun();
            return false;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            win.hidden = true;
            return false;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            win.hidden = false;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return true;
        default:
            return false;
        }
    case SDL_MOUSEWHEEL: {
        const int away =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (away != 0 && changepace(win.pace, away < 0, seconds())) {
            if (win.options.pacechanged) {
                win.options.pacechanged();
            }
            settitle();
            char note[64];
            pacenote(win.pace, note, sizeof note);
            overlaynote(note);
        }
        return false;
    }
    default:
        break;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_RIGHT) {
        win.overlay.help = !win.overlay.help;
        return false;
    }
    // As a DOS PC's keyboard handler paused: until the next key, which it
    // then kept from the program.
    if ((event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_MIDDLE) ||
        (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_PAUSE)) {
        if (event.type == SDL_MOUSEBUTTONDOWN || !event.key.repeat) {
            win.overlay.paused = !win.overlay.paused;
            statusnote(win.overlay.paused ? pausednote : "going on");
        }
        return false;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_SCROLLLOCK) {
        if (!event.key.repeat) {
            win.overlay.nomarker = !win.overlay.nomarker;
            statusnote(win.overlay.nomarker ? "probe marker off (Scroll Lock)"
                                            : "probe marker on (Scroll Lock)");
        }
        return false; // no key code, as on DOS
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
        if (!event.key.repeat) {
            char note[sizeof win.status];
            printscreen(note, sizeof note);
            statusnote(note);
        }
        return false; // no key code, as on DOS
    }
    if (isfullscreentoggle(event)) {
        togglefullscreen(win.window);
        return true;
    }
    const SDL_Scancode held = win.keyboard.held;
    std::uint8_t codes[maxeventcodes];
    const int count = doskeys(win.keyboard, event, codes);
    if (count > 0 && win.overlay.paused) {
        win.overlay.paused = false; // the key that ends a pause is not read, nor repeated
        win.keyboard.heldcount = 0;
        statusnote("going on");
    } else if (count > 0) {
        std::snprintf(win.heldname, sizeof win.heldname, "%s", keyname(event).c_str());
        pushcodes(codes, count, win.heldname);
    }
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
    pushcodes(codes, repeatcodes(win.keyboard, codes), win.heldname);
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

// A fault or an end signal ends the run; true when it has.
bool endedfromoutside() {
    if (!windowfault() && !closeasked()) {
        return false;
    }
    if (!runclosed()) {
        closerun();
    }
    return true;
}

// Takes every waiting event; true when the whole window must be drawn again.
// The presenter must be ready: taking events can resize the window the frame
// thread sends to, and Xlib is not used from two threads at once.
bool drain() {
    ++win.counts.looks;
    bool whole = false;
    SDL_Event event;
    guarded([&] {
        while (!endedfromoutside() && SDL_PollEvent(&event)) {
            whole |= handle(event);
        }
    });
    return whole;
}

void openshown() {
    guarded([] {
        SDL_ShowWindow(win.window);
        SDL_StartTextInput();
    });
    startpresenter(win.window);
    const double now = seconds();
    win.pace = startpace(now, win.options.pace);
    settitle();
    if (win.options.fullscreen && !connectionlost()) {
        guarded([] { togglefullscreen(win.window); });
    }
    drain();
    frame(true, now, true);
}

// Waits on the window's events while more() holds and the run goes on,
// drawing the frames they call for.
template <typename condition> void waitwhile(condition more) {
    presenterready(true);
    bool whole = drain();
    frame(whole, seconds(), true); // show what was drawn before the wait
    typematic(seconds());
    SDL_Event event;
    while (more() && !runclosed() && !endedfromoutside()) {
        presenterready(true);
        bool got = false;
        guarded([&] {
            got = SDL_WaitEventTimeout(&event, waittime(seconds()));
            if (got) {
                whole = handle(event);
            }
        });
        if (got && !connectionlost()) {
            ++win.counts.looks;
            whole |= drain();
            frame(whole, seconds(), true);
        } else if (!connectionlost()) {
            frame(false, seconds(), true); // the overlay's blink, a note that went
        }
        typematic(seconds());
        expirestatus(seconds());
    }
    restartpace(win.pace, seconds());
}

// The key-test countdown ran out: look at the events, draw a frame when one
// is due, and hand out key tests until the next look.
void poll() {
    // While a frame is still being sent, the events wait for the next look.
    if (presenterready(false)) {
        const bool whole = drain();
        const double now = seconds();
        if (whole || now >= win.nextframe) {
            frame(whole, now);
        }
    }
    if (win.overlay.paused) { // no flight steps until a key
        waitwhile([] { return win.overlay.paused; });
    }
    const double now = seconds();
    typematic(now);
    expirestatus(now);
    double sleepuntil = now;
    setpollcountdown(nextcountdown(win.pace, now, sleepuntil));
    if (sleepuntil > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(sleepuntil - now));
    }
}

void waitkey(bool /*inlinput*/) {
    waitwhile([] { return !keybuffered(); });
}

void closewindow() {
    stoppresenter();
    endframes();
    // After a fault the window may be gone and the connection with it; the
    // server frees what was left when the process ends. Closing would meet
    // the fault again, where Xlib's own handler ends the process.
    if (windowfault()) {
        return;
    }
    SDL_StopTextInput();
    SDL_DestroyWindow(win.window);
    win.window = nullptr;
    SDL_Quit();
}

constexpr screendriver driver = {openshown, poll, waitkey, closewindow, statusnote};

// The window's icon: the desktop icon's 64x64 size, drawn at build time
// from a flight of flyby's own.
constexpr int iconsize = 64;
const std::uint32_t iconpixels[iconsize * iconsize] = {
#include "windowicon.inc"
};

void seticon() {
    SDL_Surface *icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t *>(iconpixels), iconsize,
                                           iconsize, 32, iconsize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
        SDL_SetWindowIcon(win.window, icon);
        SDL_FreeSurface(icon);
    }
}

// The starting scale: as asked, else 2 where the desktop has room for it;
// never more than fits, or the title bar would be off the screen.
int startscale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return win.options.scale > 0 ? win.options.scale : 1;
    }
    const int fits = std::max(1, std::min(usable.w / screenwidth, usable.h / screenheight));
    if (win.options.scale > fits) {
        std::fprintf(stderr, "flyby: --scale %d does not fit the desktop's %dx%d: scale %d\n",
                     win.options.scale, usable.w, usable.h, fits);
        return fits;
    }
    if (win.options.scale > 0) {
        return win.options.scale;
    }
    return std::min(2, fits);
}

} // namespace

bool openwindow(const windowoptions &options, std::string &error) {
    win.options = options;
    win.pace = startpace(0, options.pace); // for the title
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
    watchfaults(win.window);
    seticon();
    settitle();
    return true;
}

const screendriver *windowdriver() {
    return &driver;
}

bool windowheld(std::string &error) {
    if (const char *fault = windowfault()) {
        error = fault;
        return false;
    }
    return true;
}

std::string windowendkey() {
    if (runclosed()) {
        return ""; // the close button, a signal
    }
    const unsigned last = (keyqueue.head + keybuffersize - 1) % keybuffersize;
    const std::uint8_t code = keyqueue.code[last];
    if (code == 27) {
        return ""; // Escape: the usual way out
    }
    if (win.namedcodes[last] == code && win.names[last][0]) {
        return win.names[last];
    }
    return "key code " + std::to_string(code);
}

const windowcounts &windowactivity() {
    return win.counts;
}
