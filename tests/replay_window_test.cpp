// A run recorded in a real window with real keys replays headless to the
// same trace, and to the picture the window showed at the end.
#include "pngread.h"
#include "screen/palette.h"
#include "slurp.h"
#include "xsession.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void xdotool(const std::string &arguments) {
    commandoutput("xdotool " + arguments + " 2>&1");
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Runs in dir, so that the saves, the Print Screen picture and the files
// all land there.
class RecordedWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        dir = fs::temp_directory_path() / ("flyby-recorded-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        home = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        if (flyby > 0) {
            waitexit(flyby, 0);
        }
        fs::current_path(home);
        fs::remove_all(dir);
    }
    // The title without the seed at its end.
    std::string title() const {
        std::string name = commandoutput("xdotool getwindowname " + std::to_string(window));
        name = name.substr(0, name.find('\n'));
        return name.substr(0, name.rfind(" - seed "));
    }

    xserver server;
    fs::path dir, home;
    pid_t flyby = -1;
    unsigned long window = 0;
};

} // namespace

TEST_F(RecordedWindow, ReplaysHeadlessToTheSameTraceAndPicture) {
    // A field with no planets: once the probe has flown off the screen the
    // picture stands still, so the window's last picture is the run's.
    const unsigned char laid[] = {0x2c, 0x01, 0xc8, 0x00, 0x00, 0x00}; // (300, 200), no planets
    std::ofstream(dir / "laid", std::ios::binary).write(reinterpret_cast<const char *>(laid), 6);

    // 10 000 steps a second: a trace of a few megabytes.
    flyby = startprogram({FLYBY_BINARY, "--pace", "10000", "--record", "run.replay", "--trace",
                          "window.trace", "5"});
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no flyby window showed";
    const std::string id = std::to_string(window);
    xdotool("windowfocus --sync " + id);
    xdotool("mousemove --sync --window " + id + " 100 100"); // for the clicks
    pause(200);

    for (const char *key : {"6", "8", "5", "space", "Return", "s"}) {
        xdotool("key " + std::string(key));
        pause(150);
    }
    ASSERT_TRUE(presskeypad(XK_KP_9, true));
    pause(150);
    // The overlay off and on, and the help card over the flight: none of it
    // is in the trace or the picture.
    for (const char *control : {"key Scroll_Lock", "click 3", "click 3", "key Scroll_Lock"}) {
        xdotool(control);
        pause(100);
    }
    xdotool("mousemove 0 0"); // off the window, and the control strip with it
    xdotool("key l");
    pause(200);
    xdotool("key l a i x BackSpace d Return");
    pause(200);
    for (const char *key : {"6", "2", "4"}) {
        xdotool("key " + std::string(key));
        pause(150);
    }
    pause(600); // off the screen by now, at a quarter of a pixel a step
    xdotool("key Print");
    EXPECT_TRUE(
        waitfor([&] { return title().rfind("flyby - 10000 steps/s - saved flyby-", 0) == 0; }, 2))
        << title();
    const screenshot shot = takescreenshot(window);
    xdotool("key q");
    const std::optional<int> status = waitexit(flyby, 5);
    flyby = -1;
    ASSERT_EQ(status, 0) << "Print Screen or a key ended the run wrongly";

    // The replay needs nothing from this directory but the replay file.
    fs::remove(dir / "laid");
    fs::remove(dir / "orbisavA");
    const std::string command = "'" FLYBY_HEADLESS "' --replay run.replay --trace headless.trace "
                                "--png headless.png 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "orbisavA")) << "a replay writes no scenario file";

    const std::string windowtrace = slurp(dir / "window.trace");
    ASSERT_GT(windowtrace.size(), 1000u);
    EXPECT_TRUE(slurp(dir / "headless.trace") == windowtrace) << "the traces differ";
    EXPECT_NE(windowtrace.find("text Load what file?"), std::string::npos);

    // Print Screen and flyby-headless write the same picture the same way.
    std::string printed;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("flyby-", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".png") == 0) {
            printed = entry.path().string();
        }
    }
    ASSERT_FALSE(printed.empty()) << "Print Screen wrote no picture";
    EXPECT_TRUE(slurp(printed) == slurp(dir / "headless.png"));

    // And the window showed it, pixel for pixel at its scale, but for the
    // overlay drawn over it: the note of the Print Screen along the bottom,
    // and the arrow at the edge that points at the probe, off the picture.
    const rgbimage image = decodepng((dir / "headless.png").string());
    ASSERT_EQ(image.width, 640u);
    ASSERT_GE(shot.width, 640);
    const int scale = std::max(1, std::min(shot.width / 640, shot.height / 480));
    const int left = (shot.width - 640 * scale) / 2, top = (shot.height - 480 * scale) / 2;
    int differ = 0, overlaid = 0, lit = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const png_byte *p = &image.pixels[(static_cast<std::size_t>(y) * 640 + x) * 3];
            const std::uint32_t want = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            const bool shows = shot.at(left + x * scale, top + y * scale) == want;
            const bool overlay = y >= 480 - 40 || x < 32 || x >= 640 - 32 || y < 32;
            (overlay ? overlaid : differ) += !shows;
            lit += want != 0;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(overlaid, 100) << "the overlay shows";
    EXPECT_GT(lit, 300) << "the prompt and the trails after the load show";

    // The window replays it too, at the recorded pace (so it takes as long
    // as the recording did up to its last key), to the same trace, up to the
    // key that ended the recorded run: that key is not played, the picture
    // stays, and the keyboard is live. Its save wrote nothing, and says so.
    const std::string recorded = slurp(dir / "run.replay");
    const std::string lastkey = recorded.substr(recorded.rfind("\nkey ") + 1);
    const double lastms = std::stod(lastkey.substr(lastkey.rfind(' ') + 1));
    const auto start = std::chrono::steady_clock::now();
    flyby = startprogram({FLYBY_BINARY, "--replay", "run.replay", "--trace", "replayed.trace"});
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no window for the replay";
    EXPECT_TRUE(waitfor(
        [&] {
            return title().find("replayed save orbisavA (no file written)") != std::string::npos;
        },
        10))
        << title();
    EXPECT_TRUE(waitfor(
        [&] {
            return title().find("the replay has played: the keyboard is live") != std::string::npos;
        },
        30))
        << title();
    const double took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, lastms * 0.9) << "played faster than recorded";
    pause(300);
    ASSERT_TRUE(waitpid(flyby, nullptr, WNOHANG) == 0) << "the recorded end ended the replay";
    xdotool("windowfocus --sync " + std::to_string(window));
    xdotool("key Escape");
    const std::optional<int> replayed = waitexit(flyby, 5);
    flyby = -1;
    ASSERT_EQ(replayed, 0);
    const std::string end = "closegraph\nrestorecrtmode\n";
    const std::string played = windowtrace.substr(0, windowtrace.size() - end.size());
    const std::string live = slurp(dir / "replayed.trace");
    EXPECT_TRUE(live.compare(0, played.size(), played) == 0) << "the window replay differs";
    EXPECT_GT(live.size(), played.size() + end.size()) << "no live flight after the replay";
    EXPECT_FALSE(fs::exists(dir / "orbisavA"));
}

