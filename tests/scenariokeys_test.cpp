// Saving and loading scenarios through their keys, in a scratch directory
// that is the current one for the test.
#include "processlimits.h"
#include "runscript.h"
#include "scenario/scenario.h"
#include "screen/driver.h"
#include "screen/screen.h"

#include "stderrcapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<unsigned char>;

void writefile(const fs::path &path, const bytes &contents) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
}

bytes readfile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entries(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool samestate(const simstate &a, const simstate &b) {
    return std::memcmp(&a.planets, &b.planets, sizeof a.planets) == 0 && a.startx == b.startx &&
           a.starty == b.starty && a.x == b.x && a.y == b.y && a.vx == b.vx && a.vy == b.vy &&
           a.randstate == b.randstate;
}

class Scenario : public ::testing::Test {
  protected:
    fs::path home, dir;
    void SetUp() override {
        home = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "flyby-scenario-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(dir);
    }
    // A run with stderr captured.
    static scriptedrun run(const std::string &keys, std::vector<const char *> args,
                           std::string &err, std::time_t clock = 1000) {
        stderrcapture capture;
        scriptedrun r = runscript(keys, std::move(args), clock);
        err = capture.text();
        return r;
    }
};

} // namespace

TEST_F(Scenario, TwoSavesInARowAreIdentical) {
    std::string err;
    const scriptedrun r = run("steps:50 key:83 key:115", {"5"}, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"orbisavA", "orbisavB"}));
    // Clock 1000: the launch point (5, 353) and five planets.
    bytes expected;
    for (int word : {5, 353, 5, 147, 239, 4081, 628, 185, 7599, 548, 380, 4674, 524, 368, 2894, 566,
                     274, 4373}) {
        expected.push_back(static_cast<unsigned char>(word & 0xff));
        expected.push_back(static_cast<unsigned char>(word >> 8));
    }
    EXPECT_EQ(readfile("orbisavA"), expected);
    EXPECT_EQ(readfile("orbisavB"), expected);
    EXPECT_STREQ(r.state.savetemp, "C");
}

TEST_F(Scenario, NamesGoOnAfterZAndAreNeverReused) {
    std::string keys;
    for (int i = 0; i < 28; ++i) {
        keys += "key:83 ";
    }
    std::string err;
    const scriptedrun r = run(keys, {"-1"}, err);
    std::vector<std::string> expected;
    for (char c = 'A'; c <= 'Z'; ++c) {
        expected.push_back(std::string("orbisav") + c);
    }
    expected.push_back("orbisavAA");
    expected.push_back("orbisavAB");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir), expected) << "and no temporary file is left";
    EXPECT_STREQ(r.state.savetemp, "AC");
    EXPECT_EQ(readfile("orbisavAB").size(), 6u) << "a negative count: no records";
}

TEST_F(Scenario, WhenEveryNameIsUsedASaveIsRefused) {
    simstate s{};
    std::strcpy(s.savetemp, "");
    stderrcapture capture;
    savescenario(s);
    const std::string err = capture.text();
    EXPECT_NE(err.find("cannot save"), std::string::npos) << err;
    EXPECT_TRUE(entries(dir).empty());
}

TEST_F(Scenario, ANameHeldByAnythingIsSkippedAndLeftAsItWas) {
    writefile("orbisavA", {'o', 'l', 'd'});
    writefile("target", {'k', 'e', 'e', 'p'});
    fs::create_symlink("target", "orbisavB");
    fs::create_directory("orbisavC");
    fs::create_symlink("nowhere", "orbisavE");
    ASSERT_EQ(mkfifo("orbisavF", 0600), 0);
    std::string err;
    const scriptedrun first = run("key:83", {"5"}, err);
    EXPECT_EQ(err, "") << "a name in use is skipped without a word";
    EXPECT_STREQ(first.state.savetemp, "E");
    EXPECT_EQ(entries(dir),
              (std::vector<std::string>{"orbisavA", "orbisavB", "orbisavC", "orbisavD", "orbisavE",
                                        "orbisavF", "target"}));
    EXPECT_EQ(fs::file_size("orbisavD"), 36u);
    EXPECT_EQ(readfile("orbisavA"), (bytes{'o', 'l', 'd'}));
    EXPECT_EQ(fs::read_symlink("orbisavB"), "target");
    EXPECT_EQ(readfile("target"), (bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_empty("orbisavC"));
    EXPECT_STREQ(first.state.fname, "orbisavD") << "the name the status line gives";

    // A later run skips the dangling link and the FIFO too.
    const scriptedrun second = run("key:83 key:83", {"5"}, err);
    EXPECT_EQ(err, "");
    EXPECT_STREQ(second.state.savetemp, "I") << "G and H written";
    EXPECT_EQ(fs::read_symlink("orbisavE"), "nowhere");
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_TRUE(fs::is_fifo("orbisavF"));
    EXPECT_EQ(fs::file_size("orbisavG"), 36u);
    EXPECT_EQ(readfile("orbisavD"), readfile("orbisavG"));
    EXPECT_EQ(readfile("orbisavD"), readfile("orbisavH"));
}

TEST_F(Scenario, ASaveIntoADeletedDirectoryFailsAndTheFlightGoesOn) {
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove("../gone");
    std::string err;
    const scriptedrun r = run("steps:5 key:83 steps:5 key:83 steps:5", {"2"}, err);
    fs::current_path(dir);
    const std::string line = "flyby: cannot save \"orbisavA\": No such file or directory\n";
    EXPECT_EQ(err, line + line) << "the second save tries the same name";
    EXPECT_STREQ(r.state.savetemp, "A");
    const std::vector<std::string> lines = tracelines(r.trace);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.starts_with("putpixel"); }),
              15 + 4 * 2)
        << "15 steps, and the 2 planets drawn at start-up, at the launch and after each save";
    EXPECT_EQ(r.status, 0);
}

