// The floor under any exact step: only the arithmetic that carries the
// flight from one step to the next (move, offsets, squares, roots, cubes,
// their inverses, the pull summed in planet order, the new velocity), each
// value rounded where the step rounds it, with no escape test, no colour
// and no pixel. Written several ways: planet after planet; grouped (every
// planet's root and inverse cube before the sums, so that the processor
// overlaps the long chains of many planets); and skewed as the run loop's
// step is (each term added while the root of the planet ahead places on is
// taken). The fastest of them is the floor a step is held against.
#pragma once

#include "sim/state.h"

namespace chainfloor {

template <class num> inline void move(simstate &s) {
    s.x = static_cast<double>(num(s.x) + num(s.vx) * num(s.dt));
    s.y = static_cast<double>(num(s.y) + num(s.vy) * num(s.dt));
}

template <class num> inline void accelerate(simstate &s, double ax, double ay) {
    s.vx = static_cast<double>(num(s.vx) + num(ax) * num(s.dt));
    s.vy = static_cast<double>(num(s.vy) + num(ay) * num(s.dt));
}

template <class num, num (*root)(double)> inline double inversecube(double dx, double dy) {
    const double dr =
        static_cast<double>(root(static_cast<double>(num(dx) * num(dx) + num(dy) * num(dy))));
    return static_cast<double>(num(1) / (num(dr) * num(dr) * num(dr)));
}

} // namespace chainfloor

template <class num, num (*root)(double)> void chainstep(simstate &s) {
    chainfloor::move<num>(s);
    double ax = 0.0, ay = 0.0;
    const planettable &p = s.planets;
    for (int i = 0; i < p.planetcount; ++i) {
        const double dx = static_cast<double>(num(s.x) - num(p.planetx[i]));
        const double dy = static_cast<double>(num(s.y) - num(p.planety[i]));
        const double k = chainfloor::inversecube<num, root>(dx, dy);
        const num gm = p.planetgm[i];
        ax = static_cast<double>(num(ax) - gm * num(dx) * num(k));
        ay = static_cast<double>(num(ay) - gm * num(dy) * num(k));
    }
    chainfloor::accelerate<num>(s, ax, ay);
}

// Skewed: each planet's term added while the inverse cube of the planet
// ahead places on is taken.
template <class num, num (*root)(double), int ahead> void skewedchainstep(simstate &s) {
    chainfloor::move<num>(s);
    const planettable &p = s.planets;
    const int count = p.planetcount;
    double dx[planetcapacity], dy[planetcapacity], k[planetcapacity];
    for (int i = 0; i < count; ++i) {
        dx[i] = static_cast<double>(num(s.x) - num(p.planetx[i]));
        dy[i] = static_cast<double>(num(s.y) - num(p.planety[i]));
    }
    for (int i = 0; i < count && i < ahead; ++i) {
        k[i] = chainfloor::inversecube<num, root>(dx[i], dy[i]);
    }
    double ax = 0.0, ay = 0.0;
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count) {
            k[i + ahead] = chainfloor::inversecube<num, root>(dx[i + ahead], dy[i + ahead]);
        }
        const num gm = p.planetgm[i];
        ax = static_cast<double>(num(ax) - gm * num(dx[i]) * num(k[i]));
        ay = static_cast<double>(num(ay) - gm * num(dy[i]) * num(k[i]));
    }
    chainfloor::accelerate<num>(s, ax, ay);
}

// Grouped: every planet's root and inverse cube before the sums, which is
// the skewed step with all planets ahead.
template <class num, num (*root)(double)> void groupedchainstep(simstate &s) {
    skewedchainstep<num, root, planetcapacity>(s);
}
