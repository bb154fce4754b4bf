// The page driver. The run loop keeps its own shape: between browser frames
// the key test hands out steps for a time budget, and at the budget's end
// the driver draws the raster and gives way to the browser (ASYNCIFY
// suspends the run there and resumes it at the next animation frame). Key
// events arrive while the run is suspended; their codes wait in a queue of
// their own and move into the key buffer at a key test, in order, as it has
// room, so a burst longer than the buffer loses none.
#include "web/webscreen.h"

#include "run/pace.h"
#include "screen/doskeys.h"
#include "screen/driver.h"
#include "screen/overlay.h"
#include "screen/palette.h"
#include "script/keypack.h"
#include "script/keyscript.h"
#include "web/webkeys.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// What the page's script (webscreen.js) provides.
extern "C" {
void flybyshow(const std::uint8_t *pixels);
void flybyyield();
void flybywaitevent(int milliseconds);
void flybytitle(const char *title);
void flybynote(const char *text);
void flybysay(const char *text);
void flybyreplayed();
void flybyended();
}

namespace {

// Stepping time of one frame: the rest of the browser's frame is left for
// drawing and for the page's events. 14 of a 60 Hz frame's 16.7 ms still
// gives every frame in headless chromium, with a fifth more steps than 12.
constexpr double framebudget = 0.014;

// Longest wait for a key before looking at the typematic again.
constexpr int waitslice = 250; // milliseconds

constexpr int queuesize = 4096;

struct webstate {
    const screendriver *scripted; // the key script the page plays, or none
    long long startpace;          // steps a second at the start; 0 unpaced
    long long owed;               // key tests of the script's steps token not handed out
    pacer pace;
    double framedue;  // when the stepping gives way for a frame
    long long handed; // key-test countdown set at the latest look
    // The replay link: the keys so far in the key script syntax, and the key
    // tests that found no key since the latest of them.
    std::string keys;
    std::vector<packedkey> packed; // the same keys, for the packed link
    long long quiet;
    bool inpoll;                   // suspended in a key test (so that test is not yet over)
    std::uint8_t queue[queuesize]; // codes from key events, waiting for room
    int queuehead, queuetail;
    std::uint8_t held[maxkeycodes]; // what the key pressed last gave, until released
    int heldcount;
    std::string heldcode;
    double nextrepeat;
    long long frames;
    bool ended;
    // Drawn over the canvas, never into the raster: the marker (off with
    // its button), the help card (the "?" button), a pause (its button) and
    // the notes.
    overlaystate overlay;
    long long seed;
    bool replayed; // the key script has played and the page has not flown on yet
    bool flyon;    // the page says fly on
    // The overlay's text (notes, the help card, the pause's line) is drawn
    // on the canvas only where the picture is shown large enough to read
    // it; elsewhere the page shows it as its own text.
    bool canvastext = true;
    bool touch;            // a touch screen: the help card speaks of the pad
    std::string notefirst; // a long note's first line, above the rest in overlay.note
    bool (*replaying)();   // while a replay plays
    bool holdflyon;        // a replay's end waits for the page to fly on, as a script's does
    bool nextasked;        // the page has asked for the next run
    std::string nextline;  // its command line, one argument a line
};

webstate web;

double seconds() {
    return emscripten_get_now() / 1000;
}

void settitle() {
    const long long pace = web.pace.pace;
    char title[64];
    if (web.ended || web.replayed) {
        std::snprintf(title, sizeof title, "flyby - done");
    } else if (pace > 0) {
        std::snprintf(title, sizeof title, "flyby - %lld steps/s", pace);
    } else {
        std::snprintf(title, sizeof title, "flyby - unpaced");
    }
    flybytitle(title);
}

// Longest note line the overlay draws: the screen's 80 columns less its margin.
constexpr std::size_t notecolumns = 78;

// A note along the bottom of the canvas, two lines where one does not hold
// it; sticky ones stay until the next.
void shownote(const char *text, bool sticky) {
    std::string rest = text;
    web.notefirst.clear();
    if (rest.size() > notecolumns) {
        std::size_t cut = rest.rfind(' ', notecolumns);
        cut = cut == std::string::npos || cut == 0 ? notecolumns : cut;
        web.notefirst = rest.substr(0, cut);
        rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
    }
    ::overlaynote(web.overlay, rest.c_str(), seconds());
    if (sticky) {
        web.overlay.noteuntil = 1e300;
    }
}

// Every note of the run in one place: on the canvas where it draws text,
// and in the page's own list, which shows it where the canvas does not.
void overlaynote(const char *text) {
    if (web.canvastext) {
        shownote(text, false);
    }
    flybysay(text);
}

std::vector<std::string> helpcard() {
    if (web.touch) {
        const std::string pace = web.pace.pace > 0
                                     ? std::to_string(web.pace.pace) + " steps a second"
                                     : std::string("unpaced");
        return {
            "flyby: the pad and the buttons                (the ? button: away)",
            "",
            " 7 8 9   The pad's digits kick the probe the way",
            "  \\|/    the digit lies from 5; 5 stops it.",
            " 4-5-6   launch  relaunch from a new point",
            "  /|\\    Enter   go on       save  save the field",
            " 1 2 3   load    load a file from the list",
            "",
            " pace - pace +   the pace, now " + pace + ";",
            "                 slow it down (3000, 1000, 300, 100) to steer",
            " pause   the flight waits; the next tap on the pad goes on",
            " marker  the probe marker on or off",
            " again   a new flight once a run has ended",
            " A gamepad: the d-pad or left stick kicks, the face buttons",
            "         are 5, launch and Enter, Start pauses, the shoulders pace",
            "",
            " Seed    " + std::to_string(web.seed) + " (copy link flies this run again)",
            " Saves   orbisavA, orbisavB, ... in the browser's own store",
        };
    }
    std::vector<std::string> card = {
        "flyby: keys and controls                      (the ? button: away)",
        "",
    };
    const std::vector<std::string> keys =
        helpcardkeys("Every other key ends the run.", web.pace.pace);
    card.insert(card.end(), keys.begin(), keys.end());
    card.insert(
        card.end(),
        {
            " Pause, pause button   pause; the next key only goes on",
            " marker button   the probe marker on or off",
            " Alt+Enter, double click   full screen",
            " A gamepad       d-pad or left stick kick, face buttons 5, space, Enter,",
            "                 Start pauses, the shoulders pace",
            "",
            " Seed            " + std::to_string(web.seed) + " (copy link flies this run again)",
            " Saves           orbisavA, orbisavB, ... in the browser's own store,",
            "                 with a download link for each below the picture",
        });
    return card;
}

// The picture as the canvas shows it: the raster with the overlay drawn on
// a copy.
const rasterpixels &presented() {
    std::vector<std::string> lines;
    std::vector<const char *> text;
    overlaystate shown = web.overlay;
    const double now = seconds();
    if (!web.canvastext) {
        shown.help = shown.paused = false; // the page shows them as its own text
        shown.note[0] = 0;
    }
    if (shown.help) {
        lines = helpcard();
        for (const std::string &line : lines) {
            text.push_back(line.c_str());
        }
    }
    const bool first = shown.note[0] && now < shown.noteuntil && !web.notefirst.empty();
    return overlaid(shown, now, first ? web.notefirst.c_str() : nullptr, text.data(),
                    static_cast<int>(text.size()));
}

// The canvas takes RGBA.
std::uint32_t rgba[screenheight * screenwidth];

void show() {
    ++web.frames;
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        const rgb &c = vgapalette[i];
        colours[i] = 0xff000000u | std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 | c.r;
    }
    const std::uint8_t *pixel = &presented()[0][0];
    for (int i = 0; i < screenheight * screenwidth; ++i) {
        rgba[i] = colours[pixel[i] & 15];
    }
    flybyshow(reinterpret_cast<const std::uint8_t *>(rgba));
}

