// Holds the software extended type against the x87 on many random operand
// sets, on several threads, and reports how many differed.
//   softextcheck [SETS [THREADS [SEED]]]   (defaults 1000000000, 4, 1)
#include "tests/extcases.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char **argv) {
    const long long sets = argc > 1 ? std::atoll(argv[1]) : 1'000'000'000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 0) : 1;
    if (sets <= 0 || threads <= 0) {
        std::fprintf(stderr, "usage: softextcheck [SETS [THREADS [SEED]]]\n");
        return 2;
    }
    std::atomic<long long> differences{0};
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            extgen gen(seed * 1000 + static_cast<unsigned long long>(t));
            int printed = t == 0 ? 0 : 10; // only the first thread prints
            long long found = 0;
            for (long long n = t; n < sets; n += threads) {
                found += checkcase(gen.next(), printed);
            }
            differences += found;
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    std::printf("%lld operand sets, %lld operations, %lld differences\n", sets,
                sets * operationspercase, differences.load());
    return differences == 0 ? 0 : 1;
}