TEST_F(Scenario, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
    // A file-size limit makes the write itself fail, as a full disk does.
    // orbisavA is not written: saves go past it.
    writefile("orbisavA", {'o', 'l', 'd'});
    filesizelimit limit(10);
    ASSERT_TRUE(limit.set);
    std::string err;
    const scriptedrun r = run("key:83", {"5"}, err);
    limit.lift();

    EXPECT_EQ(err, "flyby: cannot save \"orbisavB\": File too large\n");
    EXPECT_STREQ(r.state.savetemp, "B");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"orbisavA"});
    EXPECT_EQ(readfile("orbisavA"), (bytes{'o', 'l', 'd'}));
}

TEST_F(Scenario, LoadingShortFiles) {
    bytes twentyfive = {1, 0, 2, 0, 25, 0};
    for (int i = 0; i < 25 * 3; ++i) {
        twentyfive.push_back(static_cast<unsigned char>(i));
        twentyfive.push_back(1);
    }
    struct planet {
        int x, y, gm;
    };
    struct {
        const char *what;
        bytes contents;
        int startx, starty, count;
        std::vector<planet> planets;
        const char *pixel; // the trail of 3 steps from rest, when it stays put
    } const cases[] = {
        {"two words only", {100, 0, 200, 0}, 100, 200, -1, {}, "putpixel 100 200 142"},
        {"empty", {}, -1, -1, -1, {}, "putpixel -1 -1 142"},
        {"zero count", {0x10, 0x27, 0xf0, 0xd8, 0, 0}, 10000, -10000, 0, {}, nullptr},
        {"count beyond the words",
         {10, 0, 20, 0, 3, 0, 0x2c, 1, 50, 0, 0x10, 0x27, 7},
         10,
         20,
         3,
         {{300, 50, 10000}, {-1, -1, -1}, {-1, -1, -1}},
         nullptr},
        {"count of 25", twentyfive, 1, 2, 20, {}, nullptr},
    };
    for (const auto &c : cases) {
        writefile("scenario", c.contents);
        std::string err;
        const scriptedrun r = run("steps:7 key:54 key:76 text:scenario steps:3", {"5"}, err);
        EXPECT_EQ(err, "") << c.what;
        const simstate &s = r.state;
        EXPECT_EQ(s.startx, c.startx) << c.what;
        EXPECT_EQ(s.starty, c.starty) << c.what;
        EXPECT_EQ(s.planets.planetcount, c.count) << c.what;
        for (std::size_t i = 0; i < c.planets.size(); ++i) {
            EXPECT_EQ(s.planets.planetx[i], c.planets[i].x) << c.what << " " << i;
            EXPECT_EQ(s.planets.planety[i], c.planets[i].y) << c.what << " " << i;
            EXPECT_EQ(s.planets.planetgm[i], c.planets[i].gm) << c.what << " " << i;
        }
        if (c.count == 20) {
            EXPECT_EQ(s.planets.planetx[19], 19 * 3 + 256);
            EXPECT_EQ(s.planets.planetgm[19], 19 * 3 + 2 + 256);
        }
        EXPECT_EQ(s.dt, 0.25) << c.what;
        if (c.pixel) {
            EXPECT_EQ(s.x, c.startx) << c.what << ": at rest, the kick before is gone";
            const std::vector<std::string> lines = tracelines(r.trace);
            ASSERT_GE(lines.size(), 5u);
            for (std::size_t i = lines.size() - 5; i < lines.size() - 2; ++i) {
                EXPECT_EQ(lines[i], c.pixel) << c.what;
            }
        }
    }
}

