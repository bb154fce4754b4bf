// Replay files: the format read back as written, recorded runs that replay
// to the same trace and picture without the recorder's files, refused
// files, and the flight as an animated GIF.
#include "pngread.h"
#include "replay/replayfile.h"
#include "scenario/scenariofile.h"
#include "scratchdir.h"
#include "slurp.h"
#include "vgacolours.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// A file record holds what a load can read, and no more.
static_assert(replaymaxfile == scenariomaxbytes);

namespace {

// The stream is a temporary, so it is flushed and closed by the end of the statement, before a
// command that reads the file can start. Binary mode keeps NUL, CR and LF as given. A failed open
// or write is not reported here.
void spit(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The records without their times, which no two runs share.
std::string untimed(const std::string &replay) {
    std::istringstream in(replay);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // These two kinds end in their time, so the last word goes: "key 3000 54 17" becomes "key
        // 3000 54". A line record has its time second, and the typed text after it must stay.
        if (line.rfind("key ", 0) == 0 || line.rfind("close ", 0) == 0) {
            line = line.substr(0, line.rfind(' '));
        } else if (line.rfind("line ", 0) == 0) {
            const std::size_t space = line.find(' ', 5);
            line = "line" + (space == std::string::npos ? "" : line.substr(space));
        }
        // The last line gets a newline too, so a missing final newline does not show in the
        // result.
        out += line + "\n";
    }
    return out;
}

class Replay : public scratchdirtest {
  protected:
    Replay() : scratchdirtest("flyby-replay-") {}

    // What dir holds, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(dir)) {
            found.push_back(entry.path().filename().string());
        }
        // directory_iterator has no set order, and the tests compare whole lists. Dot files and
        // directories are listed as well, so a temporary file left behind shows up.
        std::sort(found.begin(), found.end());
        return found;
    }

    struct result {
        int status;
        std::string err;
    };

    // Records a run into r.replay (with its picture a.png) that kicks the
    // probe and then flies on for ever, and sends it the signal once the
    // kick is in the file (or after half a minute); the shell's status of
    // the run.
    int signalmidrecording(const std::string &signal) const {
        const std::string command =
            "cd '" + dir.string() +
            "' && { '" FLYBY_HEADLESS
            "' --clock 3 --keys 'steps:50 key:54 steps:1000000000' --record r.replay "
            "--png a.png -- 3 2>/dev/null & pid=$!; "
            "i=0; while ! grep -q '^key ' r.replay 2>/dev/null && [ $i -lt 3000 ]; do "
            "sleep 0.01; i=$((i+1)); done; sleep 0.1; "
            "kill -" +
            signal + " $pid; wait $pid; }";
        return std::system(command.c_str());
    }
    result headless(const std::string &arguments, const fs::path &where) const {
        const fs::path errfile = dir / "stderr.txt";
        const std::string command = "cd '" + where.string() + "' && '" FLYBY_HEADLESS "' " +
                                    arguments + " 2> '" + errfile.string() + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(errfile)};
    }
};

} // namespace

TEST(ReplayFormat, RecordsReadBackAsWritten) {
    // Holds each byte value once, at the index equal to itself, so a substring is a known run of
    // bytes: substr(0, 126) is 0 to 125, with NUL, newline and backslash among them, and substr(1,
    // 12) is 1 to 12, stopping just short of Enter.
    std::string every;
    for (int c = 0; c < 256; ++c) {
        every += static_cast<char>(c);
    }
    using kind = replayevent::kind;
    // The order has to be one the reader accepts: a line follows a key, a file or nofile follows a
    // line that ends in Enter, a save follows its key, and times do not go back. The fields are
    // the kind, steps, key code, milliseconds, bytes, error and line number. The first line's text
    // is built with a length of 7 because the NUL inside it would end a plain literal.
    std::vector<replayevent> events = {
        {kind::key, 12, 54, 3, "", 0, 0},
        {kind::line, 0, 0, 4, std::string("a\\b\x08 \x00H", 7) + "\r", 0, 0},
        {kind::file, 0, 0, 0, every.substr(0, 126), 0, 0},
        {kind::key, 0, 0, 4, "", 0, 0},
        {kind::line, 0, 0, 5, "\r", 0, 0},
        {kind::file, 0, 0, 0, "", 0, 0},
        {kind::key, 7, 108, 9, "", 0, 0},
        {kind::line, 0, 0, 9, "x y\r", 0, 0},
        {kind::nofile, 0, 0, 0, "", 2, 0},
        {kind::key, (1LL << 40), 83, 9, "", 0, 0},
        {kind::save, 0, 0, 0, "orbisavA", 0, 0},
        {kind::key, 0, 115, 10, "", 0, 0},
        {kind::save, 0, 0, 0, "orbis\\avB", 28, 0},
        {kind::key, 0, 108, 11, "", 0, 0},
        {kind::line, 0, 0, 11, every.substr(1, 12), 0, 0}, // closed mid-name: no Enter
        {kind::close, 99, 0, 12, "", 0, 0},
    };
    char *buffer = nullptr;
    std::size_t size = 0;
    // open_memstream sets buffer and size when the stream is flushed or closed, so both are read
    // only after fclose. The memory is then the caller's to free.
    std::FILE *out = open_memstream(&buffer, &size);
    const char *argv[] = {"flyby", "5", "two words", "", "back\\slash"};
    // The count of 5 takes in the program's name in argv[0], which is not written. The four words
    // after it become arg records, the empty one included.
    writereplayheader(out, -7, 5, argv);
    for (const replayevent &e : events) {
        writereplayevent(out, e);
    }
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);

    replaylog log;
    std::string error;
    ASSERT_TRUE(readreplay(text, log, error)) << error << "\n" << text;
    // The version line has 15 characters, the clock record 9 and the first arg record 6, which
    // makes 30.
    EXPECT_EQ(text.substr(0, 30), "flyby-replay 1\nclock -7\narg 5\n");
    // An empty file still fills all the words of its record: length 0, a checksum of zeros and a
    // dash where the hex bytes would be.
    EXPECT_NE(text.find("\nfile 0 00000000 -\n"), std::string::npos) << text;
    EXPECT_EQ(log.clock, -7);
    EXPECT_EQ(log.args, (std::vector<std::string>{"5", "two words", "", "back\\slash"}));
    ASSERT_EQ(log.events.size(), events.size());
    std::size_t i = 0;
    for (const replayevent &b : log.events) {
        // Guards the index into events should the loop yield more than size() told; the check
        // after the loop catches one that yields fewer.
        ASSERT_LT(i, events.size());
        const replayevent &a = events[i];
        EXPECT_EQ(a.what, b.what) << i;
        EXPECT_EQ(a.steps, b.steps) << i;
        EXPECT_EQ(a.code, b.code) << i;
        EXPECT_EQ(a.bytes, b.bytes) << i;
        EXPECT_EQ(a.error, b.error) << i;
        EXPECT_EQ(b.lineno, static_cast<int>(i) + 7) << i;
        // The other kinds have no time in their records, so there is nothing to compare for them.
        if (a.what == kind::key || a.what == kind::line || a.what == kind::close) {
            EXPECT_EQ(a.ms, b.ms) << i;
        }
        ++i;
    }
    EXPECT_EQ(i, events.size());
}

