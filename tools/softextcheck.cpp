// Holds the software extended type against the x87 on many random operand
// sets, on several threads, and reports how many differed; with "fused",
// the flight's fused expressions against the same expressions one operation
// at a time and against the x87.
//   softextcheck [fused] [SETS [THREADS [SEED]]]   (defaults 1000000000, 4, 1)
#include "yardsticks/extcases.h"
#include "yardsticks/fusedcases.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

int main(int argc, char **argv) {
    const bool fused = argc > 1 && std::strcmp(argv[1], "fused") == 0;
    if (fused) {
        --argc;
        ++argv;
    }
    const long long sets = argc > 1 ? std::atoll(argv[1]) : 1'000'000'000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 0) : 1;
    if (sets <= 0 || threads <= 0) {
        std::fprintf(stderr, "usage: softextcheck [fused] [SETS [THREADS [SEED]]]\n");
        return 2;
    }
    std::atomic<long long> differences{0};
    fusedcount total[expressions];
    std::mutex totallock;
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const unsigned long long own = seed * 1000 + static_cast<unsigned long long>(t);
            int printed = t == 0 ? 0 : 10; // only the first thread prints
            long long found = 0;
            if (fused) {
                fusedgen gen(own);
                fusedcount counts[expressions];
                for (long long n = t; n < sets; n += threads) {
                    checkfused(gen.next(), counts, printed);
                }
                const std::lock_guard<std::mutex> hold(totallock);
                for (int i = 0; i < expressions; ++i) {
                    total[i].results += counts[i].results;
                    total[i].slow += counts[i].slow;
                    total[i].hard += counts[i].hard;
                    found += counts[i].slow + counts[i].hard;
                }
            } else {
                extgen gen(own);
                for (long long n = t; n < sets; n += threads) {
                    found += checkcase(gen.next(), printed);
                }
            }
            differences += found;
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    if (fused) {
        long long results = 0;
        for (int i = 0; i < expressions; ++i) {
            std::printf("%s: %lld results, %lld differences from one operation at a time, %lld "
                        "from the x87\n",
                        expressionnames[i], total[i].results, total[i].slow, total[i].hard);
            results += total[i].results;
        }
        std::printf("%lld operand sets, %lld results, %lld differences\n", sets, results,
                    differences.load());
    } else {
        std::printf("%lld operand sets, %lld operations, %lld differences\n", sets,
                    sets * operationspercase, differences.load());
    }
    return differences == 0 ? 0 : 1;
}
