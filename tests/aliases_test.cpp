// Two of a run's files that are one file under two names: every output
// against every other and against every input, under every kind of alias
// the kernel follows, is refused before anything is written.
#include "files/fscalls.h"
#include "run/runfiles.h"
#include "scratchdir.h"
#include "slurp.h"
#include "stderrcapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Aliases : public scratchdirtest {
  protected:
    Aliases() : scratchdirtest("flyby-aliases-") {}
};

// What a directory holds, recursively: each entry with its link's target
// or its file's bytes.
std::map<std::string, std::string> holdings(const fs::path &top) {
    std::map<std::string, std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(top)) {
        const std::string name = entry.path().lexically_relative(top).string();
        if (entry.is_symlink()) {
            found[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            found[name] = "= " + slurp(entry.path());
        } else {
            found[name] = "dir";
        }
    }
    return found;
}

// A step of an alias's making, in the case's directory.
struct made {
    enum { none, directory, symlink, hardlink } what;
    const char *name, *target;
};

struct alias {
    const char *kind;
    made steps[3];
    const char *name;     // the second name of out ($PWD: the case's directory)
    const char *redirect; // for the program's command
    bool needsfile;       // only where out exists
};

const alias aliases[] = {
    {"the same name", {}, "out", "", false},
    {"./", {}, "./out", "", false},
    {"..", {{made::directory, "sub", ""}}, "sub/../out", "", false},
    {"an absolute name", {}, "$PWD/out", "", false},
    {"a link", {{made::symlink, "link", "out"}}, "link", "", false},
    {"a chain of links",
     {{made::symlink, "one", "out"}, {made::symlink, "two", "one"}},
     "two",
     "",
     false},
    {"a relative link in another directory",
     {{made::directory, "sub", ""}, {made::symlink, "sub/up", "../out"}},
     "sub/up",
     "",
     false},
    {"an absolute link", {{made::symlink, "link", "$PWD/out"}}, "link", "", false},
    {"a link to the directory", {{made::symlink, "here", "."}}, "here/out", "", false},
    {"a link through a linked directory",
     {{made::directory, "sub", ""},
      {made::symlink, "there", "sub"},
      {made::symlink, "sub/up", "../out"}},
     "there/up",
     "",
     false},
    {"a hard link", {{made::hardlink, "hard", "out"}}, "hard", "", true},
    {"/proc/self/fd/N", {}, "/proc/self/fd/3", "3<out", true},
    {"/dev/fd/N", {}, "/dev/fd/3", "3<out", true},
};

void make(const fs::path &place, const alias &al) {
    for (const made &m : al.steps) {
        std::string target = m.target ? m.target : "";
        if (target.rfind("$PWD", 0) == 0) {
            target = place.string() + target.substr(4);
        }
        switch (m.what) {
        case made::none:
            break;
        case made::directory:
            fs::create_directory(place / m.name);
            break;
        case made::symlink:
            fs::create_symlink(target, place / m.name);
            break;
        case made::hardlink:
            fs::create_hard_link(place / target, place / m.name);
            break;
        }
    }
}

struct runoption {
    const char *option;
    bool input;
};

const runoption options[] = {
    {"--replay", true},  {"--keys-file", true}, {"--trace", false},
    {"--record", false}, {"--png", false},      {"--gif", false},
};

} // namespace

class MeetingNames : public Aliases, public ::testing::WithParamInterface<runoption> {};