TEST(ReplayFormat, TheCompactEventsGiveBackEveryValue) {
    // The ends of every field's range, and times and lines that go back
    // (the container takes what it is given, whatever the reader allows).
    using kind = replayevent::kind;
    // Far past 32 bits, yet small enough to go back from: the times below run 2^62, 0, -2^62, 5,
    // so neighbours differ by at most 2^62 + 5, which still fits a long long.
    constexpr long long most = 1LL << 62;
    const std::vector<replayevent> events = {
        {kind::key, most, 255, most, "", 0, 1},
        {kind::key, 0, 0, 0, "", 0, 1 << 30},
        {kind::close, most, 0, -most, "", 0, 2},
        {kind::line, 0, 0, 5, std::string("\0\r", 2), 0, 3},
        {kind::file, 0, 0, 0, std::string(126, '\xff'), 0, 4},
        {kind::nofile, 0, 0, 0, "", -1, 5},
        {kind::save, 0, 0, 0, "orbisavA", 4095, 6},
        {kind::file, 0, 0, 0, "", 0, 7},
    };
    replayevents compact;
    for (const replayevent &e : events) {
        compact.add(e);
    }
    ASSERT_EQ(compact.size(), events.size());
    std::size_t i = 0;
    for (const replayevent &b : compact) {
        ASSERT_LT(i, events.size());
        // The index moves on here, so the failure messages count from 1. Unlike the test of the
        // text format, this one compares the time and the line number of each kind, since the
        // container has to keep them all.
        const replayevent &a = events[i++];
        EXPECT_EQ(a.what, b.what) << i;
        EXPECT_EQ(a.steps, b.steps) << i;
        EXPECT_EQ(a.code, b.code) << i;
        EXPECT_EQ(a.ms, b.ms) << i;
        EXPECT_EQ(a.bytes, b.bytes) << i;
        EXPECT_EQ(a.error, b.error) << i;
        EXPECT_EQ(a.lineno, b.lineno) << i;
    }
    EXPECT_EQ(i, events.size());
}

