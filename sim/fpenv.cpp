// The floating-point settings put right: read, compared with the flight's, set, and said.
#include "sim/fpenv.h"

#include <cfenv>
#include <cstdint>
#include <cstdio>

namespace {

// What was found changed, a phrase each, for the one line.
struct found {
    const char *what[8];
    int count;
};

void note(found &f, const char *what) {
    if (f.count < 8) {
        f.what[f.count++] = what;
    }
}

#if defined(__x86_64__)

// The rounding field of the x87 control word and of MXCSR alike.
const char *const x87rounding[] = {nullptr, "x87 rounding downward", "x87 rounding upward",
                                   "x87 rounding toward zero"};
const char *const sserounding[] = {nullptr, "SSE rounding downward", "SSE rounding upward",
                                   "SSE rounding toward zero"};

// Control word: exception masks 0-5, precision 8-9 (3 = 64 bits),
// rounding 10-11 (0 = nearest).
void fixx87(found &f) {
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    const auto want = static_cast<std::uint16_t>((word & ~0x0f3fu) | 0x033fu);
    if (word == want) {
        return;
    }
    const char *const precision[] = {"x87 precision 24 bits", "x87 precision reserved",
                                     "x87 precision 53 bits", nullptr};
    if (const char *p = precision[(word >> 8) & 3u]) {
        note(f, p);
    }
    if (const char *rounding = x87rounding[(word >> 10) & 3u]) {
        note(f, rounding);
    }
    if ((word & 0x3fu) != 0x3fu) {
        note(f, "x87 exceptions unmasked");
    }
    __asm__ __volatile__("fldcw %0" : : "m"(want));
}

// MXCSR: the sticky flags 0-5 stay; denormals-are-zero 6, exception masks
// 7-12, rounding 13-14, flush-to-zero 15.
void fixsse(found &f) {
    std::uint32_t csr = 0;
    __asm__ __volatile__("stmxcsr %0" : "=m"(csr));
    const std::uint32_t want = (csr & 0x3fu) | 0x1f80u;
    if (csr == want) {
        return;
    }
    if ((csr & 0x8000u) != 0) {
        note(f, "flush to zero");
    }
    if ((csr & 0x40u) != 0) {
        note(f, "denormals are zero");
    }
    if (const char *rounding = sserounding[(csr >> 13) & 3u]) {
        note(f, rounding);
    }
    if ((csr & 0x1f80u) != 0x1f80u) {
        note(f, "SSE exceptions unmasked");
    }
    __asm__ __volatile__("ldmxcsr %0" : : "m"(want));
}

#elif defined(__aarch64__)

// FPCR: trap enables 8-12 and 15, rounding 22-23 (0 nearest, 1 upward,
// 2 downward, 3 toward zero), flush-to-zero 24, default NaN 25. The
// half-precision bits do not touch the flight.
void fixfpcr(found &f) {
    std::uint64_t fpcr = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    const std::uint64_t want = fpcr & ~std::uint64_t{0x03c09f00u};
    if (fpcr == want) {
        return;
    }
    const char *const rounding[] = {nullptr, "rounding upward", "rounding downward",
                                    "rounding toward zero"};
    if (const char *r = rounding[(fpcr >> 22) & 3u]) {
        note(f, r);
    }
    if ((fpcr & (1u << 24)) != 0) {
        note(f, "flush to zero");
    }
    if ((fpcr & (1u << 25)) != 0) {
        note(f, "default NaN");
    }
    if ((fpcr & 0x9f00u) != 0) {
        note(f, "exception traps");
    }
    __asm__ __volatile__("msr fpcr, %0" : : "r"(want));
}

#else

void fixrounding(found &f) {
    if (std::fegetround() != FE_TONEAREST) {
        note(f, "rounding not to nearest");
        std::fesetround(FE_TONEAREST);
    }
}

#endif

} // namespace

void checkfpenv() {
    found f{};
#if defined(__x86_64__)
    fixx87(f);
    fixsse(f);
#elif defined(__aarch64__)
    fixfpcr(f);
#else
    fixrounding(f);
#endif
    if (f.count == 0) {
        return;
    }
    char line[256];
    int used =
        std::snprintf(line, sizeof line, "flyby: the floating-point settings had been changed (");
    for (int i = 0; i < f.count && used > 0 && used < static_cast<int>(sizeof line); ++i) {
        used += std::snprintf(line + used, sizeof line - static_cast<unsigned>(used), "%s%s",
                              i > 0 ? ", " : "", f.what[i]);
    }
    std::fprintf(stderr, "%s); the run sets back what the flight needs\n", line);
}
