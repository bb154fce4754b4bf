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
#include "window/padmap.h"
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

// How long the first hint stays over the picture, from the window showing
// (or the keyboard going live after a replay).
constexpr double hinttime = 8;

// How long the control strip stays once the pointer stops moving.
constexpr double stripidle = 3;

// The strip's buttons, each what a key or control of the window does.
// The last, the gallery's next entry, shows only while the gallery plays.
enum class stripaction { picture, pause, slower, faster, marker, help, fullscreen, next };
constexpr stripaction stripactions[] = {
    stripaction::picture, stripaction::pause, stripaction::slower,     stripaction::faster,
    stripaction::marker,  stripaction::help,  stripaction::fullscreen, stripaction::next};
constexpr int stripsize = sizeof stripactions / sizeof stripactions[0];

// The help card's line that plays the gallery's next entry when clicked.
constexpr const char *nextline = " >> Next entry: click here, or the strip's Next button";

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
    padstate pad;      // the game controllers, one keyboard of their own
    double padrepeat;  // when the control held on one repeats next
    // The marker (off with Scroll Lock), the help card (the right button), a
    // pause (the Pause key, the middle button) and the notes over the picture.
    overlaystate overlay;
    double hintuntil;       // the first hint shows until then
    bool hintgiven;         // it has been set going
    double stripuntil;      // the control strip shows until then
    int pointerx, pointery; // the pointer over the raster, or -1
    bool cursorhidden;      // in full screen with the strip away
    long long titlepace;    // the replay's pace the title names, or -1
    bool next;              // the run was ended for the gallery's next entry
    bool shownbefore;       // a run before this one showed the window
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
    char pace[48];
    long long played = 0;
    const bool replaying = win.options.playedpace && win.options.playedpace(played);
    win.titlepace = replaying ? played : -1;
    if (replaying) {
        if (played > 0) {
            std::snprintf(pace, sizeof pace, "recorded pace %lld steps/s", played);
        } else {
            std::snprintf(pace, sizeof pace, "recorded pace, unpaced");
        }
    } else if (win.pace.pace > 0) {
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

// The columns of a line along the bottom of the overlay.
constexpr std::size_t overlaycolumns = 78;

// text cut into lines of at most width characters, between words where
// it has them.
std::vector<std::string> wrapped(const std::string &text, std::size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > width) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) {
            cut = width;
        }
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
    }
    if (!rest.empty()) {
        lines.push_back(rest);
    }
    return lines;
}

std::vector<std::string> card() {
    char dir[4096];
    std::vector<std::string> lines =
        helpcard({win.pace.pace, win.options.seed, win.options.again, win.options.planets,
                  getcwd(dir, sizeof dir) ? dir : "the current directory"});
    if (win.options.gallery) {
        std::string head = " Gallery         ";
        for (const std::string &line : wrapped(win.options.entry, 76 - head.size())) {
            lines.push_back(head + line);
            head.assign(head.size(), ' ');
        }
        lines.push_back(nextline);
    }
    return lines;
}

// The first hint: how to steer, where help is, and that any other key ends
// the run (a launcher shows no terminal, where the key would be named).
std::string hintline() {
    constexpr const char *full =
        "Keypad steers, 5 stops, space relaunches, right click: help, other keys quit";
    constexpr const char *brief = "Keypad steers, right click: help, any other key quits";
    if (win.options.countnote.empty()) {
        return full;
    }
    return win.options.countnote + ". " + brief;
}

const char *striplabel(stripaction a) {
    switch (a) {
    case stripaction::picture:
        return "Save PNG";
    case stripaction::pause:
        return win.overlay.paused ? "Go on" : "Pause";
    case stripaction::slower:
        return "Pace -";
    case stripaction::faster:
        return "Pace +";
    case stripaction::marker:
        return "Marker";
    case stripaction::help:
        return "Help";
    case stripaction::fullscreen:
        return isfullscreen(win.window) ? "Window" : "Full screen";
    case stripaction::next:
        return "Next";
    }
    return "";
}

// The strip as it shows now, into buttons; how many (0 while it is away).
int strip(double now, stripbutton buttons[stripbuttonsmax]) {
    if (now >= win.stripuntil) {
        return 0;
    }
    const int count = win.options.gallery ? stripsize : stripsize - 1;
    for (int i = 0; i < count; ++i) {
        buttons[i] = {striplabel(stripactions[i]), false};
    }
    const int over = stripat(buttons, count, win.pointerx, win.pointery);
    if (over >= 0) {
        buttons[over].lit = true;
    }
    return count;
}

// In full screen the pointer goes with the strip; in a window it stays.
void showcursor(bool shown) {
    if (shown == !win.cursorhidden || connectionlost()) {
        return;
    }
    win.cursorhidden = !shown;
    guarded([shown] { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); });
}