TEST_F(Replay, EveryKeyKindRoundTrips) {
    // Kicks, 5, space, Enter, both saves (the second finds a directory at
    // its name and goes on to the next), the loads (of a missing file, of a
    // FIFO, and one with Backspace and a key without a character typed into
    // the name), then a key that ends the run.
    const unsigned char laid[] = {0x10, 0x01, 0x20, 0x01, 0x02, 0x00, 0x40, 0x01, 0x30,
                                  0x01, 0x10, 0x27, 0x00, 0x02, 0x00, 0x02, 0x20, 0x4e};
    // The bytes include NULs, so the string is made from the array's address and size. That size,
    // 18, is the length in the file record expected below.
    spit(dir / "laid", std::string(reinterpret_cast<const char *>(laid), sizeof laid));
    fs::create_directory(dir / "orbisavB");
    // A plain open of a FIFO for reading waits for a writer, and none comes here, so a load that
    // did not refuse it would hang the run.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // At a load's prompt text: types its characters and then Enter: text:missing is recorded as
    // missing\x0d. The last load is typed as l, a, 8 (Backspace, which takes the a back), 0 and 72
    // (the key without a character) and then aid, which makes the name laid.
    const std::string keys = "steps:3000 key:54 steps:1000 key:55 steps:700 key:53 steps:10 "
                             "key:32 steps:2000 key:13 key:13 steps:500 key:83 steps:20 key:115 "
                             "steps:300 key:108 text:missing steps:50 key:108 text:pipe "
                             "steps:400 key:76 key:108 key:97 "
                             "key:8 key:0 key:72 text:aid steps:5000 key:57 steps:100 key:0";
    ASSERT_EQ(headless("--clock 4242 --keys '" + keys +
                           "' --record run.replay --trace a.trace --png a.png --gif a.gif "
                           "--frame-steps 1000 -- 3",
                       dir)
                  .status,
              0);
    // Renamed into place at the end: no temporary file is left.
    EXPECT_EQ(names(),
              (std::vector<std::string>{"a.gif", "a.png", "a.trace", "laid", "orbisavA", "orbisavB",
                                        "orbisavC", "pipe", "run.replay", "stderr.txt"}));
    const std::string recorded = slurp(dir / "run.replay");
    // The first number of a key record counts the steps since the key before: steps:2000 key:13
    // key:13 gives 2000 and then 0. A save that failed is recorded too, with -1, ahead of the next
    // name. The missing file gives nofile 2 and the FIFO nofile -1, while the file that loads
    // carries its bytes in hex. The last key ends the run, so no close record follows.
    EXPECT_EQ(untimed(recorded), "flyby-replay 1\n"
                                 "clock 4242\n"
                                 "arg 3\n"
                                 "key 3000 54\n"
                                 "key 1000 55\n"
                                 "key 700 53\n"
                                 "key 10 32\n"
                                 "key 2000 13\n"
                                 "key 0 13\n"
                                 "key 500 83\n"
                                 "save orbisavA 0\n"
                                 "key 20 115\n"
                                 "save orbisavB -1\n"
                                 "save orbisavC 0\n"
                                 "key 300 108\n"
                                 "line missing\\x0d\n"
                                 "nofile 2\n"
                                 "key 50 108\n"
                                 "line pipe\\x0d\n"
                                 "nofile -1\n"
                                 "key 400 76\n"
                                 "line la\\x08\\x00Haid\\x0d\n"
                                 "file 18 04d43b67 10012001020040013001102700020002204e\n"
                                 "key 5000 57\n"
                                 "key 100 0\n");

    // Elsewhere, with none of the recorder's files.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    fs::copy_file(dir / "run.replay", elsewhere / "run.replay");
    // Neither --clock nor an argument is given: both have to come from the clock and arg records.
    // Recording the replay again shows that what the run was fed can be written back out unchanged
    // but for the times.
    const result replayed = headless(
        "--replay run.replay --record again.replay --trace b.trace --png b.png --gif b.gif "
        "--frame-steps 1000",
        elsewhere);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    // EXPECT_TRUE on a comparison keeps a mismatch from printing two whole files.
    EXPECT_TRUE(slurp(dir / "a.trace") == slurp(elsewhere / "b.trace"));
    EXPECT_EQ(slurp(dir / "a.png"), slurp(elsewhere / "b.png"));
    EXPECT_TRUE(slurp(dir / "a.gif") == slurp(elsewhere / "b.gif")) << "the replay renders alike";
    EXPECT_EQ(untimed(slurp(elsewhere / "again.replay")), untimed(recorded));
    EXPECT_FALSE(fs::exists(elsewhere / "orbisavA") || fs::exists(elsewhere / "orbisavC"))
        << "a replay writes no scenario file";
    EXPECT_EQ(replayed.err.find("orbisavB"), std::string::npos)
        << "a name in use is skipped without a word: " << replayed.err;
    // These messages have to come from the nofile records. Neither name exists in this directory,
    // so a look at the disk would find pipe missing and not a file of the wrong sort.
    EXPECT_NE(replayed.err.find("cannot load \"missing\""), std::string::npos) << replayed.err;
    EXPECT_NE(replayed.err.find("cannot load \"pipe\": not a regular file"), std::string::npos)
        << replayed.err;
}

TEST_F(Replay, AKeyScriptGoesOnWhereTheReplayEnds) {
    ASSERT_EQ(
        headless("--clock 9 --keys 'steps:800 key:54' --record whole.replay -- 4", dir).status, 0);
    // The recording ends at Escape, which the script's end gave. Whole, the
    // script goes on from the last picture, before that end, as the window
    // does; cut off before it, as a killed recorder leaves it, and with
    // the last line half written, from the last whole record.
    const std::string whole = slurp(dir / "whole.replay");
    const std::string cut = whole.substr(0, whole.rfind("key "));
    spit(dir / "cut.replay", cut);
    spit(dir / "torn.replay", cut + "key 1");
    ASSERT_EQ(
        headless("--clock 9 --keys 'steps:800 key:54 steps:300' --trace a.trace -- 4", dir).status,
        0);
    const struct {
        const char *name;
        bool cut;
    } cases[] = {{"whole.replay", false}, {"cut.replay", true}, {"torn.replay", true}};
    for (const auto &c : cases) {
        const result run =
            headless(std::string("--replay ") + c.name + " --keys steps:300 --trace b.trace", dir);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_TRUE(slurp(dir / "a.trace") == slurp(dir / "b.trace"))
            << c.name << ": the script did not go on where the recorded run ended";
        EXPECT_EQ(run.err.find("the recording was cut short after line 4") != std::string::npos,
                  c.cut)
            << c.name << ": " << run.err;
    }
    // Without a script the whole file plays, its end too.
    ASSERT_EQ(headless("--replay whole.replay --trace c.trace", dir).status, 0);
    ASSERT_EQ(headless("--clock 9 --keys 'steps:800 key:54' --trace d.trace -- 4", dir).status, 0);
    EXPECT_TRUE(slurp(dir / "c.trace") == slurp(dir / "d.trace"));
}

