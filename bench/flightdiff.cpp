// The long differential run: flightdiff [SEEDS [STEPS [THREADS]]] flies
// STEPS steps from each of SEEDS seeds with the run loop's step and the
// plain exact step and reports every state on which they part.
#include "yardsticks/flightdiff.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

int main(int argc, char **argv) {
    const long long seeds = argc > 1 ? std::atoll(argv[1]) : 1000;
    const long long steps = argc > 2 ? std::atoll(argv[2]) : 100'000;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 4;
    std::atomic<long long> nextseed{0};
    std::mutex lock;
    diffresult total;
    std::uint64_t hash = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (long long seed; (seed = nextseed++) < seeds;) {
                const diffresult r = flydifferential(static_cast<std::uint64_t>(seed), steps);
                const std::lock_guard<std::mutex> hold(lock);
                total.steps += r.steps;
                total.escapes += r.escapes;
                total.slowsteps += r.slowsteps;
                total.mismatches += r.mismatches;
                hash ^= r.hash; // independent of the order the seeds finish in
                if (r.mismatches) {
                    std::printf("seed %lld: %lld mismatches, first at step %lld\n", seed,
                                r.mismatches, r.firstmismatch);
                }
            }
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld seeds, %lld steps (%lld escapes, %lld at a coordinate below 16 or from "
                "2^63 on): %lld mismatches; hash %016llx; %.1f s\n",
                seeds, total.steps, total.escapes, total.slowsteps, total.mismatches,
                static_cast<unsigned long long>(hash), seconds);
    return total.mismatches == 0 ? 0 : 1;
}
