// The flight step: the fastest exact way of working it that this build and
// processor have (sim/steppaths.h), or the one FLYBY_STEP names. Every way
// gives the same flight to the bit; they differ only in pace.
#include "sim/flightstep.h"

#include "screen/screen.h"
#include "sim/steppaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct pathentry {
    const steppath *path;
    bool (*usable)();
};

bool always() {
    return true;
}
#if defined(__x86_64__) && (defined(FLYBY_STEP_FUSED) || defined(FLYBY_STEP_LANES))
// The processor's own answer, which also says whether the system saves the
// vector registers these need.
bool hasfma() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
}
#endif
#if defined(__x86_64__) && (defined(FLYBY_STEP_LANES) || defined(FLYBY_STEP_WIDE))
bool hasavx2() {
    return hasfma() && __builtin_cpu_supports("avx2");
}
#endif
#if defined(__x86_64__) && defined(FLYBY_STEP_WIDE)
bool hasavx512() {
    return hasavx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
}
#endif

// The fastest first, as measured (docs/speed.md).
const pathentry paths[] = {
#if defined(FLYBY_STEP_X87)
    {&x87step, always},
#endif
#if defined(FLYBY_STEP_LANES)
    {&lanesstep, hasavx2},
#endif
#if defined(FLYBY_STEP_WIDE)
    {&widestep, hasavx512},
#endif
#if defined(FLYBY_STEP_FUSED)
    {&fusedstep, hasfma},
#endif
    {&softstep, always},
};

const steppath *findpath(const char *name) {
    for (const pathentry &entry : paths) {
        if (std::strcmp(entry.path->name, name) == 0 && entry.usable()) {
            return entry.path;
        }
    }
    return nullptr;
}

const steppath *fastest() {
    for (const pathentry &entry : paths) {
        if (entry.usable()) {
            return entry.path;
        }
    }
    return &softstep;
}

const steppath *choose() {
    const char *name = std::getenv("FLYBY_STEP");
    if (name == nullptr || *name == '\0') {
        return fastest();
    }
    if (const steppath *path = findpath(name)) {
        return path;
    }
    const steppath *path = fastest();
    std::fprintf(stderr,
                 "flyby: FLYBY_STEP=%s is not a step this build and processor have (%s); "
                 "the run takes %s\n",
                 name, steppathnames().c_str(), path->name);
    return path;
}

const steppath *&current() {
    static const steppath *path = choose();
    return path;
}

} // namespace

const char *steppathname() {
    return current()->name;
}

std::string steppathnames(bool usable) {
    std::string names;
    for (const pathentry &entry : paths) {
        if (!usable || entry.usable()) {
            names += names.empty() ? "" : " ";
            names += entry.path->name;
        }
    }
    return names;
}

bool usesteppath(const char *name) {
    const steppath *path = findpath(name);
    if (path != nullptr) {
        current() = path;
    }
    return path != nullptr;
}

stepresult advanceprobe(simstate &s, trailpixel &pixel) {
    return current()->advance(s, pixel);
}

stepresult flightstep(simstate &s) {
    trailpixel pixel;
    const stepresult result = current()->advance(s, pixel);
    if (result == stepresult::plotted) {
        putpixel(pixel.x, pixel.y, pixel.colour);
    }
    return result;
}

stepresult flysteps(simstate &s, long long &count) {
    return current()->fly(s, count);
}