TEST_F(Replay, MalformedReplaysAreRefusedNamingTheLine) {
    const std::string head = "flyby-replay 1\nclock 5\narg 5\n";
    // One byte more than the longest file that the format test reads back. The hex digits (78 is
    // x) and the checksum are right, so only the length is left to refuse.
    const std::string big(127, 'x');
    std::string bighex;
    for (std::size_t i = 0; i < big.size(); ++i) {
        bighex += "78";
    }
    // Eight hex digits and the ending NUL need 9 of the 16 characters.
    char bigcrc[16];
    std::snprintf(bigcrc, sizeof bigcrc, "%08lx",
                  replaycrc(reinterpret_cast<const unsigned char *>(big.data()), big.size()));
    // Each message is the beginning of what is printed after the replay's name. Some cases differ
    // in one point to tell the checks apart: a file record with the right length and a wrong
    // checksum is refused for the checksum, one that claims 3 bytes and holds 2 is refused as a
    // record. A line without \x0d was never entered, so no load follows it and a file record there
    // is out of place.
    const struct {
        std::string text, message;
    } cases[] = {
        {"", "line 1: the file is empty"},
        {"hello\n", "line 1: not a flyby replay"},
        {"flyby-replay 2\nclock 5\n", "line 1: replay version 2 is not known"},
        {"flyby-replay 1 \nclock 5\n", "line 1: not a flyby replay"},
        {"flyby-replay 1\n", "line 2: no clock record"},
        {"flyby-replay 1\nkey 1 54 0\n", "line 2: the clock record comes right after"},
        {head + "key 10 54 3", "line 4: the line is cut short"},
        {head + "key 10 300 3\n", "line 4: a key record"},
        {head + "key 10 256 3\n", "line 4: a key record"},
        {head + "key -1 54 3\n", "line 4: a key record"},
        {head + "key 1 54 9\nkey 1 54 8\n", "line 5: a key record"},
        {head + "key 1  54 9\n", "line 4: words are separated by one space"},
        {head + "key 1 54 9\r\n", "line 4: a key record"},
        {head + "jump 1\n", "line 4: unknown record 'jump'"},
        {head + "line 3 abc\\x0d\n", "line 4: a line is read only after a key"},
        {head + "key 1 76 2\nline 3 a\\q\n", "line 5: a line record"},
        {head + "key 1 76 2\nline 3 ab\nfile 0 00000000 -\n", "line 6: a file is read only"},
        {head + "key 1 76 2\nline 3 ab\\x0d\nfile 2 00000000 6162\n",
         "line 6: the file's bytes do not match their checksum"},
        {head + "key 1 76 2\nline 3 ab\\x0d\nfile 3 9e83486d 6162\n", "line 6: a file record"},
        {head + "key 1 76 2\nline 3 ab\\x0d\nnofile 0\n", "line 6: a nofile record"},
        // Longer than any load reads: the run could never be served it.
        {head + "key 1 76 2\nline 3 ab\\x0d\nfile 127 " + bigcrc + " " + bighex + "\n",
         "line 6: a file record"},
        {head + "save orbisavA 0\n", "line 4: a save follows its key"},
        {head + "key 1 115 2\nsave orbisavA 0\nsave orbisavB 0\n",
         "line 6: a save follows its key"},
        {head + "key 1 76 2\nline 3 ab\\x0d\nnofile -2\n", "line 6: a nofile record"},
        {head + "close 5 1\nkey 1 54 2\n", "line 5: a record after the run was closed"},
        {head + "key 1 54 1\narg 7\n", "line 5: an arg record"},
        {"flyby-replay 1\nclock 5\narg 5" + std::string(1, '\0') + "\n", "line 3: an arg record"},
        {"flyby-replay 1\nclock 5\narg \\x00\n", "line 3: an arg record"},
        {head + "key 1 115 2\nsave orbis\tavA 0\n", "line 5: a save record"},
    };
    for (const auto &c : cases) {
        spit(dir / "bad.replay", c.text);
        const result run = headless(
            "--replay bad.replay --png out.png --trace out.trace --gif out.gif --record rec.replay",
            dir);
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_EQ(run.err.rfind("flyby-headless: bad.replay: " + c.message, 0), 0u)
            << c.text << run.err;
        // Exactly one newline: the refusal is all that is said, even where the replay's own text
        // holds control characters.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // None of the four outputs asked for may be left, nor a temporary file of the recording.
        // The cases share one directory, so a leftover from one would fail those after it as well.
        EXPECT_EQ(names(), (std::vector<std::string>{"bad.replay", "stderr.txt"})) << c.text;
    }
}

TEST_F(Replay, AReplayNamedAsAnOutputTooIsAUsageError) {
    const std::string replay = "flyby-replay 1\nclock 5\narg 5\nkey 10 54 3\n";
    spit(dir / "run.replay", replay);
    for (const char *option : {"--png", "--trace", "--gif", "--record"}) {
        // Both spellings mean the same file, so comparing the names as text would miss the second.
        for (const char *name : {"run.replay", "./run.replay"}) {
            const result run =
                headless(std::string("--replay run.replay ") + option + " " + name, dir);
            EXPECT_EQ(run.status, 2) << option << " " << name;
            EXPECT_EQ(run.err.rfind(std::string("flyby-headless: --replay and ") + option +
                                        " name the same file",
                                    0),
                      0u)
                << run.err;
            // Opening the replay for output would empty it, so its bytes have to be just as they
            // were written.
            EXPECT_TRUE(slurp(dir / "run.replay") == replay) << option << " " << name;
            EXPECT_EQ(names(), (std::vector<std::string>{"run.replay", "stderr.txt"}));
        }
    }
}

