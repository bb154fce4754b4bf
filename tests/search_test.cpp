// flyby-headless --search: each run flown as the program flies it, its
// score, the table the same for any number of workers and from any split
// into parts, and its options.
#include "headlessrun.h"
#include "pngread.h"
#include "runscript.h"
#include "scratchdir.h"
#include "screen/driver.h"
#include "search/candidate.h"
#include "search/search.h"
#include "slurp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

keyscript parsed(const std::string &keys) {
    keyscript script;
    std::string error;
    EXPECT_TRUE(parsekeyscript(keys, script, error)) << error;
    return script;
}

// The flights of a keyless run, told from its trace: a launch sets its
// colour right before the planets' redraw sets theirs; a trail pixel is
// one not just after a circle; every flight but the last ended with a
// step that escaped, which plots nothing.
void flightsoftrace(const std::string &trace, long long &flights, long long &longest) {
    flights = longest = 0;
    long long pixels = 0;
    std::string before;
    for (const std::string &line : tracelines(trace)) {
        if (line.rfind("setcolor", 0) == 0 && before.rfind("setcolor", 0) == 0) {
            if (flights > 0) {
                longest = std::max(longest, pixels + 1);
            }
            ++flights;
            pixels = 0;
        } else if (line.rfind("putpixel", 0) == 0 && before.rfind("circle", 0) != 0) {
            ++pixels;
        }
        before = line;
    }
    longest = std::max(longest, pixels);
}

} // namespace