// Draws the picture and lets the browser run until its next frame.
void giveframe() {
    show();
    flybyyield();
    web.framedue = seconds() + framebudget;
}

void enqueue(const std::uint8_t *codes, int count) {
    for (int i = 0; i < count; ++i) {
        const int next = (web.queuetail + 1) % queuesize;
        if (next == web.queuehead) {
            return; // the queue holds seconds of typing: what no run can fall behind by
        }
        web.queue[web.queuetail] = codes[i];
        web.queuetail = next;
    }
}

void typematic(double now) {
    if (web.heldcount == 0 || now < web.nextrepeat) {
        return;
    }
    enqueue(web.held, web.heldcount);
    web.nextrepeat += 1 / typematicrate;
    if (web.nextrepeat <= now) {
        web.nextrepeat = now + 1 / typematicrate;
    }
}

// Moves waiting codes into the key buffer as it has room. intest: a key
// test is asking, and finds the codes that move.
void movecodes(bool intest) {
    if (web.queuehead == web.queuetail || !keybufferroom()) {
        return;
    }
    long long quiet = web.quiet - (intest ? 1 : 0);
    if (quiet > 0) {
        web.keys += " steps:" + std::to_string(quiet);
    }
    web.quiet = 0;
    while (web.queuehead != web.queuetail && keybufferroom()) {
        const std::uint8_t code = web.queue[web.queuehead];
        web.queuehead = (web.queuehead + 1) % queuesize;
        pushkey(code);
        web.keys += " key:" + std::to_string(code);
        web.packed.push_back({std::max(0LL, quiet), code});
        quiet = 0;
    }
}