TEST_F(Replay, ARunThatStopsFollowingTheReplayEndsWithStatus2SayingWhatDiffers) {
    // Well formed, but not what the run does: one line saying what the run
    // does where the replay does what, and no message from the load or save
    // that was not tried.
    const std::string head = "flyby-replay 1\nclock 5\narg 5\n";
    const struct {
        std::string text, message;
    } cases[] = {
        {head + "key 10 54 0\nsave orbisavA 0\n",
         "line 5: the run tests for a key where the replay saves orbisavA"},
        {head + "key 10 83 0\nsave orbisavQ 0\n",
         "line 5: the run saves orbisavA where the replay saves orbisavQ"},
        {head + "key 10 83 0\nkey 3 54 0\n",
         "line 5: the run saves orbisavA where the replay has key 54"},
        {head + "key 10 76 0\nkey 5 54 0\n",
         "line 5: the run reads a line where the replay has key 54"},
        {head + "key 10 76 0\nline 0 a\\x0d\nkey 0 54 1\n",
         "line 6: the run loads a where the replay has key 54"},
        {head + "key 10 54 0\nline 1 a\\x0d\n",
         "line 5: the run tests for a key where the replay reads a line"},
        // Names quoted as the file writes them: a hostile one stays one line.
        {head + "key 10 76 0\nline 0 caf\\x82\\x0d\nkey 0 54 1\n",
         "line 6: the run loads caf\\xc3\\xa9 where the replay has key 54"},
        {head + "key 10 83 0\nsave orbis\\x0aQ 0\n",
         "line 5: the run saves orbisavA where the replay saves orbis\\x0aQ"},
    };
    for (const auto &c : cases) {
        spit(dir / "odd.replay", c.text + "key 0 27 9\n"); // the recorded run's end
        const result run = headless("--replay odd.replay --png out.png", dir);
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_EQ(run.err, "flyby-headless: odd.replay: " + c.message + "\n") << c.text;
    }
}

TEST_F(Replay, TheGifHoldsAFrameEveryNStepsAndEndsOnThePicture) {
    // No planets: the probe rests at its launch point until the kick, then
    // draws a line at a quarter of a pixel a step.
    ASSERT_EQ(headless("--clock 1000 --keys 'steps:100 key:54 steps:400' --gif out.gif "
                       "--frame-steps 100 --frame-ms 50 --png out.png -- -1",
                       dir)
                  .status,
              0);
    int error = 0;
    GifFileType *gif = DGifOpenFileName((dir / "out.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 480);
    ASSERT_NE(gif->SColorMap, nullptr);
    // The 16 colours, and room for the index of the pixels a frame leaves.
    EXPECT_EQ(gif->SColorMap->ColorCount, 32);
    for (int i = 0; i < 16; ++i) {
        const GifColorType &c = gif->SColorMap->Colors[i];
        EXPECT_EQ(static_cast<std::uint32_t>(c.Red * 65536 + c.Green * 256 + c.Blue),
                  standardvga[i])
            << "colour " << i << " is not the standard's";
    }
    // Steps 0 (black), 100 (the probe at rest), 200, ... 500; the end adds
    // nothing new.
    ASSERT_EQ(gif->ImageCount, 6);
    const int areas[] = {640 * 480, 1, 25, 25, 25, 25};
    std::vector<GifByteType> canvas(std::size_t{640} * 480, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &frame = gif->SavedImages[i];
        const GifImageDesc &d = frame.ImageDesc;
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, i + 1 < gif->ImageCount ? 5 : 405) << i;
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
        EXPECT_EQ(control.TransparentColor, 16);
        EXPECT_EQ(d.Width * d.Height, areas[i]) << "frame " << i << " is only what changed";
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const GifByteType index = frame.RasterBits[y * d.Width + x];
                if (index != control.TransparentColor) {
                    ASSERT_LT(index, 16);
                    canvas[(d.Top + y) * 640 + d.Left + x] = index;
                }
            }
        }
    }
    const rgbimage png = decodepng((dir / "out.png").string());
    ASSERT_EQ(png.width, 640u);
    int differ = 0;
    for (std::size_t i = 0; i < canvas.size(); ++i) {
        const std::uint32_t c = standardvga[canvas[i]];
        differ += png.pixels[i * 3] != (c >> 16) || png.pixels[i * 3 + 1] != ((c >> 8) & 255) ||
                  png.pixels[i * 3 + 2] != (c & 255);
    }
    EXPECT_EQ(differ, 0) << "the last frame is the picture";
    DGifCloseFile(gif, &error);
}

TEST_F(Replay, GifDelaysRoundToHundredthsNoneTooShortNoneLost) {
    // Frames at steps 0, 100 and 200 (the probe drawn): three delays of
    // --frame-ms, the last with the 4 s hold. A delay beyond the field's
    // 65535 goes on in one-pixel frames; none is under 2, which browsers
    // would show as 10.
    const struct {
        long long ms;
        std::vector<int> delays;
    } cases[] = {
        {1, {2, 2, 400}},
        {4, {2, 2, 400}},
        {15, {2, 2, 402}},
        {44, {4, 4, 404}},
        {45, {5, 5, 405}},
        {655350, {65535, 65535, 65535, 400}},
        {655340, {65534, 65534, 65535, 399}},
        // The held last frame one or two hundredths past the field: the
        // first piece gives up what the last would lack.
        {651360, {65136, 65136, 65534, 2}},
        {651370, {65137, 65137, 65535, 2}},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(headless("--clock 1000 --keys 'steps:100 key:54 steps:100' --gif out.gif "
                           "--frame-steps 100 --frame-ms " +
                               std::to_string(c.ms) + " -- -1",
                           dir)
                      .status,
                  0);
        int error = 0;
        GifFileType *gif = DGifOpenFileName((dir / "out.gif").c_str(), &error);
        ASSERT_NE(gif, nullptr) << GifErrorString(error);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        std::vector<int> delays;
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock control;
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
            delays.push_back(control.DelayTime);
        }
        EXPECT_EQ(delays, c.delays) << c.ms;
        for (const int delay : delays) {
            EXPECT_GE(delay, 2) << c.ms << ": a piece of a long delay is under the shortest";
        }
        DGifCloseFile(gif, &error);
    }
}

