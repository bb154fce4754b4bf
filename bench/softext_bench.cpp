// Flight steps per second of every way of working the step that this build
// and processor have (sim/steppaths.h) against the x87's (or, where there
// is none, the first of them), the same flights in one run, and each ratio
// as the median of interleaved pairs.
#include "bench/bareflightrate.h"
#include "bench/benchmain.h"
#include "bench/medianrates.h"
#include "bench/pairedratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long long stepsperrun = 1'000'000;
constexpr std::time_t seed = 1234;

std::vector<std::string> pathnames() {
    std::istringstream in(steppathnames());
    std::vector<std::string> names;
    for (std::string name; in >> name;) {
        names.push_back(name);
    }
    return names;
}

void path(benchmark::State &bench, const std::string &name) {
    usesteppath(name.c_str());
    bareflightrate<advanceprobe>(bench, stepsperrun, seed);
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> names = pathnames();
    for (const std::string &name : names) {
        benchmark::RegisterBenchmark(name.c_str(), path, name)->Apply([](auto *bench) {
            planetcounts(bench, {5, 20});
        });
    }
    const std::string base = steppathnames().find("x87") != std::string::npos ? "x87" : names[0];
    return benchmarkmain(argc, argv, [&](ratereporter &reporter) {
        std::printf("against %s:\n", base.c_str());
        for (const int planets : {5, 20}) {
            for (const std::string &name : names) {
                if (name == base ||
                    reporter.rate.count(name + "/" + std::to_string(planets)) == 0) {
                    continue; // the base itself, or filtered out on the command line
                }
                static simstate a, b;
                startbareflight(a, planets, seed);
                startbareflight(b, planets, seed);
                const pairedratio r = pairup(
                    [&] {
                        usesteppath(base.c_str());
                        benchmark::DoNotOptimize(bareflight<advanceprobe>(a, stepsperrun));
                    },
                    [&] {
                        usesteppath(name.c_str());
                        benchmark::DoNotOptimize(bareflight<advanceprobe>(b, stepsperrun));
                    },
                    stepsperrun);
                std::printf("%2d planets: %s %.2f M steps/s, %s %.2f M steps/s, %s/%s %s\n",
                            planets, base.c_str(), r.ratea / 1e6, name.c_str(), r.rateb / 1e6,
                            name.c_str(), base.c_str(), describe(r).c_str());
            }
        }
    });
}
