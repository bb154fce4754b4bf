// The plain exact step, written the straightforward way: planet after
// planet, each escape test where the distance is found, the colour's
// division by 10 as written. The yardstick that the run loop's step is
// raced against and compared with, bit for bit; over the number type, so
// that the software type has its own yardstick too.
#pragma once

#include "sim/flightstep.h"
#include "sim/low16.h"
#include "sim/random.h"

#include <cmath>

template <class num, num (*root)(double)> stepresult plainadvance(simstate &s, trailpixel &pixel) {
    const double x = static_cast<double>(num(s.x) + num(s.vx) * num(s.dt));
    const double y = static_cast<double>(num(s.y) + num(s.vy) * num(s.dt));
    s.x = x;
    s.y = y;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return stepresult::escaped;
    }

    double ax = 0.0, ay = 0.0;
    double ddx = 1000.0, ddy = 1000.0;
    const planettable &p = s.planets;
    for (int i = 0; i < p.planetcount; ++i) {
        const double dx = static_cast<double>(num(x) - num(p.planetx[i]));
        const double dy = static_cast<double>(num(y) - num(p.planety[i]));
        const double dr =
            static_cast<double>(root(static_cast<double>(num(dx) * num(dx) + num(dy) * num(dy))));
        if (dr > escapedistance || dr == 0.0) {
            return stepresult::escaped;
        }
        const double k = static_cast<double>(num(1) / (num(dr) * num(dr) * num(dr)));
        const num gm = p.planetgm[i];
        ax = static_cast<double>(num(ax) - gm * num(dx) * num(k));
        ay = static_cast<double>(num(ay) - gm * num(dy) * num(k));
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
        static_cast<double>(root(static_cast<double>(num(ddx) * num(ddx) + num(ddy) * num(ddy))));
    const double vx = static_cast<double>(num(s.vx) + num(ax) * num(s.dt));
    const double vy = static_cast<double>(num(s.vy) + num(ay) * num(s.dt));
    if (!std::isfinite(vx) || !std::isfinite(vy)) {
        return stepresult::escaped;
    }
    s.vx = vx;
    s.vy = vy;

    const num shade = num(ddr) / num(10);
    pixel.colour = shade < num(165) ? static_cast<int>(std::ceil(static_cast<double>(shade)))
                                    : randbelow(s, 15) + 1;
    pixel.x = low16(std::ceil(x));
    pixel.y = low16(std::ceil(y));
    return stepresult::plotted;
}
