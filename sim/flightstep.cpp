// Every assignment is worked in extended precision (ext) and rounded
// to double when stored; square roots and ceilings take double arguments.
// The root itself is an intermediate like any other: taken in extended
// precision and rounded once, when the result is stored.
// The build keeps -ffp-contract=off so no fused multiply-add changes a digit.
#include "sim/flightstep.h"

#include "screen/screen.h"
#include "sim/extended.h"
#include "sim/low16.h"
#include "sim/random.h"

#include <cmath>

namespace {

constexpr double proximitystart = 1000.0;
constexpr ext colourdivisor = 10;
constexpr ext colourlimit = 165;

} // namespace

stepresult advanceprobe(simstate &s, trailpixel &pixel) {
    const double x = static_cast<double>(ext(s.x) + ext(s.vx) * ext(s.dt));
    const double y = static_cast<double>(ext(s.y) + ext(s.vy) * ext(s.dt));
    s.x = x;
    s.y = y;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return stepresult::escaped;
    }

    double ax = 0.0, ay = 0.0;
    double ddx = proximitystart, ddy = proximitystart;
    const planettable &p = s.planets;
    for (int i = 0; i < p.planetcount; ++i) {
        const double dx = static_cast<double>(ext(x) - ext(p.planetx[i]));
        const double dy = static_cast<double>(ext(y) - ext(p.planety[i]));
        const double dr =
            static_cast<double>(rootof(static_cast<double>(ext(dx) * ext(dx) + ext(dy) * ext(dy))));
        if (dr > escapedistance || dr == 0.0) {
            return stepresult::escaped; // the partial sums go with the step
        }
        const double k = static_cast<double>(ext(1) / (ext(dr) * ext(dr) * ext(dr)));
        const ext gm = p.planetgm[i];
        ax = static_cast<double>(ext(ax) - gm * ext(dx) * ext(k));
        ay = static_cast<double>(ext(ay) - gm * ext(dy) * ext(k));
        if (dx < ddx) {
            ddx = dx;
        }
        if (dy < ddy) {
            ddy = dy;
        }
    }
    s.ax = ax;
    s.ay = ay;

    const double ddr =
        static_cast<double>(rootof(static_cast<double>(ext(ddx) * ext(ddx) + ext(ddy) * ext(ddy))));
    const double vx = static_cast<double>(ext(s.vx) + ext(ax) * ext(s.dt));
    const double vy = static_cast<double>(ext(s.vy) + ext(ay) * ext(s.dt));
    if (!std::isfinite(vx) || !std::isfinite(vy)) {
        return stepresult::escaped;
    }
    s.vx = vx;
    s.vy = vy;

    const ext shade = ext(ddr) / colourdivisor;
    pixel.colour = shade < colourlimit ? static_cast<int>(std::ceil(static_cast<double>(shade)))
                                       : randbelow(s, 15) + 1;
    pixel.x = low16(std::ceil(x));
    pixel.y = low16(std::ceil(y));
    return stepresult::plotted;
}

stepresult flightstep(simstate &s) {
    trailpixel pixel;
    const stepresult result = advanceprobe(s, pixel);
    if (result == stepresult::plotted) {
        putpixel(pixel.x, pixel.y, pixel.colour);
    }
    return result;
}