// A run ended with the close button replays up to the close, not through
// it; the wheel sets the pace the replay plays at.
TEST_F(RecordedWindow, AClosedRunReplaysUpToTheCloseAtTheWheelsPace) {
    flyby = startprogram({FLYBY_BINARY, "--pace", "10000", "--record", "closed.replay", "--trace",
                          "recorded.trace", "5"});
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no flyby window showed";
    xdotool("windowfocus --sync " + std::to_string(window));
    pause(300);
    xdotool("key 6");
    pause(1500);
    xdotool("key 8");
    pause(300);
    ASSERT_TRUE(closewindow(window));
    ASSERT_EQ(waitexit(flyby, 5), 0);
    const std::string recorded = slurp(dir / "closed.replay");
    ASSERT_NE(recorded.find("\nclose "), std::string::npos) << recorded;

    const auto start = std::chrono::steady_clock::now();
    flyby = startprogram({FLYBY_BINARY, "--replay", "closed.replay", "--trace", "replayed.trace"},
                         "stderr.txt");
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no window for the replay";
    const std::string id = std::to_string(window);
    xdotool("mousemove --sync --window " + id + " 100 100");
    xdotool("click 4"); // faster: 100000 steps a second
    EXPECT_TRUE(waitfor(
        [&] {
            return title().find("the replay has played: the keyboard is live") != std::string::npos;
        },
        10))
        << title();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.5) << "the wheel did not speed the replay up";
    pause(300);
    ASSERT_TRUE(waitpid(flyby, nullptr, WNOHANG) == 0) << "the recorded close closed the replay";
    xdotool("windowfocus --sync " + id);
    xdotool("key Escape");
    ASSERT_EQ(waitexit(flyby, 5), 0);
    flyby = -1;
    EXPECT_EQ(slurp(dir / "stderr.txt"), "");
    const std::string end = "closegraph\nrestorecrtmode\n";
    const std::string windowtrace = slurp(dir / "recorded.trace");
    const std::string played = windowtrace.substr(0, windowtrace.size() - end.size());
    const std::string live = slurp(dir / "replayed.trace");
    EXPECT_TRUE(live.compare(0, played.size(), played) == 0) << "the window replay differs";
    EXPECT_GT(live.size(), played.size() + end.size()) << "no live flight after the replay";

    // A pause holds the replay for as long as it lasts, and the key that
    // ends it is not part of the run.
    const auto again = std::chrono::steady_clock::now();
    flyby = startprogram({FLYBY_BINARY, "--replay", "closed.replay", "--trace", "paused.trace"});
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no window for the replay";
    xdotool("windowfocus --sync " + std::to_string(window));
    xdotool("key Pause");
    pause(1500);
    xdotool("key 5");
    EXPECT_TRUE(waitfor(
        [&] {
            return title().find("the replay has played: the keyboard is live") != std::string::npos;
        },
        10))
        << title();
    const double paused =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count();
    const std::string recordedlast = recorded.substr(recorded.rfind("\nclose ") + 1);
    const double recordedms = std::stod(recordedlast.substr(recordedlast.rfind(' ') + 1));
    EXPECT_GE(paused, recordedms / 1000 + 1.4) << "the replay did not wait through the pause";
    xdotool("key Escape");
    ASSERT_EQ(waitexit(flyby, 5), 0);
    flyby = -1;
    const std::string pausedtrace = slurp(dir / "paused.trace");
    EXPECT_TRUE(pausedtrace.compare(0, played.size(), played) == 0) << "the paused replay differs";
}

