#include "sim/runloop.h"

#include "screen/screen.h"
#include "sim/flightstep.h"
#include "sim/fpenv.h"
#include "sim/keytable.h"
#include "sim/planetcount.h"
#include "sim/planets.h"
#include "sim/random.h"

#include <cmath>

namespace {

// Where a driver's marker finds the probe: the running state's position,
// and once the run is over where it ended, for a last picture shown after.
const double *probex = nullptr, *probey = nullptr;
double endx, endy;

bool findprobe(int &x, int &y) {
    if (!probex || !std::isfinite(*probex) || !std::isfinite(*probey)) {
        return false;
    }
    x = pixelof(*probex);
    y = pixelof(*probey);
    return true;
}

enum class flightend { relaunch, endrun };

// One flight: redraw, step while no key waits, obey the keys that come.
flightend fly(simstate &s) {
    for (;;) {
        redrawplanets(s);
        for (;;) {
            // The steps up to the driver's next poll go in a tight loop
            // of their own; each had its key test, which finds no key.
            long long quiet = quietkeytests();
            if (quiet > 0) {
                const stepresult result = flysteps(s, quiet);
                passkeytests(quiet);
                if (result == stepresult::escaped) {
                    return flightend::relaunch;
                }
            } else if (keywaiting()) {
                break;
            } else if (flightstep(s) == stepresult::escaped) {
                return flightend::relaunch;
            }
        }
        const keycommand *command = lookupkey(readkey());
        if (!command) {
            return flightend::endrun;
        }
        obeykey(*command, s);
        if (command->then == outcome::relaunch) {
            return flightend::relaunch;
        }
    }
}

void startstate(simstate &s) {
    s = simstate{};
    s.savetemp[0] = 'A'; // the rest is zero: "A"
}

// The outline colour never shows (every planet outline sets its own), but
// drawing it keeps the random sequence of every launch.
int restat(simstate &s) {
    s.x = s.startx;
    s.y = s.starty;
    s.vx = s.vy = s.ax = s.ay = 0;
    return randbelow(s, 15) + 1;
}

} // namespace

void restatlaunch(simstate &s) {
    setcolor(restat(s));
}

int launchprobe(simstate &s) {
    s.dt = 0.25;
    s.startx = static_cast<std::int16_t>(randbelow(s, 640) + 1);
    s.starty = static_cast<std::int16_t>(randbelow(s, 480) + 1);
    return restat(s);
}

void newlaunch(simstate &s) {
    setcolor(launchprobe(s));
}

int runflyby(simstate &s, int argc, const char *const *argv, const screendriver *driver,
             std::time_t now) {
    checkfpenv();
    startstate(s);
    registerbgidriver(driver);
    initgraph(9, 2, "");
    probex = &s.x;
    probey = &s.y;
    showprobe(findprobe);
    seedrandom(s, now);
    s.planets.planetcount = readplanetcount(argc, argv);
    generateplanets(s);
    redrawplanets(s);
    do {
        newlaunch(s);
    } while (fly(s) == flightend::relaunch);
    endx = s.x;
    endy = s.y;
    probex = &endx;
    probey = &endy;
    closegraph();
    restorecrtmode();
    return 0;
}
