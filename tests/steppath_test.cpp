// The choice of the way the flight step is worked: the fastest by default,
// FLYBY_STEP forcing one, a name this build or processor lacks refused with
// a line that says what the run takes, and --version naming the one in use.
#include "sim/flightstep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct commandresult {
    int status;
    std::string out, err;
};

commandresult run(const std::string &command) {
    commandresult result{-1, "", ""};
    // One of its own: ctest runs the tests of this file side by side.
    const std::string errfile =
        testing::TempDir() + "steppath." + std::to_string(getpid()) + ".err";
    if (std::FILE *pipe = popen((command + " 2>" + errfile).c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.out.append(buffer, got);
        }
        const int raw = pclose(pipe);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    if (std::FILE *f = std::fopen(errfile.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            result.err.append(buffer, got);
        }
        std::fclose(f);
    }
    std::remove(errfile.c_str());
    return result;
}

std::vector<std::string> words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;) {
        list.push_back(word);
    }
    return list;
}

std::string versionline(const std::string &step) {
    return "flight step: " + step + " (this build and processor: " + steppathnames() + ")\n";
}

} // namespace

TEST(StepPath, UsableOnesAreAmongTheBuiltOnesAndUsingOneTakesIt) {
    const std::string before = steppathname();
    const std::vector<std::string> usable = words(steppathnames()),
                                   built = words(steppathnames(false));
    ASSERT_FALSE(usable.empty());
    for (const std::string &name : usable) {
        EXPECT_NE(std::find(built.begin(), built.end(), name), built.end()) << name;
        EXPECT_TRUE(usesteppath(name.c_str()));
        EXPECT_EQ(steppathname(), name);
    }
    for (const char *name : {"", "X87", "lanes ", "quad", "soft,fused"}) {
        EXPECT_FALSE(usesteppath(name)) << name;
        EXPECT_EQ(steppathname(), usable.back()) << name << " changed the step in use";
    }
    usesteppath(before.c_str());
}

TEST(StepPath, TheEnvironmentForcesOneAndTheVersionNamesIt) {
    const std::vector<std::string> usable = words(steppathnames());
    const commandresult plain = run("env -u FLYBY_STEP " FLYBY_HEADLESS " --version");
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.out.find(versionline(usable.front())), std::string::npos) << plain.out;
    EXPECT_EQ(plain.err, "");
    for (const std::string &name : usable) {
        const commandresult forced = run("FLYBY_STEP=" + name + " " FLYBY_HEADLESS " --version");
        EXPECT_EQ(forced.status, 0);
        EXPECT_NE(forced.out.find(versionline(name)), std::string::npos) << forced.out;
        EXPECT_EQ(forced.err, "") << name;
    }
}

TEST(StepPath, ANameThisBuildLacksSaysSoAndTheRunTakesTheFastest) {
    const std::string fastest = words(steppathnames()).front();
    const struct {
        const char *name, *shown; // as set, and as the message quotes it
    } cases[] = {{"x86", "x86"}, {"SOFT", "SOFT"}, {"lanes,x87", "lanes,x87"}};
    for (const auto &c : cases) {
        const commandresult r =
            run(std::string("FLYBY_STEP='") + c.name + "' " FLYBY_HEADLESS " --version");
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, std::string("flyby: FLYBY_STEP=") + c.shown +
                             " is not a step this build and processor have (" + steppathnames() +
                             "); the run takes " + fastest + "\n");
        EXPECT_NE(r.out.find(versionline(fastest)), std::string::npos) << r.out;
    }
    // Set but empty is as if unset.
    const commandresult empty = run("FLYBY_STEP= " FLYBY_HEADLESS " --version");
    EXPECT_EQ(empty.err, "");
    EXPECT_NE(empty.out.find(versionline(fastest)), std::string::npos) << empty.out;
}
