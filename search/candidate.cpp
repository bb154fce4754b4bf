// A search run: the run loop's launches, steps and keys without the screen,
// its pixels kept in a raster of the run's own.
#include "search/candidate.h"

#include "screen/raster.h"
#include "sim/flightstep.h"
#include "sim/keytable.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "sim/runloop.h"
#include "sim/state.h"

#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr long long stoplook = 1 << 12; // steps between two looks at stop

void plot(candidateraster &r, int x, int y, int colour) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(screenwidth) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(screenheight)) {
        std::uint8_t &pixel = r.pixel[y][x];
        const auto shown = static_cast<std::uint8_t>(colour & 15);
        r.lit += (shown != 0 ? 1 : 0) - (pixel != 0 ? 1 : 0);
        pixel = shown;
    }
}

// redrawplanets, on r.
void drawplanets(candidateraster &r, const planettable &p) {
    for (int i = 0; i < p.planetcount; ++i) {
        circlepoints(p.planetx[i], p.planety[i], p.planetgm[i] / 1000,
                     [&r](int x, int y) { plot(r, x, y, planetcolour); });
        plot(r, p.planetx[i], p.planety[i], planetcolour);
    }
}

struct flight {
    simstate s;
    candidateraster &r;
    candidatescore &score;
    long long steps = 0; // of the flight under way

    void launch() {
        score.longest = steps > score.longest ? steps : score.longest;
        steps = 0;
        ++score.flights;
        launchprobe(s);
        drawplanets(r, s.planets);
    }

    // count steps, relaunching after each escape; false once stop is set.
    bool fly(long long count, const std::atomic<bool> &stop) {
        for (long long done = 0; done < count; ++done) {
            if (done % stoplook == 0 && stop.load(std::memory_order_relaxed)) {
                return false;
            }
            trailpixel pixel;
            ++steps;
            ++score.steps;
            if (advanceprobe(s, pixel) == stepresult::plotted) {
                plot(r, pixel.x, pixel.y, pixel.colour);
            } else {
                launch();
            }
        }
        return true;
    }
};

bool savesorloads(int code) {
    return code == 'S' || code == 's' || code == 'L' || code == 'l';
}

} // namespace

bool searchablescript(const keyscript &script, std::string &error) {
    for (const scriptstep &step : script) {
        if (step.what == scriptstep::kind::text ||
            (step.what == scriptstep::kind::key && savesorloads(step.code))) {
            error = "--search flies steps and the flight keys only: no text, no save or load";
            return false;
        }
    }
    return true;
}

bool flycandidate(long long clock, int planets, const keyscript &script,
                  const std::atomic<bool> &stop, candidateraster &raster, candidatescore &score) {
    score = candidatescore{};
    std::memset(raster.pixel, 0, sizeof raster.pixel);
    raster.lit = 0;
    flight f{simstate{}, raster, score};
    seedrandom(f.s, static_cast<std::time_t>(clock));
    f.s.planets.planetcount = static_cast<std::int16_t>(planets);
    generateplanets(f.s);
    drawplanets(raster, f.s.planets);
    f.launch();
    for (const scriptstep &step : script) {
        if (step.what == scriptstep::kind::steps) {
            if (!f.fly(step.count, stop)) {
                return false;
            }
            continue;
        }
        const keycommand *command = lookupkey(step.code);
        if (!command) {
            break; // the run ends at a key without a command
        }
        obeykey(*command, f.s);
        if (command->then == outcome::relaunch) {
            f.launch();
        } else {
            drawplanets(raster, f.s.planets);
        }
    }
    score.longest = f.steps > score.longest ? f.steps : score.longest;
    score.lit = raster.lit;
    // lit x longest passes 64 bits on runs of more than 2^43 steps.
    __extension__ using wide = unsigned __int128;
    score.score = score.steps > 0 ? static_cast<long long>(static_cast<wide>(score.lit) *
                                                           static_cast<wide>(score.longest) /
                                                           static_cast<wide>(score.steps))
                                  : 0;
    return true;
}
