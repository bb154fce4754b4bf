// flyby in a real window on a private X server: real key events, the picture
// as the X server holds it, and every way a run ends.
#include "screen/display.h"
#include "screen/palette.h"
#include "screen/raster.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "xsession.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr int planets = 5;

std::uint32_t rgbof(int index) {
    const rgb &c = vgapalette[index];
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// Where each raster pixel shows in a window of the screenshot's size.
struct placement {
    int scale, left, top;
    explicit placement(const screenshot &shot)
        : scale(std::max(1, std::min(shot.width / screenwidth, shot.height / screenheight))),
          left((shot.width - screenwidth * scale) / 2),
          top((shot.height - screenheight * scale) / 2) {}
};

// The share of the planet outlines of the field seeded at clock that show
// light green in the screenshot. The outlines go into this process's own
// raster, drawn as flyby draws them.
double outlineshown(const screenshot &shot, std::time_t clock) {
    simstate s{};
    seedrandom(s, clock);
    s.planets.planetcount = planets;
    generateplanets(s);
    rasterclear();
    for (int i = 0; i < planets; ++i) {
        rastercircle(s.planets.planetx[i], s.planets.planety[i], s.planets.planetgm[i] / 1000,
                     planetcolour);
        rasterpixel(s.planets.planetx[i], s.planets.planety[i], planetcolour);
    }
    const placement at(shot);
    int outline = 0, green = 0;
    for (int y = 0; y < screenheight; ++y) {
        for (int x = 0; x < screenwidth; ++x) {
            if (display.pixel[y][x] == planetcolour) {
                ++outline;
                green +=
                    shot.at(at.left + x * at.scale, at.top + y * at.scale) == rgbof(planetcolour);
            }
        }
    }
    return outline ? static_cast<double>(green) / outline : 0;
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        before = std::time(nullptr);
        flyby = startprogram({FLYBY_BINARY, std::to_string(planets)});
        ASSERT_GT(flyby, 0);
        window = findwindow("flyby");
        after = std::time(nullptr);
        ASSERT_NE(window, 0u) << "no flyby window showed";
        xdotool("windowfocus --sync " + std::to_string(window));
        xdotool("mousemove --sync --window " + std::to_string(window) + " 100 100");
    }
    void TearDown() override {
        if (flyby > 0) {
            waitexit(flyby, 0); // never leave one running
        }
    }
    static void xdotool(const std::string &arguments) {
        commandoutput("xdotool " + arguments + " 2>&1");
    }
    std::string title() const {
        std::string name = commandoutput("xdotool getwindowname " + std::to_string(window));
        return name.substr(0, name.find('\n'));
    }
    // The picture as flyby must show it: the planets of the field that the
    // start time seeded in light green, every raster pixel a whole block of
    // one palette colour, and a trail over a good part of it.
    void checkpicture(const screenshot &shot) const {
        ASSERT_GE(shot.width, screenwidth) << "no screenshot";
        ASSERT_GE(shot.height, screenheight);
        double best = 0;
        for (std::time_t clock = before; clock <= after; ++clock) {
            best = std::max(best, outlineshown(shot, clock));
        }
        EXPECT_GE(best, 0.9) << "the planet outlines do not show in light green";

        const placement at(shot);
        int painted = 0, offpalette = 0;
        for (int y = 0; y < screenheight; ++y) {
            for (int x = 0; x < screenwidth; ++x) {
                const std::uint32_t shown = shot.at(at.left + x * at.scale, at.top + y * at.scale);
                const std::uint32_t corner = shot.at(at.left + x * at.scale + at.scale - 1,
                                                     at.top + y * at.scale + at.scale - 1);
                bool inpalette = false;
                for (int i = 0; i < 16; ++i) {
                    inpalette |= shown == rgbof(i);
                }
                offpalette += !inpalette || corner != shown;
                painted += shown != rgbof(0) && shown != rgbof(planetcolour);
            }
        }
        EXPECT_EQ(offpalette, 0);
        EXPECT_GT(painted, 1000) << "no trail shows";
    }
    bool stillflying() const { return waitpid(flyby, nullptr, WNOHANG) == 0; }
    std::optional<int> ended() {
        const std::optional<int> status = waitexit(flyby, 2.0);
        flyby = -1;
        return status;
    }

    xserver server;
    pid_t flyby = -1;
    unsigned long window = 0;
    std::time_t before = 0, after = 0;
};

} // namespace

