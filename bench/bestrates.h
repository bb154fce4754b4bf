// The best rate of repeated benchmark runs, kept by name so that a benchmark
// program can print the ratios it was written for after its table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The fastest of several runs: other work on the machine only ever slows a
// run down, so the best rate is the one to compare.
inline double fastest(const std::vector<double> &rates) {
    return *std::max_element(rates.begin(), rates.end());
}

// Each planet count as its own benchmark, run 7 times, reported by its best.
inline void planetcounts(benchmark::internal::Benchmark *bench, std::initializer_list<int> counts) {
    for (const int count : counts) {
        bench->Arg(count);
    }
    bench->Repetitions(7)
        ->ComputeStatistics("max", fastest)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

// Keeps the best items-per-second of each run as "name/argument" (a single
// run's own rate where there is no aggregate).
class ratereporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto items = run.counters.find("items_per_second");
            const bool best = run.run_type == Run::RT_Aggregate && run.aggregate_name == "max";
            if (items != run.counters.end() && (best || run.run_type == Run::RT_Iteration)) {
                rate[run.run_name.function_name + "/" + run.run_name.args] =
                    items->second; // the best, where kept, comes last
            }
        }
    }
};
