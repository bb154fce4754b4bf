// The turns of gallery entries and fresh fields, and the fresh fields' counts and seeds.
#include "saver/shows.h"

showturns startturns(int share) {
    return {share, share > 0 ? 100 - share : 0};
}

bool galleryturn(showturns &t) {
    t.credit += t.share;
    if (t.credit >= 100) {
        t.credit -= 100;
        return true;
    }
    return false;
}

namespace {

// splitmix64: every state gives a well-mixed value, so consecutive fields
// share nothing.
std::uint64_t mix(std::uint64_t &state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

freshfield nextfresh(std::uint64_t &state, int min, int max) {
    const std::uint64_t value = mix(state);
    const auto span = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min) + 1;
    // The run seeds from the low 16 bits of its clock: those are what vary.
    return {min + static_cast<int>((value >> 32) % span), static_cast<long long>(value & 0xffff)};
}