TEST_F(RecordedWindow, AKilledRecordingKeepsItsKeysAndReplaysThenGoesOnLive) {
    flyby = startprogram({FLYBY_BINARY, "--pace", "10000", "--record", "cut.replay", "3"});
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no flyby window showed";
    xdotool("windowfocus --sync " + std::to_string(window));
    // At its own name from the start, where the user looks for it.
    const fs::path recording = dir / "cut.replay";
    ASSERT_TRUE(fs::exists(recording)) << "the recording is made before the run";
    const auto keys = [&] {
        const std::string text = slurp(recording);
        int count = 0;
        for (std::size_t at = text.find("\nkey "); at != std::string::npos;
             at = text.find("\nkey ", at + 1)) {
            ++count;
        }
        return count;
    };
    int pressed = 0;
    for (const char *key : {"6", "8", "space"}) {
        xdotool("key " + std::string(key));
        ++pressed;
        EXPECT_TRUE(waitfor([&] { return keys() == pressed; }, 2))
            << "key " << pressed << " is not in the file yet";
        pause(200);
    }
    waitexit(flyby, 0); // killed: no end of the run
    flyby = -1;
    ASSERT_EQ(keys(), 3) << "the killed recording lost its keys";

    const std::string command = "'" FLYBY_HEADLESS "' --replay cut.replay --trace headless.trace";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The headless replay ends at the end of the recording, with Escape.
    const std::string headless = slurp(dir / "headless.trace");
    const std::string played = headless.substr(0, headless.rfind("closegraph\n"));
    ASSERT_GT(played.size(), 10000u);

    // The window plays it at the given pace, deaf to the keyboard, saying
    // so in its title, then reads the keyboard.
    flyby = startprogram(
        {FLYBY_BINARY, "--replay", "cut.replay", "--pace", "10000", "--trace", "window.trace"});
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no window for the replay";
    xdotool("windowfocus --sync " + std::to_string(window));
    EXPECT_TRUE(
        waitfor([&] { return title() == "flyby - 10000 steps/s - replaying cut.replay"; }, 2))
        << title();
    xdotool("key q"); // while it plays: not part of the run
    EXPECT_TRUE(waitfor(
        [&] {
            return title().find("the replay was cut short here: the keyboard is live") !=
                   std::string::npos;
        },
        10))
        << title();
    pause(200);
    xdotool("key q");
    int status = -1;
    const bool ended = exitswithin(flyby, 5, status);
    ASSERT_TRUE(ended) << "q never ended the run";
    flyby = -1;
    EXPECT_EQ(status, 0);
    const std::string live = slurp(dir / "window.trace");
    const auto differs = std::mismatch(played.begin(), played.end(), live.begin(), live.end());
    EXPECT_TRUE(differs.first == played.end())
        << "the window replayed something else from line "
        << std::count(played.begin(), differs.first, '\n') + 1;
    EXPECT_GT(live.size(), played.size() + 1000) << "no live flight after the replay";
    EXPECT_EQ(live.substr(live.size() - 26), "closegraph\nrestorecrtmode\n");
}

