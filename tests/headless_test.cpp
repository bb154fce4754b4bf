// flyby-headless as a user runs it: options, exit status, trace and PNG.
#include "headlessrun.h"
#include "pngread.h"
#include "processlimits.h"
#include "scratchdir.h"
#include "script/options.h"
#include "slurp.h"
#include "vgacolours.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// flyby-headless where any user can run it: a copy in dir/programs, since
// the build tree may lie in a directory only its owner can enter. Where an
// emulator runs it, the build's wrapper script and the program it names are
// both in there, so a wrapper of the copy's own goes with it.
std::string runnablecopy(const fs::path &dir) {
    const fs::path programs = dir / "programs";
    fs::create_directory(programs);
    // Set explicitly, since the mode that create_directory gives depends on the umask, and another
    // user must be able to enter.
    fs::permissions(programs, fs::perms(0755));
    const fs::path program = programs / "flyby-headless";
    fs::copy_file(FLYBY_HEADLESS_PROGRAM, program);
    fs::permissions(program, fs::perms(0755));
    if (std::string(FLYBY_EMULATOR).empty()) {
        return program.string();
    }
    const fs::path wrapper = programs / "flyby-headless-emulated";
    // exec puts the emulator in the shell's place, so its exit status is what the caller sees, and
    // "$@" keeps each argument whole. The emulator's command is left unquoted, so it may carry
    // arguments of its own. The stream is a temporary, closed at the end of this statement and so
    // before the script is run.
    std::ofstream(wrapper) << "#!/bin/sh\nexec " FLYBY_EMULATOR " '" << program.string()
                           << "' \"$@\"\n";
    fs::permissions(wrapper, fs::perms(0755));
    return wrapper.string();
}

class Headless : public scratchdirtest {
  protected:
    Headless() : scratchdirtest("flyby-headless-") {}
};

} // namespace

TEST_F(Headless, TraceAndPictureAgree) {
    const commandresult run = runheadless(
        "--clock 86400 --keys 'steps:3000 key:54 steps:2000' --png out.png --trace out.trace -- 7",
        dir);
    ASSERT_EQ(run.status, 0) << run.err;

    std::ifstream tracefile(dir / "out.trace");
    std::vector<std::string> lines;
    for (std::string line; std::getline(tracefile, line);) {
        lines.push_back(line);
    }
    ASSERT_GT(lines.size(), 5000u);
    EXPECT_EQ(lines.front(), "initgraph 9 2");
    EXPECT_EQ(lines[lines.size() - 2], "closegraph");
    EXPECT_EQ(lines.back(), "restorecrtmode");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.rfind("circle ", 0) == 0; }) %
                  7,
              0);

    // After the last planet outline only pixels are drawn: replay those and
    // the picture must show exactly them.
    std::size_t lastcircle = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("circle ", 0) == 0) {
            lastcircle = i;
        }
    }
    std::map<std::pair<int, int>, int> replay;
    for (std::size_t i = lastcircle + 1; i < lines.size(); ++i) {
        int x, y, colour;
        if (std::sscanf(lines[i].c_str(), "putpixel %d %d %d", &x, &y, &colour) == 3 && x >= 0 &&
            x < 640 && y >= 0 && y < 480) {
            replay[{x, y}] = colour & 15;
        }
    }
    ASSERT_GT(replay.size(), 100u);

    const rgbimage image = decodepng(dir / "out.png");
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    EXPECT_EQ(image.colourtype, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(image.palettesize, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(image.palette[i], standardvga[i]) << "colour " << i << " is not the standard's";
    }
    for (const auto &[place, colour] : replay) {
        const png_byte *p = &image.pixels[(std::size_t(place.second) * 640 + place.first) * 3];
        ASSERT_EQ(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2], standardvga[colour])
            << place.first << "," << place.second;
    }
}

