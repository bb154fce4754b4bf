// flyby in a window, unpaced, against the run loop's step flown bare: steps a
// second, frames a second, and how long a key takes from its press on the X
// server (XTEST, at moments of its own) to the run loop's read. Needs a
// display; under Xvfb:
//   xvfb-run -a -s '-screen 0 1600x1200x24' build/bench/flyby_window_bench
// and, after those, full screen filling the display against full screen by
// whole factors (a 1280x800 display fills at 5/3).
#include "bench/bareflight.h"
#include "screen/driver.h"
#include "sim/runloop.h"
#include "window/activity.h"
#include "window/window.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock = std::chrono::steady_clock;

constexpr double seconds = 2; // of each measurement
constexpr int rounds = 5;
constexpr double keyperiod = 0.1; // one Enter this often, on average
constexpr std::time_t seed = 1234;

double since(clock::time_point start) {
    return std::chrono::duration<double>(clock::now() - start).count();
}

double barerate(int planets) {
    static simstate s;
    startbareflight(s, planets, seed);
    long long steps = 0;
    int checksum = 0;
    const auto start = clock::now();
    while (since(start) < seconds) {
        checksum += bareflight<advanceprobe>(s, 100000);
        steps += 100000;
    }
    volatile int sink = checksum; // keeps the arithmetic from being optimised away
    (void)sink;
    return static_cast<double>(steps) / since(start);
}

// Presses Enter (a command that changes nothing) on the X server, through
// a connection of its own, at random moments about keyperiod apart, so that
// a press falls anywhere between two of the driver's looks at its events.
struct presser {
    clock::time_point start;
    std::atomic<double> sent{-1};   // seconds from start; < 0: no key on its way
    std::atomic<bool> armed{false}; // a window run is on
    std::atomic<bool> stop{false};
    std::thread thread;
};

presser keys;

// Gives the keyboard to the one mapped top-level window (Xvfb runs no
// window manager to do it); false while there is none.
bool focuswindow(Display *x) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) {
        return false;
    }
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable) {
            XSetInputFocus(x, children[i], RevertToPointerRoot, CurrentTime);
            found = true;
        }
    }
    XFree(children);
    return found;
}

void press() {
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return;
    }
    const KeyCode enter = XKeysymToKeycode(x, XK_Return);
    std::mt19937 dice(7);
    std::uniform_real_distribution<double> pause(0.5 * keyperiod, 1.5 * keyperiod);
    while (!keys.stop) {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause(dice)));
        if (keys.stop || !keys.armed || keys.sent >= 0 || !focuswindow(x)) {
            continue;
        }
        XSync(x, False);               // the focus is set before the press
        keys.sent = since(keys.start); // before the press, so no read comes first
        XTestFakeKeyEvent(x, enter, True, CurrentTime);
        XTestFakeKeyEvent(x, enter, False, CurrentTime); // released at once: no typematic
        XFlush(x);
    }
    XCloseDisplay(x);
}

// Wraps the window driver: counts the key tests it hands out, times each
// press's arrival in the key buffer, and ends the run after the
// measurement as the close button would.
struct measurement {
    const screendriver *window;
    clock::time_point start;
    long long keytests;
    long long handedout;
    std::vector<double> delays;
    double polltime = 0; // spent in the window driver
};

measurement m;

void measuredpoll() {
    m.keytests += m.handedout;
    const double now = since(m.start);
    const auto pollstart = clock::now();
    m.window->poll();
    m.polltime += since(pollstart);
    m.handedout = pollcountdownleft();
    const double sent = keys.sent;
    if (sent >= 0 && keybuffered()) {
        m.delays.push_back(since(keys.start) - sent);
        keys.sent = -1;
    }
    if (now >= seconds) {
        closerun();
    }
}

void measuredopen() {
    m.window->open();
    keys.sent = -1;
    keys.armed = true;
    m.start = clock::now();
    m.handedout = pollcountdownleft();
}

void waitkey(bool inlinput) {
    m.window->waitkey(inlinput);
}
void close() {
    keys.armed = false; // a press on its way now is lost with the window
    m.window->close();
}

constexpr screendriver measured = {measuredopen, measuredpoll, waitkey, close};

// One window run of a second; adds its figures to the totals.
struct windowrun {
    double seconds = 0, keytests = 0, frames = 0, updates = 0, polltime = 0;
    std::vector<double> delays;
};