TEST_F(Window, SteeringKeysFlyOnAndAnyOtherKeyEndsTheRun) {
    xdotool("key 6 5 Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(stillflying()) << "a steering key ended the run";

    const screenshot shot = takescreenshot(window);
    // The private desktop has room for twice the raster.
    EXPECT_EQ(shot.width, 2 * screenwidth);
    EXPECT_EQ(shot.height, 2 * screenheight);
    checkpicture(shot);

    xdotool("key q");
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, AResizedWindowShowsAWholeScaleCentredOnBlack) {
    const struct {
        int width, height, scale;
    } cases[] = {{1500, 1100, 2}, {1000, 1100, 1}, {1600, 1200, 2}};
    // At the top-left, so the whole window is on the private screen and in
    // its screenshot.
    xdotool("windowmove --sync " + std::to_string(window) + " 0 0");
    for (const auto &c : cases) {
        xdotool("windowsize --sync " + std::to_string(window) + " " + std::to_string(c.width) +
                " " + std::to_string(c.height));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const screenshot shot = takescreenshot(window);
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        const placement at(shot);
        EXPECT_EQ(at.scale, c.scale);
        int border = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const bool inside = x >= at.left && x < at.left + screenwidth * at.scale &&
                                    y >= at.top && y < at.top + screenheight * at.scale;
                border += !inside && shot.at(x, y) != rgbof(0);
            }
        }
        EXPECT_EQ(border, 0) << c.width << "x" << c.height << ": the border is not black";
        checkpicture(shot);
    }
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, TheWheelSetsThePaceAndIsNoKey) {
    EXPECT_EQ(title(), "flyby - unpaced");
    const struct {
        const char *clicks; // button 5 turns the wheel towards the user: slower
        const char *title;
    } cases[] = {
        {"5", "flyby - 100000 steps/s"}, {"5 5 5", "flyby - 100 steps/s"},
        {"5", "flyby - 100 steps/s"}, // no slower pace
        {"4 4 4 4", "flyby - unpaced"},  {"4", "flyby - unpaced"},
    };
    for (const auto &c : cases) {
        std::istringstream buttons(c.clicks);
        std::string button;
        while (buttons >> button) {
            xdotool("click " + button);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(title(), c.title) << c.clicks;
        ASSERT_TRUE(stillflying());
    }
    xdotool("key Escape");
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, TheKeypadKicksWithNumLockOnAndIsACursorKeyWithItOff) {
    for (const unsigned long key : {XK_KP_6, XK_KP_8, XK_KP_5}) {
        ASSERT_TRUE(presskeypad(key, true));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(stillflying()) << "a keypad digit ended the run";
    ASSERT_TRUE(presskeypad(XK_KP_8, false)); // 0 and 72: no command
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, TheCloseButtonEndsTheRun) {
    ASSERT_TRUE(closewindow(window));
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, AnInterruptEndsTheRun) {
    kill(flyby, SIGINT);
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, AHangupEndsTheRun) {
    kill(flyby, SIGHUP);
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, ATerminateSignalEndsTheRun) {
    kill(flyby, SIGTERM);
    EXPECT_EQ(ended(), 0);
}

TEST(WindowlessRun, NoDisplayIsAOneLineErrorAndStatus1) {
    const std::string errfile = ::testing::TempDir() + "flyby-nodisplay.err";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const pid_t pid = startprogram({FLYBY_BINARY}, errfile);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitexit(pid, 10), 1);
    std::ifstream err(errfile);
    std::stringstream text;
    text << err.rdbuf();
    const std::string message = text.str();
    EXPECT_EQ(message.rfind("flyby: cannot open a window: ", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

TEST(WindowlessRun, HelpAndVersionNeedNoDisplay) {
    unsetenv("DISPLAY");
    const std::string flyby = FLYBY_BINARY;
    const struct {
        const char *option, *starts;
    } cases[] = {{"--help", "Usage: flyby [N]"}, {"--version", "flyby " FLYBY_VERSION "\n"}};
    for (const auto &c : cases) {
        const std::string out = commandoutput(flyby + " " + c.option + "; echo status $?");
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
        EXPECT_NE(out.find("status 0\n"), std::string::npos) << out;
    }
}