// With the clock and the keys fixed, whatever else differs between two processes, such as the real
// time, must not reach the outputs. They are compared as whole files, byte for byte.
TEST_F(Headless, SameSeedAndKeysGiveTheSameFlight) {
    const std::string keys = "--clock 5 --keys 'steps:2000 key:56 steps:500 key:32 steps:1000'";
    ASSERT_EQ(runheadless(keys + " --trace a.trace --png a.png", dir).status, 0);
    ASSERT_EQ(runheadless(keys + " --trace b.trace --png b.png", dir).status, 0);
    EXPECT_EQ(slurp(dir / "a.trace"), slurp(dir / "b.trace"));
    EXPECT_EQ(slurp(dir / "a.png"), slurp(dir / "b.png"));
}

TEST_F(Headless, UsageErrorsAndUnwritableFiles) {
    // message need only occur somewhere in stderr, so a case can name just the part that matters,
    // such as the offending token.
    struct {
        std::string arguments;
        int status;
        std::string message;
    } const cases[] = {
        {"--frobnicate", 2, "unknown option --frobnicate"},
        {"--clock", 2, "--clock needs a value"},
        {"--clock soon", 2, "--clock takes whole seconds"},
        {"--keys 'key:300'", 2, "key:300"},
        {"--keys 'steps:x'", 2, "steps:x"},
        {"--keys 'jump'", 2, "jump"},
        {"--keys x --keys-file y", 2, "exclude"},
        {"--png out.png --trace out.png", 2, "--png and --trace name the same file"},
        {"--png out.png --trace ./out.png", 2, "--png and --trace name the same file"},
        {"--trace a --gif ./a", 2, "--trace and --gif name the same file"},
        {"--gif a --record a", 2, "--gif and --record name the same file"},
        {"--record a --png ./a", 2, "--png and --record name the same file"},
        {"--keys-file missing.keys", 1, "missing.keys: No such file or directory"},
        {"--keys-file .", 1, ".: not a regular file"},
        {"--keys-file /dev/zero", 1, "/dev/zero: not a regular file"},
        {"--png nodir/out.png", 1, "nodir/out.png: No such file or directory"},
        {"--trace nodir/out.trace", 1, "nodir/out.trace: No such file or directory"},
        // Fails before the run: no trace line reaches stderr.
        {"--keys steps:2000 --trace /dev/stderr --png nodir/out.png", 1,
         "nodir/out.png: No such file or directory"},
        {"--keys steps:20000 --trace /dev/full", 1, "/dev/full: No space left on device"},
        {"--png /dev/full", 1, "/dev/full: No space left on device"},
        {"--gif nodir/out.gif", 1, "nodir/out.gif: No such file or directory"},
        {"--gif /dev/full", 1, "/dev/full: No space left on device"},
        // The recording too fails before the run.
        {"--keys steps:2000 --trace /dev/stderr --record .", 1, ".: Is a directory"},
        {"--keys steps:2000 --trace /dev/stderr --record nodir/r.replay", 1,
         "nodir/r.replay: No such file or directory"},
    };
    for (const auto &c : cases) {
        // Every case follows a --clock 1, so those that test --clock give the option a second
        // time.
        const commandresult run = runheadless("--clock 1 " + c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        // Exactly one line: an error must not bring a usage text with it, and in the cases that
        // trace to /dev/stderr a single trace line would make the count wrong.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(Headless, FailedWritesKeepTheOldFiles) {
    auto file = [&](const char *name) { return slurp(dir / name); };
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(dir)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    std::ofstream(dir / "old.png") << "old picture";
    std::ofstream(dir / "old.trace") << "old trace";
    std::ofstream(dir / "old.gif") << "old animation";
    std::ofstream(dir / "old.replay") << "old recording";
    fs::permissions(dir / "old.png", fs::perms(0640));
    const std::vector<std::string> before = {"old.gif", "old.png", "old.replay", "old.trace",
                                             "stderr.txt"};

    // Files may grow to 512 bytes at most: the writes fail part way, as on a
    // full disk, but without the signal that would end the program.
    const std::string small = "trap '' XFSZ; ulimit -f 1;";
    struct {
        std::string limit, arguments, message;
    } const cases[] = {
        {"", "--trace old.trace --png nodir/out.png", "nodir/out.png: No such file or directory"},
        {small, "--trace old.trace --png old.png", "old.trace: File too large"},
        {small, "--png old.png", "old.png: File too large"},
        {small, "--gif old.gif", "old.gif: File too large"},
        {"", "--gif old.gif --png nodir/out.png", "nodir/out.png: No such file or directory"},
        // A recording never replaces a file.
        {"", "--record old.replay --png old.png",
         "old.replay: already exists (a recording never replaces a file)"},
        // Refused before the run: the recording made for it is taken back.
        {"", "--record new.replay --png nodir/out.png", "nodir/out.png: No such file or directory"},
    };
    for (const auto &c : cases) {
        const commandresult run =
            runheadless("--clock 1 --keys steps:2000 " + c.arguments, dir, c.limit);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.err, "flyby-headless: " + c.message + "\n") << c.arguments;
        EXPECT_EQ(file("old.png").substr(0, 64), "old picture") << c.arguments;
        EXPECT_EQ(file("old.trace").substr(0, 64), "old trace") << c.arguments;
        EXPECT_EQ(file("old.gif").substr(0, 64), "old animation") << c.arguments;
        EXPECT_EQ(file("old.replay").substr(0, 64), "old recording") << c.arguments;
        EXPECT_EQ(names(), before) << c.arguments;
    }

    // The recording, written at its name as it goes, is small enough; the
    // picture is not: the picture keeps its old file, the recording is kept.
    commandresult run =
        runheadless("--clock 1 --keys steps:2000 --record new.replay --png old.png", dir, small);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "flyby-headless: old.png: File too large (the recording new.replay is kept)\n");
    EXPECT_EQ(file("old.png").substr(0, 64), "old picture");
    EXPECT_EQ(file("new.replay").rfind("flyby-replay 1\nclock 1\n", 0), 0u);
    fs::remove(dir / "new.replay");

    // A write that succeeds replaces them all, and the picture keeps its mode.
    run = runheadless("--clock 1 --keys steps:2000 --trace old.trace --png "
                      "old.png --gif old.gif --record new.replay",
                      dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(file("old.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(file("new.replay").rfind("flyby-replay 1\n", 0), 0u);
    EXPECT_EQ(decodepng(dir / "old.png").width, 640u);
    EXPECT_EQ(file("old.trace").rfind("initgraph 9 2\n", 0), 0u);
    EXPECT_EQ(fs::status(dir / "old.png").permissions(), fs::perms(0640));
    fs::remove(dir / "new.replay");
    EXPECT_EQ(names(), before);
}

TEST_F(Headless, FilesTheUserCannotWriteAreRefused) {
    // As an ordinary user: root may write anything.
    std::string user;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0) {
            GTEST_SKIP() << "running as root without setpriv";
        }
        user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    fs::permissions(dir, fs::perms::all);
    const std::string program = runnablecopy(dir);
    std::ofstream(dir / "kept.png") << "kept";
    fs::permissions(dir / "kept.png", fs::perms(0444));
    fs::create_directory(dir / "locked");
    std::ofstream(dir / "locked" / "open.png") << "open"; // writable, in a directory that is not
    fs::permissions(dir / "locked" / "open.png", fs::perms(0666));
    fs::permissions(dir / "locked", fs::perms(0555));
    const std::string besides = ": Permission denied (an output is written beside its name, then "
                                "put in place)\n";
    struct {
        std::string arguments, err;
    } const cases[] = {
        {"--png kept.png", "flyby-headless: kept.png: Permission denied\n"},
        {"--trace locked/out.trace",
         "flyby-headless: locked/out.trace: cannot write in its directory locked/" + besides},
        {"--png locked/open.png",
         "flyby-headless: locked/open.png: cannot write in its directory locked/" + besides},
        {"--record kept.png",
         "flyby-headless: kept.png: already exists (a recording never replaces a file)\n"},
        {"--record locked/r.replay",
         "flyby-headless: locked/r.replay: cannot write in its directory locked/: Permission "
         "denied (a recording is made there at its name)\n"},
    };
    for (const auto &c : cases) {
        const commandresult run = runheadless("--clock 1 " + c.arguments, dir, user, program);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
    }
    std::ifstream kept(dir / "kept.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_EQ(slurp(dir / "locked" / "open.png"), "open");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), fs::directory_iterator()), 1);
}

TEST_F(Headless, EveryOutputKeepsModesLinksAndDevices) {
    // A link is written through and stays a link, to a device too (so that
    // as root no output can put a file in place of /dev/null); a replaced
    // file keeps its permissions.
    for (const char *option : {"--png", "--trace", "--gif", "--record"}) {
        std::ofstream(dir / "private") << "old";
        fs::permissions(dir / "private", fs::perms(0600));
        std::ofstream(dir / "target") << "old";
        fs::create_symlink("target", dir / "link");
        fs::create_symlink("/dev/null", dir / "null");
        // A recording never replaces a file, through a link or not.
        const bool replaces = std::string(option) != "--record";
        for (const char *name : {"private", "link", "null"}) {
            const commandresult run =
                runheadless(std::string("--clock 1 --keys steps:100 ") + option + " " + name, dir);
            const bool device = std::string(name) == "null";
            EXPECT_EQ(run.status, replaces || device ? 0 : 1)
                << option << " " << name << ": " << run.err;
        }
        EXPECT_EQ(fs::status(dir / "private").permissions(), fs::perms(0600)) << option;
        EXPECT_EQ(slurp(dir / "private") != "old", replaces) << option;
        EXPECT_TRUE(fs::is_symlink(dir / "link")) << option;
        EXPECT_EQ(slurp(dir / "target") != "old", replaces) << option;
        EXPECT_TRUE(fs::is_symlink(dir / "null")) << option;
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        for (const char *name : {"private", "target", "link", "null"}) {
            fs::remove(dir / name);
        }
    }
}

TEST_F(Headless, AFifoIsNeverWaitedOnAndADescriptorIsNeverCut) {
    // No process reads the FIFO: every output refuses it at once.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const char *option : {"--png", "--trace", "--gif", "--record"}) {
        const commandresult run =
            runheadless(std::string("--clock 1 --keys steps:10 ") + option + " fifo", dir);
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.err,
                  "flyby-headless: fifo: a FIFO that no process reads (an output never waits "
                  "for one)\n")
            << option;
    }
    // What the shell opened for appending is appended to, not cut short.
    std::ofstream(dir / "log") << "kept\n";
    const commandresult run =
        runheadless("--clock 1 --keys steps:10 --trace /dev/stdout -- -1 >> log", dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slurp(dir / "log").rfind("kept\ninitgraph 9 2\n", 0), 0u) << slurp(dir / "log");
}

TEST_F(Headless, AKeyFilesBadBytesAreQuotedInItsMessage) {
    // A NUL, bytes that are not UTF-8 and a terminal's escape sequence: the
    // message stays one line of plain ASCII that shows them.
    const struct {
        std::string bytes, shown;
    } cases[] = {
        {std::string("key:5\0x", 7), "key:5\\x00x"},
        {"text:caf\xe9 key:9x", "key:9x"}, // a text token takes any bytes
        {"key:\xff\xfe", "key:\\xff\\xfe"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const auto &c : cases) {
        std::ofstream(dir / "keys", std::ios::binary) << c.bytes;
        const commandresult run = runheadless("--clock 1 --keys-file keys", dir);
        EXPECT_EQ(run.status, 2) << c.shown;
        EXPECT_EQ(run.err, "flyby-headless: bad key script token '" + c.shown +
                               "' (use steps:N, key:C, text:STRING or pack:DATA)\n")
            << c.shown;
    }
}

// One text token of 20 million characters, typed into the load prompt: it
// plays through the key buffer in one pass (a player that copied the token
// each time the buffer drains took minutes on it, past the suite's limit).
TEST_F(Headless, ALongTextTokenPlaysInOnePass) {
    std::ofstream(dir / "keys") << "steps:5 key:108 text:" << std::string(20000000, 'a')
                                << " steps:5 key:113";
    const commandresult run = runheadless("--clock 1 --keys-file keys --trace t -- -1", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "flyby: cannot load: name longer than 159 characters\n");
    // The prompt echoes the first 159, one a line; the run then flies on.
    const std::string trace = slurp(dir / "t");
    std::size_t echoed = 0;
    for (std::size_t at = trace.find("\ntext a\n"); at != std::string::npos;
         at = trace.find("\ntext a\n", at + 1)) {
        ++echoed;
    }
    EXPECT_EQ(echoed, 159u);
    EXPECT_NE(trace.find("closegraph\n"), std::string::npos);
}

TEST_F(Headless, KeysFileIsARegularFileOfAtMost64MiB) {
    // Opening a pipe for reading normally waits for a writer, and none ever comes: a program that
    // did so before looking at the file's type would hang here.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    { std::ofstream created(dir / "big"); }
    fs::resize_file(dir / "big", (64 << 20) + 1); // sparse: costs no disk
    std::string script = "key:54";
    // Exactly 67108864 bytes, the largest size allowed; the big file is one byte more. The padding
    // is blanks, which only separate words, so the script still holds a single key.
    script.resize(64 << 20, ' ');
    std::ofstream(dir / "limit", std::ios::binary) << script;
    struct {
        std::string file;
        int status;
        std::string err;
    } const cases[] = {
        {"pipe", 1, "flyby-headless: pipe: not a regular file\n"},
        {"big", 1, "flyby-headless: big: larger than 64 MiB\n"},
        {"limit", 0, ""},
    };
    for (const auto &c : cases) {
        const commandresult run = runheadless("--clock 1 --keys-file " + c.file, dir);
        EXPECT_EQ(run.status, c.status) << c.file;
        EXPECT_EQ(run.err, c.err) << c.file;
    }
}

namespace {} // namespace

TEST_F(Headless, TerminateHangupAndInterruptEndTheRunAsTheScriptsEnd) {
    // Saves one after another, each synced to disk, so that the signal is
    // likely to come during one; then a flight far longer than the test.
    std::string keys;
    // 300 rounds of 100 steps and a save make 30000 steps before the last, long stretch.
    for (int i = 0; i < 300; ++i) {
        keys += "steps:100 key:83 ";
    }
    keys += "steps:1000000000000";
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // Saves of the previous signal's run must go first, or the wait below would find an old
        // orbisavA and send the signal before this run is ready.
        for (const auto &entry : fs::directory_iterator(dir)) {
            if (entry.path().filename().string().rfind("orbisav", 0) == 0) {
                fs::remove(entry.path());
            }
        }
        const pid_t pid = startheadless({"--clock", "7", "--keys", keys, "--png", "end.png"}, dir);
        ASSERT_GT(pid, 0);
        // The first save shows the run under way, its handlers set: a fixed
        // wait was too short under an emulator on a loaded machine.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(dir / "orbisavA") && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, signal);
        // 0 means that the program ended the run itself; a death by the signal would give -1, and
        // a run that went on regardless -2.
        EXPECT_EQ(waitheadless(pid, 10), 0) << strsignal(signal);
        // The picture is written at the end of the run, so one that decodes shows that the normal
        // ending was gone through.
        EXPECT_EQ(decodepng(dir / "end.png").width, 640u) << strsignal(signal);
        for (const auto &entry : fs::directory_iterator(dir)) {
            // A save that was under way must have been finished or cleared up, not left as a
            // temporary file.
            EXPECT_NE(entry.path().extension(), ".tmp")
                << strsignal(signal) << ": " << entry.path();
        }
        fs::remove(dir / "end.png");
    }
}

TEST_F(Headless, ASignalEndsAReplayDuringALongStretchBetweenKeys) {
    // One key record after a stretch longer than the test, and one no run
    // ever reaches: the player hands it out a slice at a time, so the signal
    // is seen at the next poll.
    for (const char *steps : {"300000000", "4611686018427387904"}) {
        std::ofstream(dir / "long.replay")
            << "flyby-replay 1\nclock 1000\narg 5\nkey " << steps << " 27 0\n";
        const pid_t pid = startheadless(
            {"--replay", "long.replay", "--record", "r.replay", "--png", "o.png"}, dir);
        ASSERT_GT(pid, 0);
        // The recording's header shows the run under way, its handlers set
        // (the file itself is made before they are).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto started = [&] {
            std::error_code error;
            return fs::file_size(dir / "r.replay", error) > 0 && !error;
        };
        while (!started() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, SIGTERM);
        EXPECT_EQ(waitheadless(pid, 10), 0) << steps << ": " << slurp(dir / "stderr.txt");
        EXPECT_EQ(decodepng(dir / "o.png").width, 640u) << steps;
        fs::remove(dir / "o.png");
        fs::remove(dir / "r.replay");
    }
}