// full: full screen, filling it unless whole says by whole factors only.
bool flywindow(int planets, windowrun &total, bool full = false, bool whole = false) {
    std::string error;
    windowoptions unpaced;
    unpaced.pace = 0;
    unpaced.fullscreen = full;
    unpaced.wholescale = whole;
    if (!openwindow(unpaced, error)) {
        std::fprintf(stderr, "flyby_window_bench: %s\n", error.c_str());
        return false;
    }
    m = measurement{windowdriver(), clock::now(), 0, 0, {}};
    const windowcounts before = windowactivity();
    static simstate s;
    const std::string count = std::to_string(planets);
    const char *argv[] = {"flyby", count.c_str()};
    runflyby(s, 2, argv, &measured, seed);
    const windowcounts after = windowactivity();
    total.seconds += since(m.start);
    total.keytests += static_cast<double>(m.keytests);
    total.frames += static_cast<double>(after.frames - before.frames);
    total.updates += static_cast<double>(after.updates - before.updates);
    total.polltime += m.polltime;
    total.delays.insert(total.delays.end(), m.delays.begin(), m.delays.end());
    return true;
}

// The delay below which the given share of the presses came.
double share(std::vector<double> delays, double part) {
    std::sort(delays.begin(), delays.end());
    const auto at = static_cast<std::size_t>(part * static_cast<double>(delays.size() - 1));
    return delays[at];
}

} // namespace

int main() {
    keys.start = clock::now();
    keys.thread = std::thread(press);
    std::printf("%7s  %12s  %14s  %5s  %10s  %8s  %9s  %s\n", "planets", "bare steps/s",
                "window steps/s", "ratio", "in driver", "frames/s", "updates/s",
                "key delay ms: presses, mean, median, 90 %, 99 %, max");
    int status = 0;
    for (const int planets : {5, 20}) {
        // Bare and window runs take turns, so a change in the machine's speed
        // falls on both alike.
        double bare = 0;
        windowrun window;
        for (int round = 0; round < rounds && status == 0; ++round) {
            bare += barerate(planets) / rounds;
            status = flywindow(planets, window) ? 0 : 1;
        }
        if (status != 0 || window.delays.empty()) {
            status = 1;
            break;
        }
        const double rate = window.keytests / window.seconds;
        double mean = 0;
        for (const double d : window.delays) {
            mean += d / static_cast<double>(window.delays.size());
        }
        std::printf("%7d  %10.2f M  %12.2f M  %5.3f  %9.1f%%  %8.1f  %9.1f  %zu, %.2f, %.2f, %.2f, "
                    "%.2f, %.2f\n",
                    planets, bare / 1e6, rate / 1e6, rate / bare,
                    100 * window.polltime / window.seconds, window.frames / window.seconds,
                    window.updates / window.seconds, window.delays.size(), mean * 1e3,
                    share(window.delays, 0.5) * 1e3, share(window.delays, 0.9) * 1e3,
                    share(window.delays, 0.99) * 1e3, share(window.delays, 1.0) * 1e3);
    }
    // Full screen on the display's size, filling it against whole factors:
    // the median of the paired ratios of the steps a second.
    if (status == 0) {
        std::vector<double> ratios;
        windowrun filled, whole;
        for (int round = 0; round < rounds && status == 0; ++round) {
            windowrun f, w;
            // Each pair in both orders in turn, so neither always goes first.
            const bool fillfirst = round % 2 == 0;
            status = flywindow(5, fillfirst ? f : w, true, !fillfirst) &&
                             flywindow(5, fillfirst ? w : f, true, fillfirst)
                         ? 0
                         : 1;
            ratios.push_back((f.keytests / f.seconds) / (w.keytests / w.seconds));
            for (auto [from, to] : {std::pair{&f, &filled}, std::pair{&w, &whole}}) {
                to->seconds += from->seconds;
                to->keytests += from->keytests;
                to->frames += from->frames;
                to->polltime += from->polltime;
            }
        }
        std::sort(ratios.begin(), ratios.end());
        if (status == 0) {
            std::printf("\nfull screen, 5 planets: filling %.2f M steps/s (%.1f %% in driver, "
                        "%.1f frames/s), whole factors %.2f M steps/s (%.1f %%, %.1f frames/s); "
                        "filling / whole, median of %d paired ratios: %.3f\n",
                        filled.keytests / filled.seconds / 1e6,
                        100 * filled.polltime / filled.seconds, filled.frames / filled.seconds,
                        whole.keytests / whole.seconds / 1e6, 100 * whole.polltime / whole.seconds,
                        whole.frames / whole.seconds, rounds, ratios[ratios.size() / 2]);
        }
    }
    keys.stop = true;
    keys.thread.join();
    return status;
}
