#include "sim/planets.h"

#include "screen/screen.h"
#include "sim/extended.h"
#include "sim/random.h"

#include <cmath>

std::int16_t planetstrength(int t2, int t3) {
    const double t = 0.628;
    const double product = static_cast<double>(ext(t) * ext(t2) * ext(t2) * ext(t3));
    return static_cast<std::int16_t>(std::ceil(product));
}

void generateplanets(simstate &s) {
    planettable &p = s.planets;
    for (int i = 0; i < p.planetcount; ++i) {
        const int t2 = randbelow(s, 20) + 46;
        const int t3 = randbelow(s, 4) + 1;
        p.planetgm[i] = planetstrength(t2, t3);
        p.planetx[i] = static_cast<std::int16_t>(randbelow(s, 600) + 41);
        p.planety[i] = static_cast<std::int16_t>(randbelow(s, 450) + 31);
    }
}

void redrawplanets(const simstate &s) {
    const planettable &p = s.planets;
    for (int i = 0; i < p.planetcount; ++i) {
        setcolor(planetcolour);
        circle(p.planetx[i], p.planety[i], p.planetgm[i] / 1000);
        putpixel(p.planetx[i], p.planety[i], planetcolour);
    }
}