// One test for each first option, so that they run side by side.
TEST_P(MeetingNames, AreRefusedWithNothingWritten) {
    const fs::path place = dir / "case";
    const runoption &a = GetParam();
    int runs = 0;
    for (const bool held : {true, false}) {
        {
            for (const runoption &b : options) {
                // Two inputs are only read; an input is there to be read.
                if (std::string(a.option) == b.option || (a.input && b.input) ||
                    (!held && (a.input || b.input))) {
                    continue;
                }
                for (const alias &al : aliases) {
                    if (al.needsfile && !held) {
                        continue;
                    }
                    fs::remove_all(place);
                    fs::create_directory(place);
                    if (held) {
                        std::ofstream(place / "out") << "old";
                    }
                    make(place, al);
                    const auto before = holdings(place);
                    std::string arguments =
                        std::string(a.option) + " out " + b.option + " " + al.name;
                    if (std::string(a.option) != "--replay" &&
                        std::string(b.option) != "--replay") {
                        arguments += " --clock 1";
                    }
                    if (std::string(a.option) != "--keys-file" &&
                        std::string(b.option) != "--keys-file") {
                        arguments += " --keys steps:10";
                    }
                    const fs::path errfile = dir / "stderr.txt";
                    const std::string command = "cd '" + place.string() +
                                                "' && '" FLYBY_HEADLESS "' " + arguments + " 2> '" +
                                                errfile.string() + "' " + al.redirect;
                    const int raw = std::system(command.c_str());
                    const std::string what =
                        arguments + " (" + al.kind + (held ? ", out there)" : ", out not there)");
                    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << what;
                    EXPECT_NE(slurp(errfile).find("name the same file"), std::string::npos)
                        << what << ": " << slurp(errfile);
                    EXPECT_EQ(holdings(place), before) << what << ": something was written";
                    ++runs;
                }
            }
        }
    }
    EXPECT_GT(runs, 50);
}

INSTANTIATE_TEST_SUITE_P(EveryOption, MeetingNames, ::testing::ValuesIn(options),
                         [](const ::testing::TestParamInfo<runoption> &param) {
                             std::string name;
                             for (const char *c = param.param.option; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

// Two names that only look alike are two files, and both are written.
TEST_F(Aliases, NamesThatOnlyLookAlikeAreTwoFiles) {
    const struct {
        const char *setup, *first, *second;
    } cases[] = {
        {"mkdir sub", "out", "sub/out"},
        {"ln -s elsewhere link", "out", "link"},            // dangling, to another name
        {"mkdir sub && ln -s out sub/in", "out", "sub/in"}, // relative to sub: sub/out
    };
    for (const auto &c : cases) {
        const fs::path place = dir / "case";
        fs::remove_all(place);
        fs::create_directory(place);
        const std::string command = "cd '" + place.string() + "' && " + c.setup + " && '" +
                                    FLYBY_HEADLESS + "' --clock 1 --keys steps:10 --trace " +
                                    c.first + " --png " + c.second + " 2>/dev/null";
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << c.second;
        EXPECT_EQ(slurp(place / c.first).rfind("initgraph", 0), 0u) << c.second;
        EXPECT_EQ(slurp(place / c.second).substr(1, 3), "PNG") << c.second;
    }
}

namespace {

// Another process's link, made at the moment the trace's temporary is
// created: between the check of the names and the opening of the outputs.
std::string racedir;
bool raced = false;
int openracing(const char *path, int flags, mode_t mode) {
    const int fd = systemcalls.open(path, flags, mode);
    if (!raced && std::string(path).find(".out.trace.") != std::string::npos) {
        raced = symlink("out.trace", (racedir + "/rec").c_str()) == 0;
    }
    return fd;
}

} // namespace

TEST_F(Aliases, ALinkMadeAfterTheCheckIsCaughtOnceTheOutputsAreOpen) {
    runfiles files;
    files.program = "flyby-headless";
    files.trace = (dir / "out.trace").string();
    files.record = (dir / "rec").string();
    std::string error;
    ASSERT_TRUE(checkrunnames(files, error)) << "two names, two files so far";
    racedir = dir.string();
    raced = false;
    fscalls racing = systemcalls;
    racing.open = openracing;
    usecalls(&racing);
    stderrcapture err;
    const int status = openrunfiles(files);
    usecalls(nullptr);
    EXPECT_TRUE(raced);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.text(), "flyby-headless: --trace and --record name the same file\n");
    // The recording made through the link is taken back, the trace's
    // temporary removed: only the other process's link is left.
    EXPECT_EQ(holdings(dir), (std::map<std::string, std::string>{{"rec", "-> out.trace"}}));
}
