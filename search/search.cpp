// The search's runs shared out to workers, each keeping its own best rows,
// and the table made from them: the same bytes for any number of workers.
#include "search/search.h"

#include "files/finishstdout.h"
#include "sim/fpenv.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sched.h>
#include <unistd.h>

#if FLYBY_THREADS
#include <thread>
#endif

namespace {

std::atomic<bool> stopped;        // a signal came: the workers stop
volatile std::sig_atomic_t taken; // which

void onsignal(int signal) {
    taken = signal;
    stopped.store(true);
}

void catchsignals() {
    struct sigaction action {};
    action.sa_handler = onsignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

// The best rows seen: a heap with the lowest ranked on top.
struct bestrows {
    std::vector<searchrow> rows;
    std::size_t keep;

    void add(const searchrow &row) {
        if (rows.size() == keep && !ranksabove(row, rows.front())) {
            return;
        }
        rows.push_back(row);
        std::push_heap(rows.begin(), rows.end(), ranksabove);
        if (rows.size() > keep) {
            std::pop_heap(rows.begin(), rows.end(), ranksabove);
            rows.pop_back();
        }
    }
};

struct searchwork {
    explicit searchwork(const searchjob &j) : job(j) {}
    const searchjob &job;
    long long first = 0; // the part's clocks
    long long total = 0; // runs: clocks x planet counts
    std::atomic<long long> next{0}, done{0};
    std::chrono::steady_clock::time_point start, shown;
    bool progress = false;
};

void showprogress(searchwork &w, bool last) {
    const auto now = std::chrono::steady_clock::now();
    if (!w.progress || (!last && now - w.shown < std::chrono::milliseconds(250))) {
        return;
    }
    w.shown = now;
    const long long done = w.done.load();
    const double seconds = std::chrono::duration<double>(now - w.start).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::fprintf(stderr, "\rsearch: %lld of %lld runs, %.1f a second", done, w.total, rate);
    if (!last && rate > 0) {
        std::fprintf(stderr, ", about %.0f s left   ", static_cast<double>(w.total - done) / rate);
    } else {
        std::fprintf(stderr, ", %.1f s%s", seconds, last ? "            \n" : "");
    }
    std::fflush(stderr);
}

// Flies runs until none is left or a signal came; report: this is the only
// worker, and shows the progress itself.
void work(searchwork &w, bestrows &best, bool report) {
    const auto raster = std::make_unique<candidateraster>();
    const long long counts = static_cast<long long>(w.job.planets.size());
    for (long long i = w.next++; i < w.total; i = w.next++) {
        searchrow row{
            w.first + i / counts, w.job.planets[static_cast<std::size_t>(i % counts)], {}};
        if (!flycandidate(row.clock, row.planets, w.job.script, stopped, *raster, row.score)) {
            return;
        }
        best.add(row);
        ++w.done;
        if (report) {
            showprogress(w, false);
        }
    }
}

bool readwhole(std::string_view text, long long &value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The keys as one shell word.
std::string shellword(const std::string &text) {
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == ':' || c == '_' || c == '-' || c == '.' || c == '/';
    });
    if (plain) {
        return text;
    }
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

} // namespace

bool ranksabove(const searchrow &a, const searchrow &b) {
    if (a.score.score != b.score.score) {
        return a.score.score > b.score.score;
    }
    if (a.clock != b.clock) {
        return a.clock < b.clock;
    }
    return a.planets < b.planets;
}

void shardclocks(long long from, long long to, long long shard, long long shards, long long &first,
                 long long &last) {
    // Told in steps of whole parts, so that no product passes 64 bits.
    const unsigned long long count = static_cast<unsigned long long>(to - from) + 1;
    const auto parts = static_cast<unsigned long long>(shards);
    const auto part = static_cast<unsigned long long>(shard - 1);
    const unsigned long long size = count / parts, longer = count % parts;
    const unsigned long long begin = part * size + std::min(part, longer);
    const unsigned long long length = size + (part < longer ? 1 : 0);
    first = from + static_cast<long long>(begin);
    last = first + static_cast<long long>(length) - 1;
}

bool readplanetcounts(const std::vector<std::string> &args, std::vector<int> &planets,
                      std::string &error) {
    planets.clear();
    for (const std::string &arg : args) {
        const std::size_t dash = arg.find('-', 1);
        long long low = 0, high = 0;
        const bool read = dash == std::string::npos
                              ? readwhole(arg, low) && readwhole(arg, high)
                              : readwhole(std::string_view(arg).substr(0, dash), low) &&
                                    readwhole(std::string_view(arg).substr(dash + 1), high);
        if (!read || low < 1 || high > 20 || low > high) {
            error = "--search takes planet counts N or FROM-TO from 1 to 20, not '" + arg + "'";
            return false;
        }
        for (long long n = low; n <= high; ++n) {
            planets.push_back(static_cast<int>(n));
        }
    }
    if (planets.empty()) {
        planets.push_back(5);
    }
    return true;
}

std::string searchline(const searchrow &row, const std::string &keys, bool keysfile) {
    const candidatescore &s = row.score;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%7lld %6lld %2d %7lld %6lld %6lld", s.score, row.clock,
                  row.planets, s.longest, s.lit, s.flights);
    const std::string name = std::to_string(row.clock) + "-" + std::to_string(row.planets);
    return std::string(numbers) + "  flyby-headless --clock " + std::to_string(row.clock) +
           (keysfile ? " --keys-file " : " --keys ") + shellword(keys) + " --png " + name +
           ".png -- " + std::to_string(row.planets);
}

long long processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? online : 1;
}

int runsearch(const searchjob &job) {
    checkfpenv(); // the workers' threads take the settings from this one
    searchwork w(job);
    long long last = 0;
    shardclocks(job.from, job.to, job.shard, job.shards, w.first, last);
    w.total = (last - w.first + 1) * static_cast<long long>(job.planets.size());
    w.progress = isatty(STDERR_FILENO) != 0;
    w.start = w.shown = std::chrono::steady_clock::now();
    catchsignals();

    const long long jobs = std::min(job.jobs > 0 ? job.jobs : processors(), std::max(1LL, w.total));
    std::vector<bestrows> best(static_cast<std::size_t>(jobs),
                               bestrows{{}, static_cast<std::size_t>(job.top)});
#if FLYBY_THREADS
    if (jobs > 1) {
        std::vector<std::thread> workers;
        for (long long i = 0; i < jobs; ++i) {
            workers.emplace_back(work, std::ref(w), std::ref(best[static_cast<std::size_t>(i)]),
                                 false);
        }
        while (w.done.load() < w.total && !stopped.load()) {
            showprogress(w, false);
            ::usleep(50000);
        }
        for (std::thread &t : workers) {
            t.join();
        }
    } else
#endif
    {
        work(w, best[0], true);
    }
    showprogress(w, true);

    std::vector<searchrow> rows;
    for (const bestrows &b : best) {
        rows.insert(rows.end(), b.rows.begin(), b.rows.end());
    }
    std::sort(rows.begin(), rows.end(), ranksabove);
    rows.resize(std::min(rows.size(), static_cast<std::size_t>(job.top)));
    if (stopped.load()) {
        std::fprintf(stderr, "flyby-headless: stopped after %lld of %lld runs: the best so far\n",
                     w.done.load(), w.total);
    }
    for (const searchrow &row : rows) {
        std::printf("%s\n", searchline(row, job.keys, job.keysfile).c_str());
    }
    const int status = finishstdout("flyby-headless");
    return stopped.load() && status == 0 ? 128 + taken : status;
}
