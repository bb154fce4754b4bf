// Ratios of two rates that cannot flatter: the two are run in pairs, taking
// turns at going first, and the ratio of each pair is kept; the median of
// those ratios is the figure, with their least and greatest beside it. A
// drift in the machine's speed falls on both halves of a pair alike, and
// no single lucky run decides.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct pairedratio {
    double median = 0, least = 0, greatest = 0; // of b's rate over a's, pair by pair
    double ratea = 0, rateb = 0;                // the medians of each side's rates
    int pairs = 0;
};

// The pairs to run: FLYBY_BENCH_PAIRS where set (at least 5), else 7.
inline int benchpairs() {
    const char *text = std::getenv("FLYBY_BENCH_PAIRS");
    const int pairs = text ? std::atoi(text) : 7;
    return std::max(pairs, 5);
}

inline double medianof(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// a and b each do work units of work when called; the rates are units a
// second. One call of each first, uncounted, to warm both up.
template <class runa, class runb>
pairedratio pairup(runa a, runb b, double work, int pairs = benchpairs()) {
    using clock = std::chrono::steady_clock;
    const auto rate = [work](auto run) {
        const auto start = clock::now();
        run();
        return work / std::chrono::duration<double>(clock::now() - start).count();
    };
    rate(a);
    rate(b);
    std::vector<double> ratios, ratesa, ratesb;
    for (int i = 0; i < pairs; ++i) {
        double ra = 0, rb = 0;
        if (i % 2 == 0) {
            ra = rate(a);
            rb = rate(b);
        } else {
            rb = rate(b);
            ra = rate(a);
        }
        ratios.push_back(rb / ra);
        ratesa.push_back(ra);
        ratesb.push_back(rb);
    }
    pairedratio r;
    r.median = medianof(ratios);
    r.least = *std::min_element(ratios.begin(), ratios.end());
    r.greatest = *std::max_element(ratios.begin(), ratios.end());
    r.ratea = medianof(ratesa);
    r.rateb = medianof(ratesb);
    r.pairs = pairs;
    return r;
}

// "name 0.53 (0.51-0.55 over 7 pairs)".
inline std::string describe(const pairedratio &r) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f over %d pairs)", r.median, r.least,
                  r.greatest, r.pairs);
    return text;
}