// The key tests since the latest look.
void countquiet() {
    web.quiet += web.handed - pollcountdownleft();
    web.handed = pollcountdownleft();
}

void openpage() {
    web.pace = startpace(seconds(), web.startpace);
    web.handed = pollcountdownleft();
    settitle();
    giveframe();
}

// The key script has played to its end: the picture stays and the run
// waits, where flyby-headless would find the script's Escape, until the page
// says fly on (it has put the visitor's own store in place by then); from
// there the page's keyboard drives the run, the steps and keys counted anew.
void waitflyon();

bool scriptended() {
    if (web.holdflyon && web.replaying && !web.replaying()) {
        web.holdflyon = false;
        return true;
    }
    return web.scripted && web.owed == 0 && !keybuffered() && scriptplayed();
}

void waitflyon() {
    web.replayed = true;
    show();
    flybyreplayed();
    settitle();
    while (!web.flyon && !runclosed()) {
        flybywaitevent(waitslice);
        show(); // the notes come and go over the picture
    }
    web.replayed = false;
    web.scripted = nullptr;
    web.keys.clear();
    web.quiet = web.inpoll ? 1 : 0; // a poll's test: the first of the live ones
    web.handed = pollcountdownleft();
    restartpace(web.pace, seconds());
    web.framedue = seconds() + framebudget;
    settitle();
}

// The script's steps are handed out a frame's worth at a time, so a long
// token does not hold the page still; the key tests add up the same.
void pollscript(long long chunk) {
    if (web.owed == 0) {
        setpollcountdown(0);
        web.scripted->poll();
        if (keybuffered() || runclosed()) {
            web.handed = 1;
            return;
        }
        web.owed = pollcountdownleft();
    }
    const long long give = std::min({web.owed, chunk, pollslice});
    web.owed -= give;
    setpollcountdown(give);
    web.handed = give;
}

// No flight while paused: the page shows the picture and waits for the key
// (or the button) that goes on.
void waitpaused() {
    while (web.overlay.paused && !runclosed() && !web.ended) {
        show();
        flybywaitevent(waitslice);
    }
    web.framedue = seconds() + framebudget;
    restartpace(web.pace, seconds());
}

void poll() {
    web.inpoll = true;
    countquiet();
    if (web.overlay.paused && !web.scripted) {
        waitpaused();
        web.handed = pollcountdownleft();
    }
    if (scriptended()) {
        waitflyon();
    }
    double now = seconds();
    if (now >= web.framedue) {
        giveframe();
        now = seconds();
        if (web.pace.pace == 0) {
            restartpace(web.pace, now); // the time given away is not the flight's
        }
    }
    double sleepuntil = now;
    long long countdown = nextcountdown(web.pace, now, sleepuntil);
    if (sleepuntil > now) {
        if (sleepuntil >= web.framedue) {
            giveframe();
        } else {
            emscripten_sleep(static_cast<unsigned>((sleepuntil - now) * 1000));
        }
    }
    if (web.scripted) {
        pollscript(countdown);
        web.pace.countdown = web.handed;
    } else {
        typematic(seconds());
        movecodes(true);
        setpollcountdown(countdown);
        web.handed = countdown;
    }
    web.inpoll = false;
}

