// The screensaver's driver: frames on a beat, a sleep between them, and the end of each field.
#include "saver/saver.h"

#include "replay/player.h"
#include "saver/xtarget.h"
#include "screen/driver.h"
#include "screen/overlay.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

struct saverstate {
    saversettings settings;
    overlaystate overlay; // the probe marker alone
    double fieldstart;
    double nextframe;
    double carry;      // a fraction of a step owed to the next frame
    long long lit;     // lit pixels at the latest count
    double litchanged; // when that count last grew
    double nextcount;  // when the pixels are counted again
};

saverstate saver;

double seconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

long long litpixels() {
    const rasterpixels &r = raster();
    long long lit = 0;
    for (int y = 0; y < screenheight; ++y) {
        for (int x = 0; x < screenwidth; ++x) {
            lit += r[y][x] != 0;
        }
    }
    return lit;
}

// Once a second: the field ends when it has filled or shown long enough; a
// flight that has stalled is relaunched, once the replay (if any) has
// played, since a key of the saver's own would leave the replay's course.
void judgefield(double now, bool relaunch) {
    if (now < saver.nextcount) {
        return;
    }
    saver.nextcount = now + 1;
    const long long lit = litpixels();
    if (lit != saver.lit) {
        saver.lit = lit;
        saver.litchanged = now;
    } else if (now - saver.litchanged >= stalltime) {
        std::size_t played = 0, total = 0;
        if (relaunch && !replayprogress(played, total)) {
            pushkey(' ');
        }
        saver.litchanged = now;
    }
    if (fieldover(now - saver.fieldstart, saver.settings.fieldtime, lit) != fieldend::goeson) {
        closerun();
    }
}

// One frame: sleep until it is due, take the window's events, show the
// picture, judge the field (relaunching only where the run reads a key next).
void tick(bool relaunch) {
    double now = seconds();
    if (saver.nextframe > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(saver.nextframe - now));
        now = seconds();
    }
    saver.nextframe += 1 / saverframerate;
    if (saver.nextframe <= now) {
        saver.nextframe = now + 1 / saverframerate; // after a stall, no burst
    }
    takexevents();
    std::string gone;
    if (!xtargetthere(gone) || xtargetclosed()) {
        closerun();
        return;
    }
    presentx(saver.settings.marker ? overlaid(saver.overlay, now, nullptr, nullptr, 0) : raster());
    judgefield(now, relaunch);
}

void open() {
    const double now = seconds();
    saver.fieldstart = now;
    saver.nextframe = now;
    saver.lit = 0;
    saver.litchanged = now;
    saver.nextcount = now + 1;
}

void poll() {
    tick(true);
    setpollcountdown(std::max(1LL, framesteps(saver.settings.pace, saver.carry)));
}

// Nothing types here: the wait is only for the field to end.
void waitkey(bool /*inlinput*/) {
    tick(false);
}

void close() {}

constexpr screendriver driver = {open, poll, waitkey, close, nullptr};

} // namespace

const screendriver *saverdriver(const saversettings &s) {
    saver.settings = s;
    saver.overlay.nomarker = !s.marker;
    return &driver;
}

long long framesteps(long long pace, double &carry) {
    carry += static_cast<double>(pace) / saverframerate;
    const double whole = std::floor(carry);
    carry -= whole;
    return std::min(static_cast<long long>(whole), pollslice);
}

fieldend fieldover(double shown, double fieldtime, long long lit) {
    if (lit >= filledpixels) {
        return fieldend::filled;
    }
    return shown >= fieldtime ? fieldend::timeup : fieldend::goeson;
}