namespace {

// What a command writes to a terminal: it runs with a pseudo-terminal as
// its standard output and error. Spawned, not forked: a forked child hangs
// under qemu-user, which runs the cross-built suite.
std::string onterminal(const std::string &command, int &status) {
    // Stays -1 when no terminal could be had, the spawn failed or the shell did not exit normally,
    // so a caller has to check it before using the text.
    status = -1;
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    // The other side can be opened only after grantpt and unlockpt, in this order.
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        return {};
    }
    // ptsname points to storage that a later call may overwrite, so the name is copied.
    const std::string side = ptsname(terminal);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in the order they were added: it opens its side of the
    // terminal as descriptor 1, then makes 2 a copy of it. This process does not open that side
    // itself; if it did, the reading below would not end with the command.
    posix_spawn_file_actions_addopen(&actions, 1, side.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // posix_spawn takes pointers to non-const char, so the words are kept in strings that may be
    // written to.
    std::string shellname = "sh", dashc = "-c", line = command;
    char *const argv[] = {shellname.data(), dashc.data(), line.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number and not -1; on anything but 0 there is no child to read
    // from or wait for.
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string shown;
    if (spawned == 0) {
        char buffer[4096];
        // Reads to the end first and waits for the child after. A command that fills the
        // terminal's buffer stops until someone reads, so waiting first could leave both stuck.
        for (;;) {
            const ssize_t got = read(terminal, buffer, sizeof buffer);
            if (got > 0) {
                shown.append(buffer, static_cast<std::size_t>(got));
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                break; // EIO once the command has closed its side
            }
        }
        int raw = 0;
        waitpid(pid, &raw, 0);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    close(terminal);
    return shown;
}

} // namespace

TEST_F(Replay, ALongRenderShowsItsProgressOnATerminalOnly) {
    const std::string render = "cd '" + dir.string() +
                               "' && '" FLYBY_HEADLESS
                               "' --clock 1000 --keys steps:2000000 --gif out.gif -- 5";
    int status = -1;
    const std::string shown = onterminal(render, status);
    ASSERT_EQ(status, 0) << shown;
    // One line rewritten in place: each state starts with a carriage return.
    std::vector<std::string> states;
    std::istringstream in(shown);
    for (std::string state; std::getline(in, state, '\r');) {
        // A terminal by default turns the closing newline into \r\n, so splitting at \r leaves a
        // lone newline as the last piece. That piece, and the empty one before the first carriage
        // return, are no states.
        if (!state.empty() && state != "\n") {
            states.push_back(state);
        }
    }
    ASSERT_FALSE(states.empty()) << shown;
    const std::string &last = states.back();
    // 101 frames fit one at step 0 and one every 20000 steps up to 2000000.
    EXPECT_EQ(last.rfind("gif: 2000000 steps, 101 frames, ", 0), 0u) << last;
    EXPECT_EQ(shown.back(), '\n') << "the last state ends the line";
    // The render's time follows the last comma; stod reads the number and ignores what stands
    // after it.
    const double seconds = std::stod(last.substr(last.rfind(", ") + 2));
    if (seconds > 0.3) { // long enough for a state before the end (one at 0.25 s)
        // The search leaves out the last state, which was checked above. Taking 1 from end() is
        // allowed because states was found not to be empty.
        const bool estimated = std::any_of(states.begin(), states.end() - 1, [](const auto &state) {
            return state.rfind("gif: ", 0) == 0 &&
                   state.find(" frames, about ") != std::string::npos &&
                   state.find(" s left ") != std::string::npos;
        });
        EXPECT_TRUE(estimated) << shown;
    }

    // Not on a terminal, nothing: a script's stderr holds only what matters.
    const result quiet = headless("--clock 1000 --keys steps:200000 --gif out.gif -- 5", dir);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(Replay, ARecordingKilledBySIGKILLSurvivesTheNextRunInItsFolderAndReplays) {
    // A kill that no program can catch, once the kick is recorded: the
    // recording stays at its own name, up to its last whole record.
    const int raw = signalmidrecording("KILL");
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 128 + SIGKILL) << raw;
    const std::string recorded = slurp(dir / "r.replay");
    ASSERT_EQ(untimed(recorded), "flyby-replay 1\nclock 3\narg 3\nkey 50 54\n");

    // Later runs in the same folder, every output of them, sweep nothing
    // away and do not write over it.
    ASSERT_EQ(headless("--clock 4 --keys steps:10 --record s.replay --trace r.trace --png a.png "
                       "--gif a.gif",
                       dir)
                  .status,
              0);
    const result again = headless("--clock 4 --keys steps:10 --record r.replay", dir);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "flyby-headless: r.replay: already exists (a recording never replaces a file)\n");
    EXPECT_TRUE(slurp(dir / "r.replay") == recorded);

    // It replays with its keys, to its last whole record, and says so.
    ASSERT_EQ(headless("--clock 3 --keys 'steps:50 key:54' --trace a.trace -- 3", dir).status, 0);
    const result replayed = headless("--replay r.replay --trace b.trace", dir);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "flyby-headless: r.replay: the recording was cut short after line 4 "
                            "(killed or crashed): it plays to there\n");
    EXPECT_TRUE(slurp(dir / "a.trace") == slurp(dir / "b.trace"));
}