void waitkey(bool inlinput) {
    countquiet();
    if (scriptended()) {
        waitflyon();
    }
    if (web.scripted) {
        web.scripted->waitkey(inlinput);
        return;
    }
    show();
    for (;;) {
        typematic(seconds());
        movecodes(false);
        if (keybuffered() || runclosed()) {
            break;
        }
        int wait = waitslice;
        if (web.heldcount > 0) {
            wait =
                std::clamp(static_cast<int>((web.nextrepeat - seconds()) * 1000) + 1, 0, waitslice);
        }
        flybywaitevent(wait);
        show(); // the overlay's blink, a note that went, the card
    }
    web.framedue = seconds() + framebudget;
    restartpace(web.pace, seconds());
}

void closepage() {
    show();
}

// A save, a failed save or load: in the page's one place for notes. The
// note a replay gives as it turns live comes at the recorded run's last
// picture, before any step of its own: where the page holds a replay's end
// (a gallery entry), the run waits there for fly on.
void note(const char *text) {
    if (web.holdflyon && web.replaying && !web.replaying()) {
        web.holdflyon = false;
        waitflyon();
        return;
    }
    if (web.canvastext) {
        shownote(text, false);
    }
    flybynote(text);
}

constexpr screendriver driver = {openpage, poll, waitkey, closepage, note};

// The key tests since the latest key.
long long quietsince() {
    return web.quiet + (web.handed - pollcountdownleft()) - (web.inpoll ? 1 : 0);
}

} // namespace

void webnote(const char *text) {
    note(text);
}

void webseed(long long clock) {
    web.seed = clock;
}

void webfinished() {
    web.ended = true;
    web.overlay.paused = false;
    web.heldcount = 0;
    show();
    settitle();
    flybyended();
}

std::vector<std::string> webnextrun() {
    while (!web.nextasked) {
        flybywaitevent(waitslice);
        show(); // the notes come and go over the last picture
    }
    web.nextasked = false;
    std::vector<std::string> line;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = web.nextline.find('\n', from);
        line.push_back(web.nextline.substr(from, end - from));
        if (end == std::string::npos) {
            break;
        }
        from = end + 1;
    }
    return line;
}

const screendriver *webdriver(const screendriver *scripted, long long pace) {
    web.scripted = scripted;
    web.startpace = pace;
    web.owed = 0;
    web.keys.clear();
    web.packed.clear();
    web.quiet = 0;
    web.inpoll = false;
    web.queuehead = web.queuetail = 0;
    web.heldcount = 0;
    web.ended = false;
    web.overlay.paused = false;
    web.replayed = false;
    web.flyon = false;
    web.replaying = nullptr;
    return &driver;
}

void webreplaying(bool (*playing)()) {
    web.replaying = playing;
}

