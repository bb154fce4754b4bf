// flyby in a window, unpaced, against the bare step arithmetic: steps a
// second, frames a second, and how long a key takes from the program's event
// queue to the run loop. Needs a display; under Xvfb:
//   xvfb-run -a -s '-screen 0 1600x1200x24' build/bench/flyby_window_bench
#include "bench/bareflight.h"
#include "screen/driver.h"
#include "screen/window/activity.h"
#include "screen/window/window.h"
#include "sim/runloop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using clock = std::chrono::steady_clock;

constexpr double seconds = 2; // of each measurement
constexpr int rounds = 5;
constexpr double keyperiod = 0.1; // one Enter this often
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
        checksum += bareflight(s, 100000);
        steps += 100000;
    }
    volatile int sink = checksum; // keeps the arithmetic from being optimised away
    (void)sink;
    return static_cast<double>(steps) / since(start);
}

// Wraps the window driver: counts the key tests it hands out, sends Enter
// (a command that changes nothing) through SDL's event queue now and then
// and times its arrival in the key buffer, and ends the run after the
// measurement as the close button would.
struct measurement {
    const screendriver *window;
    clock::time_point start;
    long long keytests;
    long long handedout;
    double nextkey;
    double keysent; // < 0: no key on its way
    std::vector<double> delays;
    double polltime = 0; // spent in the window driver
};

measurement m;

void measuredpoll() {
    m.keytests += m.handedout;
    const double now = since(m.start);
    if (m.keysent < 0 && now >= m.nextkey) {
        SDL_Event enter{};
        enter.type = SDL_KEYDOWN;
        enter.key.keysym.sym = SDLK_RETURN;
        enter.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&enter);
        enter.type = SDL_KEYUP; // released at once, so the typematic stays out of it
        SDL_PushEvent(&enter);
        m.keysent = now;
        m.nextkey = now + keyperiod;
    }
    const auto pollstart = clock::now();
    m.window->poll();
    m.polltime += since(pollstart);
    m.handedout = pollcountdownleft();
    if (m.keysent >= 0 && keybuffered()) {
        m.delays.push_back(since(m.start) - m.keysent);
        m.keysent = -1;
    }
    if (now >= seconds) {
        closerun();
    }
}

void measuredopen() {
    m.window->open();
    m.start = clock::now();
    m.handedout = pollcountdownleft();
}

void waitkey(bool inlinput) {
    m.window->waitkey(inlinput);
}
void close() {
    m.window->close();
}

constexpr screendriver measured = {measuredopen, measuredpoll, waitkey, close};

// One window run of a second; adds its figures to the totals.
struct windowrun {
    double seconds = 0, keytests = 0, frames = 0, updates = 0, polltime = 0;
    std::vector<double> delays;
};

bool flywindow(int planets, windowrun &total) {
    std::string error;
    if (!openwindow(error, {.pace = 0})) {
        std::fprintf(stderr, "flyby_window_bench: %s\n", error.c_str());
        return false;
    }
    m = measurement{windowdriver(), clock::now(), 0, 0, keyperiod, -1, {}};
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

} // namespace

int main() {
    std::printf("%7s  %12s  %14s  %5s  %10s  %8s  %9s  %17s\n", "planets", "bare steps/s",
                "window steps/s", "ratio", "in driver", "frames/s", "updates/s", "key delay ms");
    for (const int planets : {5, 20}) {
        // Bare and window runs take turns, so a change in the machine's speed
        // falls on both alike.
        double bare = 0;
        windowrun window;
        for (int round = 0; round < rounds; ++round) {
            bare += barerate(planets) / rounds;
            if (!flywindow(planets, window)) {
                return 1;
            }
        }
        const double rate = window.keytests / window.seconds;
        double mean = 0, worst = 0;
        for (const double d : window.delays) {
            mean += d / static_cast<double>(window.delays.size());
            worst = std::max(worst, d);
        }
        std::printf("%7d  %10.2f M  %12.2f M  %5.3f  %9.1f%%  %8.1f  %9.1f  %6.2f (max %5.2f)\n",
                    planets, bare / 1e6, rate / 1e6, rate / bare,
                    100 * window.polltime / window.seconds, window.frames / window.seconds,
                    window.updates / window.seconds, mean * 1e3, worst * 1e3);
    }
    return 0;
}