TEST_F(Scenario, ALoadDrawsOneRandomValueForTheOutlineColour) {
    writefile("scenario", {1, 0, 2, 0, 0, 0});
    std::string err;
    // Clock 555: two planets and a launch leave the random state at
    // 574360022; the next draw gives colour 6 and state 2896772431.
    const scriptedrun r = run("key:76 text:scenario", {"2"}, err, 555);
    EXPECT_EQ(r.state.randstate, 2896772431u);
    const std::vector<std::string> lines = tracelines(r.trace);
    const auto prompt = std::find(lines.begin(), lines.end(), "text Load what file?");
    ASSERT_GE(std::distance(prompt, lines.end()), 1 + 8 + 1);
    EXPECT_EQ(prompt[1 + 8], "setcolor 6") << "right after the name";
}

TEST_F(Scenario, ALoadThatCannotReadChangesNothing) {
    fs::create_directory("adirectory");
    writefile("locked", {1, 0, 2, 0, 0, 0});
    fs::permissions("locked", fs::perms::none);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    fs::create_symlink("pipe", "linktopipe");
    struct {
        const char *name, *reason;
    } const cases[] = {
        {"missing", "No such file or directory"},
        {"adirectory", "Is a directory"},
        {"locked", "Permission denied"},
        {"pipe", "not a regular file"}, // a FIFO with no writer: opening it would wait for one
        {"linktopipe", "not a regular file"},
        {"socket", "not a regular file"},
        {"/dev/null", "not a regular file"}, // a device reads as an empty file
    };
    const std::string after = " steps:40";
    const scriptedrun reference = runscript("steps:40 key:54 key:13" + after, {"4"}, 99);
    // A load that waits for ever is a failure too.
    const auto oldalarm = std::signal(SIGALRM, SIG_DFL);
    alarm(20);
    for (const auto &c : cases) {
        if (std::string(c.name) == "locked" && geteuid() == 0) {
            continue; // the superuser reads it anyway
        }
        std::string err;
        const scriptedrun r =
            run("steps:40 key:54 key:76 text:" + std::string(c.name) + after, {"4"}, err, 99);
        EXPECT_EQ(err, "flyby: cannot load \"" + std::string(c.name) + "\": " + c.reason + "\n");
        EXPECT_TRUE(samestate(r.state, reference.state))
            << c.name << ": the same flight as if Enter had come, and no random value drawn";
    }
    alarm(0);
    std::signal(SIGALRM, oldalarm);
    close(listener);
    // Enter alone: the load of "" fails as ever, and the message says why.
    std::string err;
    const scriptedrun empty = run("steps:40 key:54 key:76 text:" + after, {"4"}, err, 99);
    EXPECT_EQ(err, "flyby: cannot load: no name was typed\n");
    EXPECT_TRUE(samestate(empty.state, reference.state));
}

