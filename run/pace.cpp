#include "run/pace.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cmath>

namespace {

// A stall longer than this (a slow frame, the desktop busy) is not made up
// with a burst of steps afterwards.
constexpr double maxbehind = 0.05;

// The countdown grows at most this much from one look to the next, so one
// fast interval cannot make the next look late.
constexpr double maxgrowth = 4;

} // namespace

pacer startpace(double now, long long pace) {
    return {pace, 1, now, 0, now};
}

long long nextcountdown(pacer &p, double now, double &sleepuntil) {
    sleepuntil = now;
    const long long pace = p.pace;
    if (pace > 0) {
        p.due += static_cast<double>(p.countdown) / static_cast<double>(pace);
        if (p.due < now - maxbehind) {
            p.due = now;
        }
        sleepuntil = p.due;
        p.countdown = std::max(1LL, std::llround(static_cast<double>(pace) * pollinterval));
    } else {
        const double elapsed = now - p.lastlook;
        if (elapsed > 0) {
            const double measured = static_cast<double>(p.countdown) / elapsed;
            p.rate = p.rate > 0 ? (p.rate + measured) / 2 : measured;
        }
        const double wanted =
            p.rate > 0 ? p.rate * pollinterval : 2.0 * static_cast<double>(p.countdown);
        const double limit = maxgrowth * static_cast<double>(p.countdown);
        p.countdown = std::max(1LL, std::llround(std::min(wanted, limit)));
    }
    p.lastlook = now;
    return p.countdown;
}

void restartpace(pacer &p, double now) {
    p.lastlook = now;
    p.due = now;
}

namespace {

// Unpaced is the fastest of all.
bool faster(long long a, long long b) {
    return b != 0 && (a == 0 || a > b);
}

} // namespace

bool changepace(pacer &p, bool slower, double now) {
    long long next = -1;
    for (const long long notch : paces) {
        if (slower ? faster(p.pace, notch) : faster(notch, p.pace)) {
            next = notch;
            if (slower) {
                break;
            }
        }
    }
    if (next < 0) {
        return false;
    }
    p.pace = next;
    p.countdown = 1;
    p.rate = 0;
    restartpace(p, now);
    return true;
}

bool readpace(const char *text, long long &pace) {
    if (std::strcmp(text, "max") == 0) {
        pace = 0;
        return true;
    }
    const char *end = text + std::strlen(text);
    long long value = 0;
    const auto result = std::from_chars(text, end, value);
    if (!*text || result.ec != std::errc() || result.ptr != end || value < 1 ||
        value > 1000000000) {
        return false;
    }
    pace = value;
    return true;
}

void pacenote(const pacer &p, char *text, std::size_t size) {
    if (p.pace > 0) {
        std::snprintf(text, size, "pace %lld steps/s", p.pace);
    } else {
        std::snprintf(text, size, "unpaced: as fast as the machine goes");
    }
}