// The picture as the window shows it: the raster with the overlay drawn on
// a copy, so the raster stays as the program drew it.
const rasterpixels &presented(double now) {
    char progress[128];
    const bool replaying = win.options.progress && win.options.progress(progress, sizeof progress);
    long long played = -1;
    if (win.options.playedpace && !win.options.playedpace(played)) {
        played = -1;
    }
    if (played != win.titlepace) { // a stretch recorded at another pace
        settitle();
    }
    if (!replaying && !win.hintgiven) {
        win.hintgiven = true;
        win.hintuntil = now + hinttime;
    }
    const std::string hint = now < win.hintuntil ? hintline() : std::string();
    std::vector<std::string> lines;
    std::vector<const char *> text;
    if (win.overlay.help) {
        lines = card();
        for (const std::string &line : lines) {
            text.push_back(line.c_str());
        }
    }
    stripbutton buttons[stripbuttonsmax];
    overlayextras extras{};
    const std::vector<std::string> entry = wrapped(win.options.entry, overlaycolumns);
    for (std::size_t i = 0; replaying && i < entry.size() && i < 2; ++i) {
        extras.lines[i] = entry[i].c_str();
    }
    extras.lines[2] = replaying ? progress : hint.empty() ? nullptr : hint.c_str();
    extras.card = text.data();
    extras.cardlines = static_cast<int>(text.size());
    extras.strip = buttons;
    extras.stripcount = strip(now, buttons);
    showcursor(extras.stripcount > 0 || !isfullscreen(win.window));
    return overlaid(win.overlay, now, extras);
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
    guarded([&] {
        const bool fill = isfullscreen(win.window) && !win.options.wholescale;
        win.counts.updates += showframe(win.window, presented(now), whole, fill);
    });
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

// The controls that are no keys to the run, one procedure each, whichever
// key, button or strip button asks for them.
void steppace(bool slower) {
    if (!changepace(win.pace, slower, seconds())) {
        return;
    }
    if (win.options.pacechanged) {
        win.options.pacechanged();
    }
    settitle();
    char note[64];
    pacenote(win.pace, note, sizeof note);
    overlaynote(note);
}

// As a DOS PC's keyboard handler paused: until the next key, which it
// then kept from the program.
void togglepause() {
    win.overlay.paused = !win.overlay.paused;
    statusnote(win.overlay.paused ? pausednote : "going on");
}

void togglemarker() {
    win.overlay.nomarker = !win.overlay.nomarker;
    statusnote(win.overlay.nomarker ? "probe marker off (Scroll Lock)"
                                    : "probe marker on (Scroll Lock)");
}

void savepicture() {
    char note[sizeof win.status];
    printscreen(note, sizeof note);
    statusnote(note);
}

// A strip button pressed: true when the whole window must be drawn again.
bool press(stripaction action) {
    switch (action) {
    case stripaction::picture:
        savepicture();
        return false;
    case stripaction::pause:
        togglepause();
        return false;
    case stripaction::slower:
    case stripaction::faster:
        steppace(action == stripaction::slower);
        return false;
    case stripaction::marker:
        togglemarker();
        return false;
    case stripaction::help:
        win.overlay.help = !win.overlay.help;
        return false;
    case stripaction::fullscreen:
        togglefullscreen(win.window);
        return true;
    case stripaction::next:
        win.next = true;
        closerun();
        return false;
    }
    return false;
}

// The help card's line at the pointer, or -1 (none, or no card).
int cardlineunder() {
    if (!win.overlay.help) {
        return -1;
    }
    const std::vector<std::string> lines = card();
    std::vector<const char *> text;
    text.reserve(lines.size());
    for (const std::string &line : lines) {
        text.push_back(line.c_str());
    }
    return cardlineat(text.data(), static_cast<int>(text.size()), win.pointerx, win.pointery);
}

// The pointer moved or pressed a button at a window point: the strip
// shows, and follows it.
void pointerat(int x, int y) {
    if (!rasterpoint(x, y, win.pointerx, win.pointery)) {
        win.pointerx = win.pointery = -1;
    }
    win.stripuntil = seconds() + stripidle;
}

// The strip's button under the pointer, or -1.
int buttonunder() {
    if (seconds() >= win.stripuntil) {
        return -1;
    }
    stripbutton buttons[stripbuttonsmax];
    return stripat(buttons, strip(seconds(), buttons), win.pointerx, win.pointery);
}

// Codes read from a key or a control: a pause ends with them instead, and
// they are not read; false then.
bool deliver(const std::uint8_t *codes, int count, const char *name) {
    if (count > 0 && win.overlay.paused) {
        win.overlay.paused = false; // the key that ends a pause is not read, nor repeated
        win.keyboard.heldcount = 0;
        win.pad.held = 0;
        statusnote("going on");
        return false;
    }
    if (count > 0) {
        std::snprintf(win.heldname, sizeof win.heldname, "%s", name);
        pushcodes(codes, count, win.heldname);
    }
    return count > 0;
}

// Game controllers, as they come and go, and what they do; true when the
// event was one of theirs.
bool gamepad(const SDL_Event &event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        SDL_GameControllerOpen(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController *pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
            SDL_GameControllerClose(pad);
        }
        padevent(win.pad, event);
        return true;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        break;
    default:
        return false;
    }
    const padaction action = padevent(win.pad, event);
    switch (action.what) {
    case padcontrol::code: {
        const bool dpad = event.type == SDL_CONTROLLERBUTTONDOWN &&
                          event.cbutton.button >= SDL_CONTROLLER_BUTTON_DPAD_UP &&
                          event.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        const char *name = event.type == SDL_CONTROLLERAXISMOTION ? "gamepad stick"
                           : dpad                                 ? "gamepad d-pad"
                                  : padbuttonname(event.cbutton.button);
        if (deliver(&action.code, 1, name)) {
            win.keyboard.heldcount = 0; // the control pressed last repeats, as on a keyboard
            win.padrepeat = seconds() + typematicdelay;
        }
        break;
    }
    case padcontrol::pause:
        togglepause();
        break;
    case padcontrol::slower:
    case padcontrol::faster:
        steppace(action.what == padcontrol::slower);
        break;
    case padcontrol::none:
        break;
    }
    return true;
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
        case SDL_WINDOWEVENT_LEAVE: // the strip goes with the pointer
            win.stripuntil = 0;
            return false;
        default:
            return false;
        }
    case SDL_MOUSEWHEEL: {
        const int away =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (away != 0) {
            steppace(away < 0);
        }
        return false;
    }
    case SDL_MOUSEMOTION:
        pointerat(event.motion.x, event.motion.y);
        return false;
    case SDL_MOUSEBUTTONDOWN: {
        const int over = buttonunder();
        pointerat(event.button.x, event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT && over >= 0) {
            return press(stripactions[over]);
        }
        if (event.button.button == SDL_BUTTON_LEFT && win.options.gallery) {
            const int line = cardlineunder();
            if (line >= 0 && card()[static_cast<std::size_t>(line)] == nextline) {
                return press(stripaction::next);
            }
        }
        if (event.button.button == SDL_BUTTON_RIGHT) {
            win.overlay.help = !win.overlay.help;
        } else if (event.button.button == SDL_BUTTON_MIDDLE) {
            togglepause();
        }
        return false;
    }
    default:
        break;
    }
    if (gamepad(event)) {
        return false;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_PAUSE) {
        if (!event.key.repeat) {
            togglepause();
        }
        return false;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_SCROLLLOCK) {
        if (!event.key.repeat) {
            togglemarker();
        }
        return false; // no key code, as on DOS
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
        if (!event.key.repeat) {
            savepicture();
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
    if (deliver(codes, count, keyname(event).c_str())) {
        win.pad.held = 0; // the key pressed last repeats, as on a keyboard
    }
    if (win.keyboard.held != held || (event.type == SDL_KEYDOWN && !event.key.repeat)) {
        win.nextrepeat = seconds() + typematicdelay;
    }
    return false;
}

// The next repeat's time after one at now that was due at due.
double repeatafter(double due, double now) {
    due += 1 / typematicrate;
    return due <= now ? now + 1 / typematicrate : due;
}

// Repeats the held key, or the control held on a gamepad, when its time
// has come.
void typematic(double now) {
    if (win.keyboard.heldcount > 0 && now >= win.nextrepeat) {
        std::uint8_t codes[maxeventcodes];
        pushcodes(codes, repeatcodes(win.keyboard, codes), win.heldname);
        win.nextrepeat = repeatafter(win.nextrepeat, now);
    }
    if (win.pad.held && now >= win.padrepeat) {
        pushcodes(&win.pad.held, 1, win.heldname);
        win.padrepeat = repeatafter(win.padrepeat, now);
    }
}

// How long a wait for a key may sleep: until the held key repeats, or a
// short slice, so a signal is noticed soon.
int waittime(double now) {
    double next = now + waitslice / 1000.0;
    if (win.keyboard.heldcount > 0) {
        next = std::min(next, win.nextrepeat);
    }
    if (win.pad.held) {
        next = std::min(next, win.padrepeat);
    }
    const double left = (next - now) * 1000;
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
    if (win.options.fullscreen && !win.shownbefore && !connectionlost()) {
        guarded([] { togglefullscreen(win.window); });
    }
    win.shownbefore = true;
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
    if (windownext()) {
        return; // the next entry takes it over
    }
    // After a fault the window may be gone and the connection with it; the
    // server frees what was left when the process ends. Closing would meet
    // the fault again, where Xlib's own handler ends the process.
    if (windowfault()) {
        return;
    }
    SDL_StopTextInput();
    SDL_DestroyWindow(win.window);
    win.window = nullptr;
    win.shownbefore = false;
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
    if (win.window) {                      // left open by the run before
        win.next = false;
        win.status[0] = '\0';
        win.hintgiven = false;
        win.hintuntil = 0;
        win.overlay.help = win.overlay.paused = false;
        win.keyboard = keyboardstate{};
        win.pad.held = 0;
        settitle();
        return true;
    }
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
    // Game controllers are welcome, not needed: where they cannot be
    // watched the keyboard plays alone. Each one there now, and each one
    // plugged in later, comes as an added device.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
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
    win.pointerx = win.pointery = -1;
    watchfaults(win.window);
    seticon();
    settitle();
    return true;
}

const screendriver *windowdriver() {
    return &driver;
}

bool windownext() {
    return win.next && !closeasked() && !windowfault();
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
