// The median rate of repeated benchmark runs, kept by name so that a
// benchmark program can pair the ones it compares after its table.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Each planet count as its own benchmark, run 7 times in random turns with
// the others, reported by the median (the best of several runs flatters:
// it keeps the one run the machine happened to favour).
inline void planetcounts(benchmark::internal::Benchmark *bench, std::initializer_list<int> counts) {
    for (const int count : counts) {
        bench->Arg(count);
    }
    bench->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

// Keeps the median items-per-second of each benchmark as "name/argument"
// (a single run's own rate where there is no aggregate).
class ratereporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto items = run.counters.find("items_per_second");
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (items != run.counters.end() && (median || run.run_type == Run::RT_Iteration)) {
                rate[run.run_name.function_name + "/" + run.run_name.args] =
                    items->second; // the median, where kept, comes last
            }
        }
    }
};

// argv with the flag that makes Google Benchmark run the repetitions of
// every benchmark in random turns put first, so that one given on the
// command line still overrides it. storage keeps the strings.
inline void interleaved(int &argc, char **&argv, std::vector<char *> &storage) {
    static std::string flag = "--benchmark_enable_random_interleaving=true";
    storage.assign(argv, argv + argc);
    storage.insert(storage.begin() + 1, flag.data());
    argc = static_cast<int>(storage.size());
    storage.push_back(nullptr);
    argv = storage.data();
}