TEST_F(Replay, ACutKeysHalfRecordedWorkIsNotDoneForRealWhenItReplays) {
    // Recordings of a save, a save past a held name and a load, each cut
    // between the key and the records it makes, as a kill during the save
    // or during the typing leaves them: the replay stops before that key,
    // and writes or reads nothing the recording did not hold.
    fs::create_directory(dir / "orbisavA"); // held: the save goes on to B
    const struct {
        const char *keys, *cutafter; // cut after the first line starting so
    } cases[] = {
        {"key:115", "key 100 115"},
        {"key:115", "save orbisavA -1"},
        {"key:108 text:nothing", "key 100 108"},
        {"key:108 text:nothing", "line "},
    };
    ASSERT_EQ(headless("--clock 9 --keys 'steps:800 key:54' --trace a.trace -- 4", dir).status, 0);
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    for (const auto &c : cases) {
        fs::remove(dir / "whole.replay");
        ASSERT_EQ(headless(std::string("--clock 9 --keys 'steps:800 key:54 steps:100 ") + c.keys +
                               "' --record whole.replay -- 4",
                           dir)
                      .status,
                  0);
        const std::string whole = slurp(dir / "whole.replay");
        const std::size_t at = whole.find(std::string("\n") + c.cutafter);
        ASSERT_NE(at, std::string::npos) << c.cutafter << " in " << whole;
        spit(elsewhere / "cut.replay", whole.substr(0, whole.find('\n', at + 1) + 1));
        const result run = headless("--replay cut.replay --trace b.trace", elsewhere);
        EXPECT_EQ(run.status, 0) << c.cutafter << ": " << run.err;
        EXPECT_NE(run.err.find("cut short after line 4 "), std::string::npos)
            << c.cutafter << ": " << run.err;
        EXPECT_TRUE(slurp(dir / "a.trace") == slurp(elsewhere / "b.trace")) << c.cutafter;
        EXPECT_FALSE(fs::exists(elsewhere / "orbisavA") || fs::exists(elsewhere / "orbisavB"))
            << c.cutafter << ": a save was written";
        fs::remove(dir / "orbisavB");
    }
}

TEST_F(Replay, ARecordingEndedBySIGTERMIsWholeAndReplays) {
    // Once the recording has started, the signal ends the run through its
    // end: the long steps token is cut short at a poll.
    const int raw = signalmidrecording("TERM");
    ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
    const std::string recorded = slurp(dir / "r.replay");
    EXPECT_EQ(untimed(recorded).rfind("flyby-replay 1\nclock 3\narg 3\nkey 50 54\nclose ", 0), 0u)
        << recorded;
    EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "r.replay"}));
    ASSERT_EQ(headless("--replay r.replay --png b.png", dir).status, 0);
    EXPECT_EQ(slurp(dir / "a.png"), slurp(dir / "b.png"));
}

namespace {

// A GIF's frames as the viewer sees them: the whole picture after each
// frame (palette indices) and how long that frame shows, in centiseconds.
struct gifframe {
    std::vector<GifByteType> picture;
    int delay;
};

// Keeps one canvas through all the frames and paints each over it, leaving out the transparent
// pixels. It takes a GIF of 640 by 480 whose frames stay in place: the size and the disposal mode
// are not looked at. A file that cannot be opened or read gives an empty list, which the callers'
// checks of the count turn into a failure.
std::vector<gifframe> gifframes(const fs::path &path) {
    std::vector<gifframe> frames;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        return frames;
    }
    if (DGifSlurp(gif) == GIF_OK) {
        std::vector<GifByteType> canvas(std::size_t{640} * 480, 0);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage &frame = gif->SavedImages[i];
            const GifImageDesc &d = frame.ImageDesc;
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    const GifByteType index = frame.RasterBits[y * d.Width + x];
                    if (index != control.TransparentColor) {
                        canvas[(d.Top + y) * 640 + d.Left + x] = index;
                    }
                }
            }
            // Stores a copy of the canvas as it is now, since the next frame paints over it.
            frames.push_back({canvas, control.DelayTime});
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

// How many pixels of a GIF picture differ from a PNG's.
int pixelsapart(const std::vector<GifByteType> &picture, const rgbimage &png) {
    if (png.pixels.size() != picture.size() * 3) {
        return -1;
    }
    int differ = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::uint32_t c = standardvga[picture[i] & 15];
        differ += png.pixels[i * 3] != (c >> 16) || png.pixels[i * 3 + 1] != ((c >> 8) & 255) ||
                  png.pixels[i * 3 + 2] != (c & 255);
    }
    return differ;
}

} // namespace

