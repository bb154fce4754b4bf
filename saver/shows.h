// What the screensaver shows next: a gallery entry or a fresh random field,
// in the share the settings ask, and what a fresh field is.
#pragma once

#include <cstdint>

// The turns as a running credit: each show adds the share (in a hundred);
// a hundred of it buys a gallery entry. The first show is an entry
// whenever the share is above 0.
struct showturns {
    int share;
    int credit;
};

showturns startturns(int share);

// True when the next show is a gallery entry.
bool galleryturn(showturns &t);

// A fresh field: its planet count and the calendar time that seeds it.
struct freshfield {
    int planets;
    long long clock;
};

// The next fresh field from the generator state (any 64 bits), with a
// planet count from min to max.
freshfield nextfresh(std::uint64_t &state, int min, int max);