TEST(HeadlessOptions, ProgramArgumentsPassThrough) {
    // The first string stands for the program's name and is never passed on. A "--" is dropped and
    // makes all after it plain arguments, even "--png"; "-2" is a number and not an option; and
    // "--clock 9" is taken out from between 3 and 4, which keep their order.
    struct {
        std::vector<const char *> argv;
        std::vector<std::string> args;
    } const cases[] = {
        {{"h"}, {}},
        {{"h", "--", "12"}, {"12"}},
        {{"h", "--", "--png", "x"}, {"--png", "x"}},
        {{"h", "-2"}, {"-2"}},
        {{"h", "3", "--clock", "9", "4"}, {"3", "4"}},
    };
    for (const auto &c : cases) {
        headlessoptions options;
        std::string error;
        ASSERT_TRUE(parseheadless(static_cast<int>(c.argv.size()), c.argv.data(), options, error))
            << error;
        EXPECT_EQ(options.args, c.args);
    }
}

TEST_F(Headless, EveryOutputTakesTheLongestNameAndSweepsTheTemporariesOfDeadRuns) {
    const pid_t dead = deadprocess();
    ASSERT_GT(dead, 0);
    const std::string d = std::to_string(dead), me = std::to_string(getpid());
    const std::vector<std::string> outputs = {"a.png", "a.trace", "a.gif", "a.replay"};
    std::vector<std::string> kept = {"stderr.txt"};
    for (const std::string &out : outputs) {
        for (const std::string &stale :
             {"." + out + "." + d + ".0.tmp", "." + out + "." + d + ".3.tmp"}) {
            std::ofstream(dir / stale) << "stale";
            // A recording makes no temporary, so it sweeps none: what a
            // killed recorder of an older flyby left is a recording too.
            if (out == "a.replay") {
                kept.push_back(stale);
            }
        }
        // Another run's that runs, another name's, and names of other forms.
        for (const std::string &other :
             {"." + out + "." + me + ".0.tmp", ".b" + out + "." + d + ".0.tmp",
              "." + out + "." + d + ".tmp", out + "." + d + ".0.tmp",
              "." + out + ".0" + d + ".0.tmp"}) {
            std::ofstream(dir / other) << "kept";
            kept.push_back(other);
        }
        kept.push_back(out);
    }
    std::sort(kept.begin(), kept.end());
    const commandresult run = runheadless(
        "--keys 'steps:100' --png a.png --trace a.trace --gif a.gif --record a.replay -- 3", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(dir)) {
        left.push_back(e.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, kept);

    // 255 bytes, the most a name may have: each temporary name is cut to fit.
    for (const std::string &out : outputs) {
        const std::string name = std::string(255 - out.size(), 'n') + out;
        const std::string option = out == "a.replay" ? "--record" : "--" + out.substr(2);
        const commandresult longrun =
            runheadless("--keys 'steps:100' " + option + " " + name + " -- 3", dir);
        EXPECT_EQ(longrun.status, 0) << option << ": " << longrun.err;
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << option;
    }
}