TEST_F(Replay, EachGifFrameShowsThePictureOfItsStep) {
    // Five planets draw a pixel nearly every step, so a frame taken a step
    // early or late differs from the picture of its step; a key read in
    // between must not move the frames either.
    constexpr int framesteps = 997, kick = 2500, frames = 6;
    // The script and --frame-steps repeat the constants above as text, so they have to be changed
    // together. 2500 + 2485 = 4985 = 5 * 997, so the run ends right on the step of the sixth
    // frame.
    ASSERT_EQ(headless("--clock 1000 --keys 'steps:2500 key:56 steps:2485' --gif out.gif "
                       "--frame-steps 997 -- 5",
                       dir)
                  .status,
              0);
    const std::vector<gifframe> gif = gifframes(dir / "out.gif");
    ASSERT_EQ(gif.size(), std::size_t{frames}) << "frames at steps 0, 997, ... 4985";
    for (int k = 0; k < frames; ++k) {
        const int step = k * framesteps;
        // Each picture comes from a fresh run with the same clock and argument. Up to the kick
        // steps alone will do, as for 1994; for step 2991 the script is 2500 steps, key 56 and
        // then 491 more.
        const std::string keys = step <= kick
                                     ? "steps:" + std::to_string(step)
                                     : "steps:2500 key:56 steps:" + std::to_string(step - kick);
        const std::string png = "step" + std::to_string(step) + ".png";
        ASSERT_EQ(headless("--clock 1000 --keys '" + keys + "' --png " + png + " -- 5", dir).status,
                  0);
        EXPECT_EQ(pixelsapart(gif[k].picture, decodepng((dir / png).string())), 0)
            << "frame " << k << " is the picture after " << step << " steps";
    }
}

TEST_F(Replay, GifDelaysRoundFrameMillisecondsToTheNearestCentisecond) {
    // ms, each frame's delay, the last frame's (4 s longer), in centiseconds.
    const struct { int framems, delay, last; } cases[] = {{25, 3, 403}, {33, 3, 403}, {36, 4, 404}};
    // 25 ms is 2.5 hundredths and goes up to 3, 33 ms goes down to 3 and 36 ms up to 4. The last
    // frame is rounded with its hold included: 4025 ms is 402.5 and gives 403.
    for (const auto &c : cases) {
        ASSERT_EQ(headless("--clock 1000 --keys steps:3000 --gif out.gif --frame-steps 1000 "
                           "--frame-ms " +
                               std::to_string(c.framems) + " -- 5",
                           dir)
                      .status,
                  0);
        const std::vector<gifframe> gif = gifframes(dir / "out.gif");
        // One frame each at steps 0, 1000, 2000 and 3000.
        ASSERT_EQ(gif.size(), 4u) << c.framems;
        for (std::size_t k = 0; k < gif.size(); ++k) {
            EXPECT_EQ(gif[k].delay, k + 1 < gif.size() ? c.delay : c.last)
                << c.framems << " ms, frame " << k;
        }
    }
}

TEST_F(Replay, ByTimeFramesFollowTheRecordedClockNotTheSteps) {
    // Two seconds of 100 ms frames: 200 steps in the first, 20000 in the
    // second, so by steps the first would be gone in a frame.
    spit(dir / "run.replay",
         "flyby-replay 1\nclock 1000\narg 5\nkey 200 56 1000\nclose 20000 2000\n");
    // With --by-time the 100 ms serve twice: as the recorded time from one frame to the next and
    // as the delay each frame gets, so the GIF runs at the pace of the recording.
    ASSERT_EQ(
        headless("--replay run.replay --gif out.gif --by-time --frame-ms 100 --png end.png", dir)
            .status,
        0);
    const std::vector<gifframe> gif = gifframes(dir / "out.gif");
    // At 0, 100, ... 2000 ms; the last, at the close, lengthens the one of
    // 2000 ms by the hold.
    ASSERT_EQ(gif.size(), 21u);
    for (std::size_t k = 0; k < gif.size(); ++k) {
        // 100 ms is 10 hundredths, and the hold of 4 s adds 400 to the last frame.
        EXPECT_EQ(gif[k].delay, k + 1 < gif.size() ? 10 : 410) << k;
    }
    // The steps each frame's time stands for: 20 steps a frame, then 2000.
    const struct {
        std::size_t frame;
        std::string keys;
    } at[] = {{5, "steps:100"}, {10, "steps:200"}, {15, "steps:200 key:56 steps:10000"}};
    // Steps are spread evenly over the time between two records. Frame 5, at 500 ms, is halfway to
    // the key at 1000 ms, so 100 of its 200 steps are done; frame 15, at 1500 ms, is halfway to
    // the close, with 10000 of 20000.
    for (const auto &c : at) {
        ASSERT_EQ(headless("--clock 1000 --keys '" + c.keys + "' --png at.png -- 5", dir).status,
                  0);
        EXPECT_EQ(pixelsapart(gif[c.frame].picture, decodepng((dir / "at.png").string())), 0)
            << "frame " << c.frame << " is the picture after " << c.keys;
    }
    EXPECT_EQ(pixelsapart(gif.back().picture, decodepng((dir / "end.png").string())), 0)
        << "the GIF ends on the replay's picture";
}

TEST_F(Replay, ByTimeNeedsAReplayAndAGif) {
    spit(dir / "run.replay", "flyby-replay 1\nclock 5\narg 5\nkey 10 54 3\n");
    // The first set has a GIF but no replay, the second a replay but no GIF. Both have to be
    // refused with the same message and leave no output.
    for (const char *options : {"--gif out.gif --by-time --clock 5 -- 5",
                                "--replay run.replay --by-time --png out.png"}) {
        const result run = headless(options, dir);
        EXPECT_EQ(run.status, 2) << options;
        EXPECT_EQ(
            run.err.rfind("flyby-headless: --by-time frames a --gif by a --replay's clock", 0), 0u)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(names(), (std::vector<std::string>{"run.replay", "stderr.txt"})) << options;
    }
}