TEST_F(RecordedWindow, ASignalOrTheCloseButtonEndsAReplayDuringALongStretch) {
    // One key after more steps than any run flies, all in no time: the
    // player hands them out a slice at a time, looking at the window between.
    std::ofstream(dir / "long.replay") << "flyby-replay 1\nclock 1000\narg 5\n"
                                          "key 4611686018427387904 27 0\n";
    for (const bool button : {false, true}) {
        flyby = startprogram({FLYBY_BINARY, "--replay", "long.replay"});
        ASSERT_GT(flyby, 0);
        window = findwindow("flyby");
        ASSERT_NE(window, 0u) << "no window for the replay";
        EXPECT_TRUE(
            waitfor([&] { return title().find("replaying long.replay") != std::string::npos; }, 5))
            << title();
        pause(300);
        if (button) {
            ASSERT_TRUE(closewindow(window));
        } else {
            kill(flyby, SIGTERM);
        }
        int status = -1;
        const bool ended = exitswithin(flyby, 10, status);
        if (!ended) {
            kill(flyby, SIGKILL);
            waitexit(flyby, 5);
        }
        flyby = -1;
        EXPECT_TRUE(ended) << (button ? "the close button" : "SIGTERM")
                           << " never ended the replay";
    }
}

// A replay is read, and refused, before the window opens: these need no
// display, and leave nothing behind.
TEST(RefusedReplay, EndsBeforeTheWindowWithTheLine) {
    const fs::path dir = fs::temp_directory_path() / ("flyby-refused-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string good = "flyby-replay 1\nclock 5\narg 5\nkey 10 54 3\n";
    const struct {
        std::string text, options;
        int status;
        std::string message;
    } cases[] = {
        {"flyby-replay 9\nclock 5\n", "", 2, "bad.replay: line 1: replay version 9 is not known"},
        {"flyby-replay 1\nclock 5\nkey 10 54", "", 2, "bad.replay: line 3: the line is cut short"},
        {"flyby-replay 1\nclock 5\nkey 1 108 2\nline 3 ab\\x0d\nfile 2 00000000 6162\n", "", 2,
         "bad.replay: line 5: the file's bytes do not match their checksum"},
        {"flyby-replay 1\nclock 5\nsave orbisavA 0\n", "", 2,
         "bad.replay: line 3: a save follows its key"},
        {good, " 4", 2, "--replay takes the planet count from the recording"},
        {good, " --clock 7", 2, "--replay takes the clock from the recording"},
        {"", " --replay missing.replay", 1, "missing.replay: No such file or directory"},
        // An output on the replay would replace it.
        {good, " --trace ./bad.replay", 2, "--replay and --trace name the same file"},
        {good, " --record bad.replay", 2, "--replay and --record name the same file"},
        // Every output is opened before the window too.
        {good, " --record .", 1, ".: Is a directory"},
        {good, " --trace nodir/out.trace", 1, "nodir/out.trace: No such file or directory"},
    };
    for (const auto &c : cases) {
        std::ofstream(dir / "bad.replay", std::ios::binary) << c.text;
        // The replay named last is the one read.
        const std::string command = "cd '" + dir.string() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY '" FLYBY_BINARY
                                    "' --replay bad.replay --record rec.replay --trace out.trace" +
                                    c.options + " 2>stderr.txt";
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.text;
        const std::string err = slurp(dir / "stderr.txt");
        EXPECT_EQ(err.rfind("flyby: " + c.message, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(dir)) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"bad.replay", "stderr.txt"})) << c.text;
    }
    fs::remove_all(dir);
}

