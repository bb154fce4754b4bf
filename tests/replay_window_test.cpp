// A run recorded in a real window with real keys replays headless to the
// same trace, and to the picture the window showed at the end.
#include "pngread.h"
#include "screen/palette.h"
#include "xsession.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    std::string title() const {
        std::string name = commandoutput("xdotool getwindowname " + std::to_string(window));
        return name.substr(0, name.find('\n'));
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
    pause(200);

    for (const char *key : {"6", "8", "5", "space", "Return", "s"}) {
        xdotool("key " + std::string(key));
        pause(150);
    }
    ASSERT_TRUE(presskeypad(XK_KP_9, true));
    pause(150);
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

    // And the window showed it, pixel for pixel at its scale.
    const rgbimage image = decodepng((dir / "headless.png").string());
    ASSERT_EQ(image.width, 640u);
    ASSERT_GE(shot.width, 640);
    const int scale = std::max(1, std::min(shot.width / 640, shot.height / 480));
    const int left = (shot.width - 640 * scale) / 2, top = (shot.height - 480 * scale) / 2;
    int differ = 0, lit = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const png_byte *p = &image.pixels[(static_cast<std::size_t>(y) * 640 + x) * 3];
            const std::uint32_t want = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            differ += shot.at(left + x * scale, top + y * scale) != want;
            lit += want != 0;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 300) << "the prompt and the trails after the load show";
}