TEST(SearchRun, FliesThePictureTheProgramDraws) {
    struct {
        long long clock;
        int planets;
        std::string keys;
        bool keyless;
    } const cases[] = {
        {41, 3, "steps:20000", true},
        {1000, 5, "steps:30000", true},
        {7, 1, "steps:5000", true},
        {65543, 1, "steps:5000", true}, // clocks 65536 apart fly alike
        {123, 20, "steps:4000", true},
        // Steered: kicks, a stop, a relaunch, Enter, and a key without a
        // command, after which nothing flies.
        {9, 2, "steps:900 key:54 steps:700 key:53 steps:500 key:32 steps:800 key:13 steps:300",
         false},
        {9, 2, "steps:900 key:56 key:56 key:52 steps:2000", false},
        {9, 2, "steps:900 key:120 steps:2000", false},
        {9, 2, "key:32 key:32 steps:10", false},
    };
    const auto raster = std::make_unique<candidateraster>();
    std::atomic<bool> stop{false};
    for (const auto &c : cases) {
        const std::string where = std::to_string(c.clock) + " " + c.keys;
        candidatescore score{};
        ASSERT_TRUE(flycandidate(c.clock, c.planets, parsed(c.keys), stop, *raster, score));
        const scriptedrun run = runscript(c.keys, {std::to_string(c.planets).c_str()},
                                          static_cast<std::time_t>(c.clock));
        const rasterpixels &picture = ::raster();
        EXPECT_EQ(std::memcmp(picture, raster->pixel, sizeof picture), 0) << where;
        long long lit = 0;
        for (const auto &row : picture) {
            for (const std::uint8_t pixel : row) {
                lit += pixel != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(score.lit, lit) << where;
        if (c.keyless) {
            long long flights = 0, longest = 0;
            flightsoftrace(run.trace, flights, longest);
            EXPECT_EQ(score.flights, flights) << where;
            EXPECT_EQ(score.longest, longest) << where;
            EXPECT_EQ(score.steps, std::stoll(c.keys.substr(6))) << where;
        }
        EXPECT_EQ(score.score, score.lit * score.longest / score.steps) << where;
    }
}

TEST(SearchRun, AStopEndsARunWithoutAScore) {
    const auto raster = std::make_unique<candidateraster>();
    std::atomic<bool> stop{true};
    candidatescore score{};
    EXPECT_FALSE(flycandidate(1, 3, parsed("steps:1000000"), stop, *raster, score));
}

TEST(SearchRun, RefusesTextSavesAndLoads) {
    for (const char *keys : {"text:abc", "steps:10 key:83", "key:115", "key:76", "key:108"}) {
        std::string error;
        EXPECT_FALSE(searchablescript(parsed(keys), error)) << keys;
        EXPECT_NE(error.find("no text, no save or load"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(searchablescript(parsed("steps:10 key:54 key:32 key:13 key:27"), error));
}

TEST(SearchTable, PartsCoverTheRangeInOrder) {
    struct {
        long long from, to, shards;
    } const cases[] = {{1, 3000, 3}, {0, 9, 4}, {5, 5, 3}, {0, 1LL << 40, 7}, {10, 11, 1}};
    for (const auto &c : cases) {
        long long next = c.from, smallest = c.to - c.from + 2, largest = 0;
        for (long long shard = 1; shard <= c.shards; ++shard) {
            long long first = 0, last = 0;
            shardclocks(c.from, c.to, shard, c.shards, first, last);
            EXPECT_EQ(first, next) << c.from << "-" << c.to << " " << shard << "/" << c.shards;
            smallest = std::min(smallest, last - first + 1);
            largest = std::max(largest, last - first + 1);
            next = last + 1;
        }
        EXPECT_EQ(next, c.to + 1);
        EXPECT_LE(largest - smallest, 1);
    }
}

TEST(SearchTable, RanksByScoreThenClockThenPlanets) {
    const auto row = [](long long score, long long clock, int planets) {
        return searchrow{clock, planets, {score, 0, 0, 0, 0}};
    };
    EXPECT_TRUE(ranksabove(row(10, 9, 9), row(9, 1, 1)));
    EXPECT_TRUE(ranksabove(row(10, 1, 9), row(10, 2, 1)));
    EXPECT_TRUE(ranksabove(row(10, 1, 2), row(10, 1, 3)));
    EXPECT_FALSE(ranksabove(row(10, 1, 2), row(10, 1, 2)));
    EXPECT_EQ(searchline(row(5, 41, 3), "steps:20000"),
              "      5     41  3       0      0      0  flyby-headless --clock 41 --keys "
              "steps:20000 --png 41-3.png -- 3");
    EXPECT_NE(searchline(row(5, 41, 3), "steps:9 key:39").find(" --keys 'steps:9 key:39' "),
              std::string::npos);
    EXPECT_NE(searchline(row(5, 41, 3), "it's.keys", true).find(" --keys-file 'it'\\''s.keys' "),
              std::string::npos);
}

TEST(SearchTable, PlanetCounts) {
    struct {
        std::vector<std::string> args;
        std::vector<int> planets; // empty: refused
    } const cases[] = {
        {{}, {5}},      {{"3"}, {3}},  {{"2-4", "7"}, {2, 3, 4, 7}},
        {{"20"}, {20}}, {{"0"}, {}},   {{"21"}, {}},
        {{"4-2"}, {}},  {{"3.5"}, {}}, {{"x"}, {}},
        {{"-3"}, {}},   {{"1-"}, {}},  {{""}, {}},
    };
    for (const auto &c : cases) {
        std::vector<int> planets;
        std::string error;
        EXPECT_EQ(readplanetcounts(c.args, planets, error), !c.planets.empty())
            << (c.args.empty() ? "" : c.args[0]);
        if (!c.planets.empty()) {
            EXPECT_EQ(planets, c.planets);
        }
    }
}

namespace {

class Search : public scratchdirtest {
  protected:
    Search() : scratchdirtest("flyby-search-") {}

    std::string table(const std::string &arguments) {
        const commandresult run = runheadless("--search " + arguments + " > table.txt", dir);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        return slurp(dir / "table.txt");
    }
};

} // namespace

TEST_F(Search, TheSameTableForAnyNumberOfWorkers) {
    const std::string job = "--clocks 1-3000 --steps 400 --top 40 -- 2";
    const std::string one = table("--jobs 1 " + job);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 40);
    EXPECT_EQ(table("--jobs 4 " + job), one);
    EXPECT_EQ(table("--jobs 7 " + job), one);
}

TEST_F(Search, ItsCommandsFlyThePicturesItScored) {
    const std::string rows = table("--clocks 100-160 --steps 3000 --top 2 -- 1-3");
    std::size_t at = 0;
    for (int i = 0; i < 2; ++i) {
        const std::size_t end = rows.find('\n', at);
        ASSERT_NE(end, std::string::npos) << rows;
        const std::string row = rows.substr(at, end - at);
        at = end + 1;
        long long score = 0, clock = 0, planets = 0, longest = 0, lit = 0, flights = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lld %lld %lld %lld %lld %lld", &score, &clock,
                              &planets, &longest, &lit, &flights),
                  6);
        const std::string command = row.substr(row.find("flyby-headless ") + 15);
        ASSERT_EQ(runheadless(command, dir).status, 0) << command;
        const std::string png = std::to_string(clock) + "-" + std::to_string(planets) + ".png";
        const rgbimage picture = decodepng((dir / png).string());
        long long shown = 0; // black is the only colour with no light
        for (std::size_t p = 0; p + 2 < picture.pixels.size(); p += 3) {
            shown +=
                (picture.pixels[p] | picture.pixels[p + 1] | picture.pixels[p + 2]) != 0 ? 1 : 0;
        }
        EXPECT_EQ(shown, lit) << row;
    }
}

TEST_F(Search, AKeyFileSteersEveryRunAndItsCommandsNameIt) {
    std::ofstream(dir / "steer.keys") << "steps:500\nkey:54\n  steps:700\n";
    const std::string rows = table("--keys-file steer.keys --clocks 5-9 --top 1 -- 2");
    ASSERT_NE(rows.find(" --keys-file steer.keys --png "), std::string::npos) << rows;
    const std::string command = rows.substr(rows.find("flyby-headless ") + 15);
    ASSERT_EQ(runheadless("--trace a.trace " + command.substr(0, command.size() - 1), dir).status,
              0);
    const std::string clock = command.substr(8, command.find(' ', 8) - 8);
    ASSERT_EQ(runheadless("--clock " + clock +
                              " --keys 'steps:500 key:54 steps:700' --trace b.trace -- 2",
                          dir)
                  .status,
              0);
    EXPECT_TRUE(slurp(dir / "a.trace") == slurp(dir / "b.trace"));
}

TEST_F(Search, ThreePartsMergeIntoTheWholeTable) {
    if (std::system("parallel --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GNU parallel is not installed (scripts/packages.sh installs it)";
    }
    const std::string job = " --clocks 1-1000 --steps 500 --top 25 -- 2-3";
    const std::string whole = table(job);
    const std::string command = "cd '" + dir.string() + "' && parallel '" +
                                std::string(FLYBY_HEADLESS) + "' --search --shard {}/3" + job +
                                " ::: 1 2 3 > parts.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string parts = slurp(dir / "parts.txt");
    EXPECT_EQ(std::count(parts.begin(), parts.end(), '\n'), 75);
    ASSERT_EQ(std::system(("cd '" + dir.string() +
                           "' && LC_ALL=C sort -k1,1nr -k2,2n -k3,3n parts.txt | head -n 25 > "
                           "merged.txt")
                              .c_str()),
              0);
    EXPECT_EQ(slurp(dir / "merged.txt"), whole);
}

TEST_F(Search, AnInterruptPrintsTheBestSoFar) {
    if (!std::string(FLYBY_EMULATOR).empty()) {
        GTEST_SKIP() << "under an emulator a signal can come before the program's handler";
    }
    const pid_t pid = startheadless(
        {"--search", "--clocks", "0-1000000", "--jobs", "2", "--top", "5", "--", "3"}, dir);
    ASSERT_GT(pid, 0);
    // The handler is in place once the kernel says SIGINT is caught.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (;;) {
        const std::string text = slurp(status);
        const std::size_t at = text.find("SigCgt:\t");
        if ((at != std::string::npos &&
             (std::stoull(text.substr(at + 8, 16), nullptr, 16) & (1ULL << (SIGINT - 1))) != 0) ||
            std::chrono::steady_clock::now() > until) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGINT);
    EXPECT_EQ(waitheadless(pid, 30), 130);
    const std::string err = slurp(dir / "stderr.txt");
    EXPECT_NE(err.find("flyby-headless: stopped after "), std::string::npos) << err;
    EXPECT_NE(err.find(" of 1000001 runs: the best so far"), std::string::npos) << err;
    const std::string rows = slurp(dir / "stdout.txt");
    EXPECT_LE(std::count(rows.begin(), rows.end(), '\n'), 5) << rows;
}

TEST_F(Search, OnATerminalAProgressLineCountsTheRuns) {
    if (std::system("script --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "script(1) of util-linux, which gives the program a terminal, is missing";
    }
    const std::string command = "cd '" + dir.string() + "' && script -qec \"'" +
                                std::string(FLYBY_HEADLESS) +
                                "' --search --clocks 1-600 --steps 300 --top 3 -- 2\" /dev/null "
                                "> terminal.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = slurp(dir / "terminal.txt");
    EXPECT_NE(shown.find("\rsearch: 600 of 600 runs, "), std::string::npos) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 4) << shown; // the line, 3 rows
    // Not on a terminal: no progress at all.
    const commandresult quiet =
        runheadless("--search --clocks 1-600 --steps 300 --top 3 -- 2 > table.txt", dir);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(Search, UsageErrors) {
    struct {
        std::string arguments;
        std::string message;
    } const cases[] = {
        {"--search", "--search needs --clocks FROM-TO"},
        {"--clocks 1-5", "go with --search"},
        {"--steps 5", "go with --search"},
        {"--top 5", "go with --search"},
        {"--jobs 2", "go with --search"},
        {"--shard 1/2", "go with --search"},
        {"--search --clocks 5-1", "--clocks takes FROM-TO"},
        {"--search --clocks x", "--clocks takes FROM-TO"},
        {"--search --clocks -1-5", "--clocks takes FROM-TO"},
        {"--search --clocks 1-2000000000000", "--clocks takes FROM-TO"},
        {"--search --clocks 1-5 --shard 3/2", "--shard takes I/N"},
        {"--search --clocks 1-5 --shard 0/2", "--shard takes I/N"},
        {"--search --clocks 1-5 --shard 2", "--shard takes I/N"},
        {"--search --clocks 1-5 --jobs 0", "--jobs takes a whole number from 1"},
        {"--search --clocks 1-5 --top 0", "--top takes a whole number from 1"},
        {"--search --clocks 1-5 --steps 0", "--steps takes a whole number from 1"},
        {"--search --clocks 1-5 --png x.png", "--search flies many runs"},
        {"--search --clocks 1-5 --clock 3", "--search flies many runs"},
        {"--search --clocks 1-5 --gallery", "--search flies many runs"},
        {"--search --clocks 1-5 --steps 9 --keys steps:9", "--steps and --keys exclude"},
        {"--search --clocks 1-5 --keys text:x", "no text, no save or load"},
        {"--search --clocks 1-5 --keys key:83", "no text, no save or load"},
        {"--search --clocks 1-5 -- 21", "planet counts N or FROM-TO from 1 to 20, not '21'"},
    };
    for (const auto &c : cases) {
        const commandresult run = runheadless(c.arguments + " > table.txt", dir);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(slurp(dir / "table.txt"), "") << c.arguments;
    }
}