// Both programs read a replay as flyby-headless reads a key file: a regular
// file of at most 64 MiB, refused at once otherwise (a FIFO without a
// writer would block the open for ever).
TEST(RefusedReplay, ANonRegularOrHugeFileIsRefusedAtOnceByBothPrograms) {
    const fs::path dir =
        fs::temp_directory_path() / ("flyby-nonregular-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    { std::ofstream created(dir / "big"); }
    fs::resize_file(dir / "big", (65 << 20)); // sparse: costs no disk
    const struct {
        std::string name, reason;
    } cases[] = {
        {"pipe", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"sub", "not a regular file"},
        {"big", "larger than 64 MiB"},
    };
    const struct {
        const char *binary, *name;
    } programs[] = {{FLYBY_BINARY, "flyby"}, {FLYBY_HEADLESS, "flyby-headless"}};
    for (const auto &program : programs) {
        for (const auto &c : cases) {
            // Killed outright if it blocks: flyby's own SIGTERM handler
            // would let a blocked open go on.
            const std::string command =
                "cd '" + dir.string() +
                "' && env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 10 '" + program.binary +
                "' --replay " + c.name + " 2>stderr.txt";
            const int raw = std::system(command.c_str());
            EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << program.name << " " << c.name;
            EXPECT_EQ(slurp(dir / "stderr.txt"),
                      std::string(program.name) + ": " + c.name + ": " + c.reason + "\n");
        }
    }
    fs::remove_all(dir);
}

TEST_F(RecordedWindow, ARecordingFollowsTheRulesOfEveryOutput) {
    // Never over a file, through a link or not: refused before the window.
    std::ofstream(dir / "target") << "old";
    fs::create_symlink("target", dir / "link");
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY '" FLYBY_BINARY
                                "' --record link 3 2> err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(slurp(dir / "err.txt"),
              "flyby: link: already exists (a recording never replaces a file)\n");
    EXPECT_EQ(slurp(dir / "target"), "old");

    // Through a dangling link, which stays, to the file it names.
    fs::remove(dir / "target");
    flyby = startprogram({FLYBY_BINARY, "--record", "link", "3"});
    ASSERT_GT(flyby, 0);
    window = findwindow("flyby");
    ASSERT_NE(window, 0u) << "no flyby window showed";
    xdotool("windowfocus --sync " + std::to_string(window));
    pause(100);
    xdotool("key q");
    const std::optional<int> status = waitexit(flyby, 5);
    flyby = -1;
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(slurp(dir / "target").rfind("flyby-replay 1\nclock ", 0), 0u)
        << slurp(dir / "target");
}