// Called by the page's event handlers, while the run is suspended.
extern "C" {

// A key went down; true when flyby reads it (the page then keeps it from
// the browser).
EMSCRIPTEN_KEEPALIVE int flybykeydown(const char *key, const char *code, unsigned mods,
                                      int repeat) {
    std::uint8_t codes[maxkeycodes];
    const int count = browserkeys(key, code, mods, codes);
    if (count == 0 || web.scripted || web.ended) {
        return count > 0;
    }
    if (repeat) {
        return 1; // the desktop's repeats: the typematic repeats on its own time
    }
    if (web.overlay.paused) {
        web.overlay.paused = false; // the key that ends a pause is not read, nor repeated
        web.heldcount = 0;
        overlaynote("going on");
        return 1;
    }
    enqueue(codes, count);
    std::memcpy(web.held, codes, sizeof codes);
    web.heldcount = count;
    web.heldcode = code;
    web.nextrepeat = seconds() + typematicdelay;
    return 1;
}

EMSCRIPTEN_KEEPALIVE void flybykeyup(const char *code) {
    if (web.heldcount > 0 && web.heldcode == code) {
        web.heldcount = 0;
    }
}

// The page has put the visitor's store in place: the run goes on live.
EMSCRIPTEN_KEEPALIVE void flybyflyon() {
    web.flyon = true;
}

// The next run's command line, one argument a line, once this one has
// ended (or the page ends it with flybystop).
EMSCRIPTEN_KEEPALIVE void flybyrestart(const char *line) {
    web.nextline = line;
    web.nextasked = true;
}

// Ends the run as the close button does: at its next key test or wait.
EMSCRIPTEN_KEEPALIVE void flybystop() {
    closerun();
}

// The page's own messages in the same place as the run's notes; sticky
// ones stay until the next.
EMSCRIPTEN_KEEPALIVE void flybycanvasnote(const char *text, int sticky) {
    if (web.canvastext) {
        shownote(text, sticky != 0);
    }
}

// Whether the canvas draws the overlay's text: the page says so from the
// size it shows the picture at.
EMSCRIPTEN_KEEPALIVE void flybycanvastext(int on) {
    web.canvastext = on != 0;
}

// The next replay (a gallery entry) waits at its end for the page to fly
// on, as a link's key script does.
EMSCRIPTEN_KEEPALIVE void flybyholdflyon(int on) {
    web.holdflyon = on != 0;
}

EMSCRIPTEN_KEEPALIVE void flybytouch(int on) {
    web.touch = on != 0;
}

// The help card's lines, one a line, for the page to show as its own text.
EMSCRIPTEN_KEEPALIVE const char *flybyhelptext() {
    static std::string text;
    text.clear();
    for (const std::string &line : helpcard()) {
        text += line + "\n";
    }
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int flybyhelpshown() {
    return web.overlay.help;
}

// True while a replay plays (the page's watch mode moves on once it has).
EMSCRIPTEN_KEEPALIVE int flybyreplaying() {
    return web.replaying && web.replaying();
}

// The mouse wheel: away from the user speeds up, towards slows down.
EMSCRIPTEN_KEEPALIVE void flybywheel(int towards) {
    if (!web.ended && changepace(web.pace, towards > 0, seconds())) {
        settitle();
        char text[64];
        pacenote(web.pace, text, sizeof text);
        overlaynote(text);
    }
}

// The page's buttons: the help card, the probe marker, Pause. Each returns
// its state now, for the button to show.
EMSCRIPTEN_KEEPALIVE int flybyhelp() {
    web.overlay.help = !web.overlay.help;
    return web.overlay.help;
}

EMSCRIPTEN_KEEPALIVE int flybymarker() {
    web.overlay.nomarker = !web.overlay.nomarker;
    overlaynote(web.overlay.nomarker ? "probe marker off" : "probe marker on");
    return !web.overlay.nomarker;
}

EMSCRIPTEN_KEEPALIVE int flybypaused() {
    return web.overlay.paused;
}

EMSCRIPTEN_KEEPALIVE int flybypause() {
    if (web.scripted || web.ended) {
        return 0;
    }
    web.overlay.paused = !web.overlay.paused;
    overlaynote(web.overlay.paused ? pausednote : "going on");
    return web.overlay.paused;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t *flybyraster() {
    return &raster()[0][0];
}

// The keys so far, in the key script syntax: with the page's n and clock
// they replay the run up to this moment.
EMSCRIPTEN_KEEPALIVE const char *flybykeys() {
    static std::string script;
    script = web.keys;
    const long long quiet = quietsince();
    if (quiet > 0) {
        script += " steps:" + std::to_string(quiet);
    }
    return script.c_str() + (script.empty() ? 0 : 1);
}

// The same as one pack token, a few characters a key: what the link holds.
EMSCRIPTEN_KEEPALIVE const char *flybypackedkeys() {
    static std::string script;
    script = "pack:" + packkeys(web.packed, std::max(0LL, quietsince()));
    return script.c_str();
}

EMSCRIPTEN_KEEPALIVE double flybyframes() {
    return static_cast<double>(web.frames);
}
}