TEST_F(Scenario, TypedNamesTakeAtMost159CharactersAndBackspaceErases) {
    writefile(std::string(159, 'n'), {11, 0, 22, 0, 0, 0});
    std::string err;
    const scriptedrun exact = run("key:76 text:" + std::string(159, 'n'), {"5"}, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(exact.state.startx, 11) << "a name of 159 characters loads";

    const std::string after = " steps:30";
    const scriptedrun reference = runscript("steps:10 key:13" + after, {"5"});
    const scriptedrun longname =
        run("steps:10 key:76 text:" + std::string(160, 'n') + after, {"5"}, err);
    EXPECT_EQ(err, "flyby: cannot load: name longer than 159 characters\n")
        << "its first 159 characters name another file";
    EXPECT_TRUE(samestate(longname.state, reference.state)) << "nothing changes";
    const std::vector<std::string> lines = tracelines(longname.trace);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "text n"), 159) << "the rest is not echoed";

    // Backspace erases the characters that were not taken first.
    std::string keys = "key:76";
    for (int i = 0; i < 165; ++i) {
        keys += " key:110";
    }
    for (int i = 0; i < 6; ++i) {
        keys += " key:8";
    }
    const scriptedrun erasedlong = run(keys + " key:13", {"5"}, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(erasedlong.state.startx, 11);

    writefile("ab", {33, 0, 44, 0, 0, 0});
    const scriptedrun erased = run("key:108 key:120 key:8 text:ab", {"5"}, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(erased.state.startx, 33);
    const std::vector<std::string> echo = tracelines(erased.trace);
    const auto clear = std::find(echo.begin(), echo.end(), "cleardevice");
    ASSERT_GE(std::distance(clear, echo.end()), 6);
    EXPECT_EQ(std::vector<std::string>(clear, clear + 6),
              (std::vector<std::string>{"cleardevice", "text Load what file?", "text x",
                                        "text \\x08", "text a", "text b"}));
}

namespace {

// A keyboard on which "L" and the start of a name are typed, and then the
// window is closed.
int typed;
void nothing() {}
void pollquit() {
    if (typed == 0) {
        pushkey('L');
        typed = 1;
    }
}
void waitquit(bool inlinput) {
    if (inlinput && typed == 1) {
        pushkey('o');
        pushkey('r');
        typed = 2;
    } else {
        closerun();
    }
}
constexpr screendriver closing = {nothing, pollquit, waitquit, nothing};

} // namespace

TEST_F(Scenario, ClosingTheWindowDuringTheNameOpensNothing) {
    writefile("or", {11, 0, 22, 0, 0, 0});
    typed = 0;
    static simstate s;
    const char *argv[] = {"flyby", "3"};
    stderrcapture capture;
    installscenariokeys();
    EXPECT_EQ(runflyby(s, 2, argv, &closing, 1000), 0);
    EXPECT_EQ(capture.text(), "");
    EXPECT_STREQ(s.fname, "or");
    EXPECT_NE(s.startx, 11);
    EXPECT_EQ(s.planets.planetcount, 3);
}

TEST_F(Scenario, RoundTripThroughFlybyHeadless) {
    // Save a flight at its 3000th step, load it in another run that started
    // from another field, and the same 3000 steps follow.
    auto headless = [&](const std::string &arguments) {
        const std::string command = "'" FLYBY_HEADLESS "' " + arguments;
        return std::system(command.c_str());
    };
    constexpr int steps = 3000;
    ASSERT_EQ(headless("--clock 86400 --keys 'steps:3000 key:83' --trace a.trace -- 5"), 0);
    ASSERT_EQ(
        headless("--clock 4242 --keys 'key:76 text:orbisavA steps:3000' --trace b.trace -- 3"), 0);
    EXPECT_EQ(fs::file_size("orbisavA"), 36u);

    auto lines = [](const char *name) {
        const bytes text = readfile(name);
        return tracelines(std::string(text.begin(), text.end()));
    };
    const std::vector<std::string> a = lines("a.trace"), b = lines("b.trace");
    // initgraph, 5 planets of 3 lines, the launch colour, the planets again.
    const std::size_t flighta = 1 + 15 + 1 + 15;
    const auto lasttext = std::find_if(b.rbegin(), b.rend(),
                                       [](const std::string &l) { return l.starts_with("text "); });
    ASSERT_NE(lasttext, b.rend());
    ASSERT_EQ(*lasttext, "text A");
    const std::size_t colourline = static_cast<std::size_t>(b.rend() - lasttext); // after it
    ASSERT_TRUE(b[colourline].starts_with("setcolor "));
    const std::size_t flightb = colourline + 1 + 15;
    ASSERT_GE(a.size(), flighta + steps);
    ASSERT_GE(b.size(), flightb + steps);
    EXPECT_EQ(std::vector<std::string>(a.begin() + flighta - 15, a.begin() + flighta),
              std::vector<std::string>(b.begin() + flightb - 15, b.begin() + flightb))
        << "the same planets";

    int randomcolours = 0;
    for (int i = 0; i < steps; ++i) {
        int ax, ay, ac, bx, by, bc;
        ASSERT_EQ(std::sscanf(a[flighta + i].c_str(), "putpixel %d %d %d", &ax, &ay, &ac), 3)
            << "no escape before the save: " << a[flighta + i];
        ASSERT_EQ(std::sscanf(b[flightb + i].c_str(), "putpixel %d %d %d", &bx, &by, &bc), 3)
            << b[flightb + i];
        ASSERT_EQ(std::make_pair(ax, ay), std::make_pair(bx, by)) << "step " << i;
        if (ac != bc) {
            // Only a far-off step draws its colour at random, from 1 to 15.
            EXPECT_TRUE(ac <= 15 && bc <= 15) << "step " << i << ": " << ac << " " << bc;
            ++randomcolours;
        }
    }
    EXPECT_LT(randomcolours, steps);
}

namespace {

fs::perms permissions(const char *name) {
    return fs::status(name).permissions() & fs::perms::mask;
}

// Runs body as an ordinary user ("nobody") when the test runs as the
// superuser, whom no permission stops; as the test's own user otherwise.
// Only the effective ids change, and back: in this process, since a forked
// child hangs under qemu-user, which runs the cross-built suite. body's
// stderr is returned; what it returned is in status.
template <class body> std::string asordinaryuser(body &&run, int &status) {
    const bool superuser = geteuid() == 0;
    if (superuser && (setegid(65534) != 0 || seteuid(65534) != 0)) {
        ADD_FAILURE() << "cannot become nobody";
        return {};
    }
    stderrcapture capture;
    status = run();
    std::string err = capture.text();
    if (superuser && (seteuid(0) != 0 || setegid(0) != 0)) {
        ADD_FAILURE() << "cannot become the superuser again";
    }
    return err;
}

} // namespace

TEST_F(Scenario, ASaveIsANewFileAsTheUmaskHasIt) {
    const mode_t oldmask = umask(027);
    std::string err;
    run("key:83", {"5"}, err);
    umask(oldmask);
    EXPECT_EQ(err, "");
    EXPECT_EQ(permissions("orbisavA"),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Scenario, ASaveInADirectoryItCannotWriteFailsAndKeepsItsName) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    int status = 0;
    const std::string err = asordinaryuser(
        [] {
            static simstate s;
            std::strcpy(s.savetemp, "A");
            savescenario(s);
            return std::strcmp(s.savetemp, "A") == 0 ? 0 : 1;
        },
        status);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(status, 0) << "the suffix stays: the directory may be made writable";
    EXPECT_EQ(err, "flyby: cannot save \"orbisavA\": Permission denied\n");
    EXPECT_TRUE(entries(dir).empty());
}

TEST_F(Scenario, ASaveRemovesTheTemporaryFilesOfDeadRuns) {
    const pid_t dead = deadprocess();
    ASSERT_GT(dead, 0);
    const std::string d = std::to_string(dead), me = std::to_string(getpid());
    const std::vector<std::string> stale = {".orbisavA." + d + ".0.tmp",
                                            ".orbisavQZ." + d + ".17.tmp"};
    const std::vector<std::string> kept = {
        ".orbisavB." + me + ".0.tmp", // a run that is running
        ".orbisavC.1.0.tmp",          // init's
        ".orbisav." + d + ".0.tmp",   // no suffix
        ".orbisavc." + d + ".0.tmp",  // not a suffix saves use
        ".orbisavD." + d + ".0.tmp~", ".orbisavD." + d + ".tmp",   "orbisavE." + d + ".0.tmp",
        ".orbisavF.0" + d + ".0.tmp", ".orbisavG." + d + ".x.tmp",
    };
    for (const std::string &name : stale) {
        writefile(name, {1});
    }
    for (const std::string &name : kept) {
        writefile(name, {1});
    }
    fs::create_directory(".orbisavH." + d + ".0.tmp"); // not a file
    std::string err;
    run("key:83", {"5"}, err);
    EXPECT_EQ(err, "");
    std::vector<std::string> expected = kept;
    expected.push_back(".orbisavH." + d + ".0.tmp");
    expected.push_back("orbisavA");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir), expected);
}

TEST_F(Scenario, TypedNamesAreCodePage437AndOpenInUTF8) {
    writefile("caf\xc3\xa9", {11, 0, 22, 0, 0, 0});
    writefile("caf\x82", {33, 0, 44, 0, 0, 0});
    std::string err;
    // é is 130 (0x82) in code page 437, as the window's keyboard gives it.
    for (const char *keys :
         {"key:76 key:99 key:97 key:102 key:130 key:13", "key:76 text:caf\x82"}) {
        const scriptedrun r = run(keys, {"5"}, err);
        EXPECT_EQ(err, "") << keys;
        EXPECT_EQ(r.state.startx, 11) << keys;
        EXPECT_STREQ(r.state.fname, "caf\x82") << keys << ": kept as typed";
        const std::vector<std::string> lines = tracelines(r.trace);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "text \\x82"), lines.end())
            << keys << ": the console font's é is echoed";
    }
    const scriptedrun missing = run("key:76 text:na\x8bve", {"5"}, err);
    EXPECT_EQ(err, "flyby: cannot load \"na\xc3\xafve\": No such file or directory\n")
        << "reported in UTF-8, never as the code page 437 byte";
}
