// flyby in a real window on a private X server: real key events, the picture
// as the X server holds it, and every way a run ends.
#include "screen/display.h"
#include "screen/overlay.h"
#include "screen/raster.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "slurp.h"
#include "vgacolours.h"
#include "xsession.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int planets = 5;

constexpr const char *keyhint =
    "keypad steers, 5 stops, space relaunches, S saves, L loads, other keys quit";

std::uint32_t rgbof(int index) {
    return standardvga[index];
}

// Where each raster pixel shows in a window of the screenshot's size: at the
// largest whole scale, or filling it (full screen) at the largest scale,
// whole or not, where a pixel's colour is sampled at its middle.
struct placement {
    bool whole;
    double scale;
    int left, top;
    explicit placement(const screenshot &shot, bool fill = false) {
        const double fits = std::min(static_cast<double>(shot.width) / screenwidth,
                                     static_cast<double>(shot.height) / screenheight);
        scale = std::max(1.0, fill ? fits : std::floor(fits));
        whole = scale == std::floor(scale);
        left = (shot.width - static_cast<int>(std::lround(screenwidth * scale))) / 2;
        top = (shot.height - static_cast<int>(std::lround(screenheight * scale))) / 2;
    }
    int x(int rasterx) const { return left + at(rasterx); }
    int y(int rastery) const { return top + at(rastery); }
    int at(int raster) const {
        return static_cast<int>(whole ? raster * scale : std::floor((raster + 0.5) * scale));
    }
};

// The share of the planet outlines of the field seeded at clock that show
// light green in the screenshot. The outlines go into this process's own
// raster, drawn as flyby draws them.
double outlineshown(const screenshot &shot, std::time_t clock, bool fill) {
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
    const placement at(shot, fill);
    // The bottom rows are the overlay's while the first hint and the
    // control strip show there.
    constexpr int overlaytop = screenheight - stripheight - 2 * (glyphheight + 2) - 4;
    int outline = 0, green = 0;
    for (int y = 0; y < overlaytop; ++y) {
        for (int x = 0; x < screenwidth; ++x) {
            if (display.pixel[y][x] == planetcolour) {
                ++outline;
                green += shot.at(at.x(x), at.y(y)) == rgbof(planetcolour);
            }
        }
    }
    return outline ? static_cast<double>(green) / outline : 0;
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        launch();
    }
    void TearDown() override {
        if (flyby > 0) {
            waitexit(flyby, 0); // never leave one running
        }
        std::remove(errfile.c_str());
        rmdir(directory.c_str());
    }
    // Starts flyby and waits for its window, mapped, focused and under the
    // pointer.
    void launch(const std::vector<std::string> &options = {},
                const std::vector<std::string> &count = {std::to_string(planets)}) {
        std::vector<std::string> args = {FLYBY_BINARY};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), count.begin(), count.end());
        ASSERT_TRUE(mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST);
        before = std::time(nullptr);
        flyby = startprogram(args, errfile, directory);
        ASSERT_GT(flyby, 0);
        window = findwindow("flyby");
        after = std::time(nullptr);
        ASSERT_NE(window, 0u) << "no flyby window showed; its stderr: " << slurp(errfile);
        xdotool("windowfocus --sync " + std::to_string(window));
        // Away first: a move with --sync waits for the pointer to move, and
        // the window of an earlier run may have left it on the spot.
        xdotool("mousemove 0 0");
        xdotool("mousemove --sync --window " + std::to_string(window) + " 100 100");
    }
    static void xdotool(const std::string &arguments) {
        commandoutput("xdotool " + arguments + " 2>&1");
    }
    // The title without the seed at its end, which the run's start time sets.
    std::string title() const {
        const std::string name = fulltitle();
        const std::size_t seed = name.rfind(" - seed ");
        return seed == std::string::npos ? name : name.substr(0, seed);
    }
    std::string fulltitle() const {
        std::string name = commandoutput("xdotool getwindowname " + std::to_string(window));
        return name.substr(0, name.find('\n'));
    }
    // What is wrong with the picture as flyby must show it (nothing: empty):
    // the planets of the field that the start time seeded in light green,
    // every raster pixel a whole block of one palette colour, and a trail
    // over a good part of it.
    std::string picturefaults(const screenshot &shot) const {
        if (shot.width < screenwidth || shot.height < screenheight) {
            return "no screenshot of the whole picture";
        }
        double best = 0;
        for (std::time_t clock = before; clock <= after; ++clock) {
            best = std::max(best, outlineshown(shot, clock, fill));
        }
        std::string faults;
        if (best < 0.9) {
            faults += "the planet outlines do not show in light green; ";
        }
        const placement at(shot, fill);
        const int last = static_cast<int>(at.scale) - 1; // of a whole block
        int painted = 0, offpalette = 0;
        for (int y = 0; y < screenheight; ++y) {
            for (int x = 0; x < screenwidth; ++x) {
                const std::uint32_t shown = shot.at(at.x(x), at.y(y));
                const std::uint32_t corner =
                    at.whole ? shot.at(at.x(x) + last, at.y(y) + last) : shown;
                bool inpalette = false;
                for (int i = 0; i < 16; ++i) {
                    inpalette |= shown == rgbof(i);
                }
                offpalette += !inpalette || corner != shown;
                painted += shown != rgbof(0) && shown != rgbof(planetcolour);
            }
        }
        if (offpalette != 0) {
            faults += std::to_string(offpalette) + " pixels off the palette or not whole blocks; ";
        }
        if (painted <= 1000) {
            faults += "no trail shows; ";
        }
        return faults;
    }
    // Waits until the window is width x height and shows the picture in
    // full (the trail takes a moment to grow); the faults of the last look.
    std::string waitpicture(int width, int height, screenshot &shot, double seconds = 5) const {
        std::string faults;
        waitfor(
            [&] {
                shot = takescreenshot(window);
                faults = shot.width != width || shot.height != height
                             ? "the window is " + std::to_string(shot.width) + "x" +
                                   std::to_string(shot.height)
                             : picturefaults(shot);
                return faults.empty();
            },
            seconds);
        return faults;
    }
    // Waits until the picture differs from shot: the flight goes on.
    bool picturechanges(const screenshot &shot) const {
        return waitfor([&] { return takescreenshot(window).rgb != shot.rgb; }, 5);
    }
    // Alt+Enter and again: full screen and back show the whole picture,
    // in full screen filling it (the private screen is 1600x1200: 2.5
    // times the raster), or with --whole-scale centred at the largest whole
    // scale; in the window at the largest whole scale.
    void fullscreenandback() {
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(whole ? "--whole-scale" : "filling");
            const std::vector<std::string> options =
                whole ? std::vector<std::string>{"--whole-scale"} : std::vector<std::string>{};
            if (whole) {
                launch(options);
            }
            screenshot shot;
            EXPECT_EQ(waitpicture(2 * screenwidth, 2 * screenheight, shot), "") << "at the start";
            xdotool("key alt+Return");
            fill = !whole;
            EXPECT_EQ(waitpicture(1600, 1200, shot), "") << "full screen";
            fill = false;
            xdotool("key alt+Return");
            EXPECT_EQ(waitpicture(2 * screenwidth, 2 * screenheight, shot), "") << "back";
            ASSERT_TRUE(stillflying());
            xdotool("key q");
            EXPECT_EQ(ended(), 0);

            std::vector<std::string> started = options;
            started.emplace_back("--fullscreen");
            launch(started);
            fill = !whole;
            EXPECT_EQ(waitpicture(1600, 1200, shot), "") << "started full screen";
            fill = false;
            xdotool("key alt+Return");
            EXPECT_EQ(waitpicture(2 * screenwidth, 2 * screenheight, shot), "")
                << "back from the start";
            xdotool("key q");
            EXPECT_EQ(ended(), 0);
        }
    }
    // Pixels of the picture in the screenshot that show one of colours,
    // counted in raster pixels, in rows [y0, y1) of the raster.
    int countcolours(const screenshot &shot, std::initializer_list<int> colours, int y0 = 0,
                     int y1 = screenheight) const {
        const placement at(shot, fill);
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < screenwidth; ++x) {
                const std::uint32_t shown = shot.at(at.x(x), at.y(y));
                for (const int c : colours) {
                    count += shown == rgbof(c);
                }
            }
        }
        return count;
    }
    // The overlay in full screen, where the title cannot be seen: the note
    // of a save along the bottom, the help card, the probe marker.
    void overlayinfullscreen() {
        xdotool("key q");
        EXPECT_EQ(ended(), 0);
        launch({"--fullscreen", "--pace", "100", "--clock", "1000"});
        fill = true;
        screenshot shot;
        ASSERT_TRUE(waitfor(
            [&] {
                shot = takescreenshot(window);
                return shot.width == 1600 && countcolours(shot, {planetcolour}) > 100;
            },
            3))
            << "not full screen: " << shot.width;
        // The control strip, shown as the pointer came, goes after a few idle
        // seconds; the first hint stays a while and the note comes under it.
        EXPECT_TRUE(waitfor(
            [&] {
                shot = takescreenshot(window);
                return countcolours(shot, {overlayframe}, screenheight - stripheight) < 50;
            },
            6))
            << "the strip stays";
        const int bottom = countcolours(shot, {15}, screenheight - 40);
        xdotool("key s");
        EXPECT_TRUE(waitfor(
            [&] {
                return countcolours(takescreenshot(window), {15}, screenheight - 40) > bottom + 100;
            },
            2))
            << "no note of the save along the bottom";
        // Above the notes, whose text changes with Scroll Lock's own.
        const int markerpixels = countcolours(takescreenshot(window), {15, 14}, 0, 440);
        xdotool("key Scroll_Lock");
        EXPECT_TRUE(waitfor(
            [&] {
                return countcolours(takescreenshot(window), {15, 14}, 0, 440) < markerpixels - 60;
            },
            2))
            << "Scroll Lock did not take the marker away";
        xdotool("click 3");
        EXPECT_TRUE(waitfor(
            [&] {
                // The card's frame and its text, in the middle rows.
                const screenshot card = takescreenshot(window);
                return countcolours(card, {7}, 100, 380) > 1000 &&
                       countcolours(card, {15}, 100, 380) > 2000;
            },
            2))
            << "no help card";
        xdotool("click 3");
        EXPECT_TRUE(
            waitfor([&] { return countcolours(takescreenshot(window), {7}, 100, 380) < 100; }, 2))
            << "the card stays";
        ASSERT_TRUE(stillflying()) << "a mouse button or Scroll Lock ended the run";
        xdotool("key Escape");
        EXPECT_EQ(ended(), 0);
        std::remove((directory + "orbisavA").c_str());
    }
    bool stillflying() const { return waitpid(flyby, nullptr, WNOHANG) == 0; }
    // True when flyby is still running after seconds: what a crash would
    // have ended by then.
    bool survives(double seconds) {
        int status = 0;
        if (exitswithin(flyby, seconds, status)) {
            flyby = -1;
            ADD_FAILURE() << "flyby ended with status " << status << ": " << slurp(errfile);
            return false;
        }
        return true;
    }
    std::optional<int> ended(double seconds = 2.0) {
        const std::optional<int> status = waitexit(flyby, seconds);
        flyby = -1;
        return status;
    }

    xserver server;
    // Of this test process alone: ctest runs several at once.
    const std::string directory =
        ::testing::TempDir() + "flyby-window-" + std::to_string(getpid()) + "/";
    const std::string errfile = directory + "stderr";
    pid_t flyby = -1;
    unsigned long window = 0;
    std::time_t before = 0, after = 0;
    bool fill = false; // the picture fills the window: full screen
};

} // namespace

TEST_F(Window, SteeringKeysFlyOnAndAnyOtherKeyEndsTheRun) {
    const screenshot start = takescreenshot(window);
    xdotool("key 6 5 Return");
    EXPECT_TRUE(picturechanges(start));
    ASSERT_TRUE(stillflying()) << "a steering key ended the run";

    // The private desktop has room for twice the raster.
    screenshot shot;
    EXPECT_EQ(waitpicture(2 * screenwidth, 2 * screenheight, shot), "");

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
        screenshot shot;
        EXPECT_EQ(waitpicture(c.width, c.height, shot), "") << c.width << "x" << c.height;
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        const placement at(shot);
        EXPECT_EQ(at.scale, c.scale);
        const int scale = static_cast<int>(at.scale);
        int border = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const bool inside = x >= at.left && x < at.left + screenwidth * scale &&
                                    y >= at.top && y < at.top + screenheight * scale;
                border += !inside && shot.at(x, y) != rgbof(0);
            }
        }
        EXPECT_EQ(border, 0) << c.width << "x" << c.height << ": the border is not black";
    }
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
}

// A hidden window draws nothing; once it shows again it is drawn whole.
TEST_F(Window, AWindowShownAgainIsDrawnWhole) {
    const std::string id = std::to_string(window);
    xdotool("windowunmap --sync " + id);
    ASSERT_TRUE(survives(0.2));
    xdotool("windowmap --sync " + id);
    screenshot shot;
    EXPECT_EQ(waitpicture(2 * screenwidth, 2 * screenheight, shot), "");
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
}

// No window manager holds the window to its minimum size here: any size
// may come, smaller than the picture or far larger than the screen, and
// sizes may change faster than frames are sent.
TEST_F(Window, NoWindowSizeEndsTheRun) {
    const std::string id = std::to_string(window);
    xdotool("windowmove --sync " + id + " 0 0");
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {639, 479}, {700, 470}, {500, 600}, {5000, 4000}, {607, 480}};
    for (const auto &size : sizes) {
        xdotool("windowsize --sync " + id + " " + std::to_string(size.width) + " " +
                std::to_string(size.height));
        ASSERT_TRUE(survives(0.3)) << size.width << "x" << size.height;
    }
    std::string quick;
    for (int i = 0; i < 60; ++i) {
        quick += " windowsize " + id + " " + std::to_string(1 + i * 53 % 1700) + " " +
                 std::to_string(1 + i * 37 % 1300);
    }
    xdotool(quick.substr(1));
    ASSERT_TRUE(survives(0.5)) << "quick resizes";

    xdotool("windowsize --sync " + id + " 1280 960");
    screenshot shot;
    EXPECT_EQ(waitpicture(1280, 960, shot), "");
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, TheWheelSetsThePaceAndIsNoKey) {
    EXPECT_EQ(title(), std::string("flyby - 10000 steps/s - ") + keyhint);
    const struct {
        const char *clicks; // button 5 turns the wheel towards the user: slower
        const char *title;
    } cases[] = {
        {"4", "flyby - 100000 steps/s - "},
        {"4", "flyby - unpaced - "},
        {"4", "flyby - unpaced - "}, // no faster pace
        {"5 5 5", "flyby - 3000 steps/s - "},
        {"5", "flyby - 1000 steps/s - "},
        {"5", "flyby - 300 steps/s - "},
        {"5", "flyby - 100 steps/s - "},
        {"5", "flyby - 100 steps/s - "},
        {"4 4 4 4", "flyby - 10000 steps/s - "}, // the default is one of the notches
    };
    for (const auto &c : cases) {
        std::istringstream buttons(c.clicks);
        std::string button;
        while (buttons >> button) {
            xdotool("click " + button);
        }
        EXPECT_TRUE(waitfor([&] { return title() == c.title + std::string(keyhint); }, 2))
            << c.clicks << ": " << title();
        ASSERT_TRUE(stillflying());
    }
    xdotool("key Escape");
    EXPECT_EQ(ended(), 0);
}

// After a save or a failed load the title says what happened, for a few
// seconds; the picture stays as the program drew it.
TEST_F(Window, TheTitleSaysWhatASaveOrALoadDid) {
    const std::string saved = directory + "orbisavA";
    std::remove(saved.c_str());
    xdotool("key s");
    EXPECT_TRUE(waitfor([&] { return title() == "flyby - 10000 steps/s - saved orbisavA"; }, 2))
        << title();
    EXPECT_EQ(std::remove(saved.c_str()), 0) << "no orbisavA in flyby's directory";
    xdotool("key l");
    xdotool("type --delay 20 nothere");
    xdotool("key Return");
    EXPECT_TRUE(waitfor(
        [&] {
            return title() ==
                   "flyby - 10000 steps/s - cannot load \"nothere\": No such file or directory";
        },
        2))
        << title();
    EXPECT_TRUE(
        waitfor([&] { return title() == std::string("flyby - 10000 steps/s - ") + keyhint; }, 6))
        << "the note stays: " << title();
    xdotool("key Escape");
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(slurp(errfile), "flyby: cannot load \"nothere\": No such file or directory\n");
}

// Options come before the planet count, which then reads what is left.
TEST_F(Window, OptionsSetThePaceTheScaleAndTheClock) {
    const struct {
        std::vector<std::string> options;
        const char *title;
        int width;
    } cases[] = {
        {{"--pace", "max"}, "flyby - unpaced - ", 1280},
        {{"--pace", "25000", "--scale", "1"}, "flyby - 25000 steps/s - ", 640},
        {{"--scale", "2", "--pace", "max", "--clock", "1000"}, "flyby - unpaced - ", 1280},
        {{"--scale", "3"}, "flyby - 10000 steps/s - ", 1280}, // 1600x1200 fits 2 at most
    };
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
    for (const auto &c : cases) {
        launch(c.options);
        EXPECT_EQ(title(), c.title + std::string(keyhint));
        screenshot shot = takescreenshot(window);
        EXPECT_EQ(shot.width, c.width);
        if (c.options.back() == "1000") {
            before = after = 1000; // the field seeded at 1000 shows
            EXPECT_EQ(waitpicture(c.width, c.width * 3 / 4, shot), "");
        }
        xdotool("key Escape");
        EXPECT_EQ(ended(), 0);
        EXPECT_EQ(slurp(errfile), c.options[1] == "3" ? "flyby: --scale 3 does not fit the "
                                                        "desktop's 1600x1200: scale 2\n"
                                                      : "");
    }
    // A lone -5 is a planet count, not an option: no planets, where five
    // show within a few frames.
    for (const char *count : {"5", "-5"}) {
        launch({"--pace", "max"}, {count});
        const bool planetsshow = waitfor(
            [&] {
                const screenshot shot = takescreenshot(window);
                return std::count(shot.rgb.begin(), shot.rgb.end(), rgbof(planetcolour)) > 0;
            },
            1);
        EXPECT_EQ(planetsshow, std::string(count) == "5") << count;
        xdotool("key q");
        EXPECT_EQ(ended(), 0);
    }
}

// The keypad gives its digits with Num Lock off as with it on; the
// recording holds the codes the run read.
TEST_F(Window, TheKeypadGivesItsDigitsWhateverNumLockSays) {
    waitexit(flyby, 0);
    const std::string record = directory + "keypad.replay";
    launch({"--record", record});
    const screenshot start = takescreenshot(window);
    // Other keys with Num Lock off than with it on: a press of a key whose
    // release the window has not seen yet comes as a repeat.
    for (const unsigned long key : {XK_KP_6, XK_KP_8, XK_KP_5}) {
        ASSERT_TRUE(presskeypad(key, true));
    }
    for (const unsigned long key : {XK_KP_4, XK_KP_2, XK_KP_9}) {
        ASSERT_TRUE(presskeypad(key, false));
    }
    EXPECT_TRUE(picturechanges(start));
    ASSERT_TRUE(stillflying()) << "a keypad key ended the run: " << slurp(errfile);
    xdotool("key 6");                               // the top row too
    ASSERT_TRUE(presskeypad(XK_KP_Decimal, false)); // "." has no command
    EXPECT_EQ(ended(), 0);
    std::istringstream lines(slurp(record));
    std::vector<int> read;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        long long steps = 0;
        int code = 0;
        if (words >> word && word == "key" && words >> steps >> code) {
            read.push_back(code);
        }
    }
    EXPECT_EQ(read, (std::vector<int>{'6', '8', '5', '4', '2', '9', '6', '.'}));
    std::remove(record.c_str());
}

// The Pause key and the middle button stop the flight until the next key,
// which the run does not read; the recording keeps the pause as time
// between two keys with few steps between them.
TEST_F(Window, PauseStopsTheFlightUntilTheNextKey) {
    waitexit(flyby, 0);
    for (const char *pause : {"key Pause", "click 2"}) {
        const std::string record = directory + "paused.replay";
        launch({"--record", record, "--pace", "1000"});
        xdotool("key 6");
        // As on DOS a pause keeps what is in the key buffer until it ends, and
        // a click pauses at once: give the run time to read the 6 first.
        usleep(300 * 1000);
        xdotool(pause);
        EXPECT_TRUE(waitfor([&] { return title().find("paused") != std::string::npos; }, 2))
            << pause << ": " << title();
        usleep(1500 * 1000);
        xdotool("key 8"); // goes on, and is not read
        EXPECT_TRUE(waitfor([&] { return title().find("going on") != std::string::npos; }, 2))
            << pause << ": " << title();
        xdotool("key 4");
        ASSERT_TRUE(stillflying()) << pause;
        xdotool("key Escape");
        EXPECT_EQ(ended(), 0) << pause;
        std::istringstream lines(slurp(record));
        std::vector<std::vector<long long>> keys; // steps, code, ms
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string word;
            long long steps = 0, code = 0, ms = 0;
            if (words >> word && word == "key" && words >> steps >> code >> ms) {
                keys.push_back({steps, code, ms});
            }
        }
        ASSERT_EQ(keys.size(), 3u) << pause << ": " << slurp(record);
        EXPECT_EQ(keys[1][1], '4') << pause;
        EXPECT_EQ(keys[2][1], 27) << pause;
        const long long ms = keys[1][2] - keys[0][2];
        EXPECT_GE(ms, 1500) << pause;
        EXPECT_LT(keys[1][0], ms - 1000) << pause << ": steps ran through the pause";
        std::remove(record.c_str());
    }
}

// The window carries flyby's icon, the 64-pixel rendering of data/flyby.svg: the planet
// in the middle, the probe at the top right, and a transparent ground round them.
TEST_F(Window, TheWindowHasFlybysIcon) {
    const iconimage icon = windowicon(window);
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    const auto at = [&](int x, int y) { return icon.argb[static_cast<std::size_t>(y * 64 + x)]; };
    EXPECT_EQ(at(30, 36), 0xff55ff55u) << "the planet, light green";
    EXPECT_EQ(at(51, 12), 0xffffffffu) << "the probe, white";
    for (const auto &[x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{40, 50}}) {
        EXPECT_EQ(at(x, y) >> 24, 0u) << "a ground pixel at " << x << "," << y;
    }
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
}

// The launcher names the window's class, so that a dock shows the running window on it.
TEST_F(Window, TheLauncherNamesTheWindowsClass) {
    std::istringstream entry(slurp(FLYBY_DESKTOP));
    std::string line, named;
    while (std::getline(entry, line)) {
        if (line.rfind("StartupWMClass=", 0) == 0) {
            named = line.substr(line.find('=') + 1);
        }
    }
    EXPECT_EQ(named, "flyby") << FLYBY_DESKTOP;
    EXPECT_EQ(windowclass(window), named);
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
}

TEST_F(Window, TheCloseButtonEndsTheRun) {
    ASSERT_TRUE(closewindow(window));
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(slurp(errfile), "") << "the close button ends quietly";
}

// A key without a command ends the run with one line that names it and
// tells how to fly the field again; Escape ends it quietly. The title
// shows the seed all along.
TEST_F(Window, AKeyThatEndsTheRunIsNamedWithTheSeed) {
    const std::string name = fulltitle();
    const long long seed = std::atoll(name.substr(name.rfind(" - seed ") + 8).c_str());
    EXPECT_TRUE(seed >= before && seed <= after) << name;
    xdotool("key F1");
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(slurp(errfile), "flyby: ended by F1 (seed " + std::to_string(seed) +
                                  ": flyby --clock " + std::to_string(seed) +
                                  " 5 flies this field again)\n");
    const struct {
        std::vector<std::string> options, count;
        const char *keys; // for xdotool, or "" for keypad . with Num Lock off
        const char *line;
    } cases[] = {
        {{"--clock", "1000"}, {"5"}, "Escape", ""},
        {{"--clock", "1000"},
         {"7"},
         "q",
         "flyby: ended by q (seed 1000: flyby --clock 1000 7 "
         "flies this field again)\n"},
        {{"--clock", "-3"},
         {},
         "ctrl+c",
         "flyby: ended by Ctrl+C (seed -3: flyby --clock -3 "
         "flies this field again)\n"},
        {{"--clock", "1000", "--"},
         {"--3 x"},
         "Up",
         "flyby: ended by Up (seed 1000: flyby --clock 1000 -- '--3 x' flies this field again)\n"},
        {{"--clock", "1000"},
         {"2"},
         "",
         "flyby: ended by Keypad . (seed 1000: flyby --clock 1000 "
         "2 flies this field again)\n"},
        // Keys that come before are not the one that ended the run.
        {{"--clock", "1000"},
         {"2"},
         "6 8 Shift+F2",
         "flyby: ended by Shift+F2 (seed 1000: flyby "
         "--clock 1000 2 flies this field again)\n"},
    };
    for (const auto &c : cases) {
        launch(c.options, c.count);
        EXPECT_EQ(fulltitle().substr(fulltitle().rfind(" - ")), " - seed " + c.options[1]);
        if (*c.keys) {
            xdotool(std::string("key ") + c.keys);
        } else {
            ASSERT_TRUE(presskeypad(XK_KP_Decimal, false));
        }
        EXPECT_EQ(ended(), 0) << c.keys;
        EXPECT_EQ(slurp(errfile), c.line) << c.keys;
    }
}

// An interrupt, a termination and the terminal hanging up all end the run
// as the close button does.
TEST_F(Window, ASignalEndsTheRun) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (flyby < 0) {
            launch();
        }
        kill(flyby, signal);
        EXPECT_EQ(ended(), 0) << strsignal(signal);
        EXPECT_EQ(slurp(errfile), "") << strsignal(signal);
    }
}

// The window system failing under flyby ends the run at once, with one
// line and status 1: the X server going away (a desktop session ending, a
// crash), or refusing a request (here: another client destroyed the window).
TEST_F(Window, ALostOrFailingXServerEndsTheRunWithOneLine) {
    ASSERT_TRUE(destroywindow(window));
    EXPECT_EQ(ended(1.0), 1);
    const std::string failed = slurp(errfile);
    EXPECT_EQ(failed.rfind("flyby: X error: ", 0), 0u) << failed;
    EXPECT_EQ(std::count(failed.begin(), failed.end(), '\n'), 1) << failed;

    // Flying, and waiting at the load prompt, where the window waits for
    // events instead of looking now and then.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int signal = attempt % 2 ? SIGKILL : SIGTERM;
        xserver own; // DISPLAY names it from here on
        ASSERT_TRUE(own.running());
        launch();
        if (attempt >= 4) {
            xdotool("key l");
            // The flight stands still at the prompt.
            screenshot last = takescreenshot(window);
            EXPECT_TRUE(waitfor(
                [&] {
                    screenshot now = takescreenshot(window);
                    std::swap(now, last);
                    return now.rgb == last.rgb;
                },
                2));
        }
        own.stop(signal);
        EXPECT_EQ(ended(1.0), 1) << strsignal(signal);
        EXPECT_EQ(slurp(errfile), "flyby: lost the connection to the X server\n")
            << strsignal(signal);
    }
}

TEST_F(Window, FullScreenAndBackShowTheWholePicture) {
    fullscreenandback();
}

class ManagedWindow : public Window {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        ASSERT_TRUE(server.startmanager()) << "openbox did not start";
        launch();
    }
};

TEST_F(ManagedWindow, FullScreenAndBackShowTheWholePicture) {
    fullscreenandback();
}

TEST_F(Window, TheOverlayShowsInFullScreen) {
    overlayinfullscreen();
}

TEST_F(ManagedWindow, TheOverlayShowsInFullScreen) {
    overlayinfullscreen();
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

// A usage error opens no window: one line and status 2, even with a display.
TEST_F(Window, AnUnknownOptionIsAUsageError) {
    xdotool("key q");
    EXPECT_EQ(ended(), 0);
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--x"}, "flyby: unknown option --x (see flyby --help)\n"},
        {{"--pace"}, "flyby: --pace needs a value (see flyby --help)\n"},
        {{"--pace", "fast"},
         "flyby: --pace takes steps a second (1 to 1000000000) or max, not 'fast' (see flyby "
         "--help)\n"},
        {{"--pace", "1000000001"},
         "flyby: --pace takes steps a second (1 to 1000000000) or max, not '1000000001' (see "
         "flyby --help)\n"},
        {{"--scale", "0", "5"},
         "flyby: --scale takes a whole number from 1 to 16, not '0' (see flyby --help)\n"},
        {{"5", "--clock", "soon"},
         "flyby: --clock takes whole seconds, not 'soon' (see flyby --help)\n"},
        {{"--record", "run.orbirun", "--trace", "./run.orbirun"},
         "flyby: --trace and --record name the same file\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {FLYBY_BINARY};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const pid_t pid = startprogram(args, errfile);
        EXPECT_EQ(waitexit(pid, 5), 2) << c.args[0];
        EXPECT_EQ(slurp(errfile), c.message);
        EXPECT_EQ(commandoutput("xdotool search --onlyvisible --name '^flyby' 2>/dev/null"), "");
    }
}

TEST(WindowlessRun, HelpAndVersionNeedNoDisplay) {
    unsetenv("DISPLAY");
    const struct {
        const char *command, *starts;
    } cases[] = {
        {FLYBY_BINARY " --help", "Usage: flyby [OPTION...] [N]"},
        // Anywhere on the line, as flyby-headless takes it.
        {FLYBY_BINARY " --help 5", "Usage: flyby [OPTION...] [N]"},
        {FLYBY_BINARY " --pace max 5 --version", "flyby " FLYBY_VERSION "\n"},
        {FLYBY_BINARY " --version", "flyby " FLYBY_VERSION "\n"},
        {FLYBY_HEADLESS " --version", "flyby-headless " FLYBY_VERSION "\nflight step: "},
    };
    for (const auto &c : cases) {
        const std::string out = commandoutput(std::string(c.command) + "; echo status $?");
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
        EXPECT_NE(out.find("status 0\n"), std::string::npos) << out;
    }
    // Help names every key that does something and says what the rest do.
    const std::string help = commandoutput(FLYBY_BINARY " --help");
    for (const char *word : {"S or s saves", "L or l", "Every other key (arrows, Escape, F-keys",
                             "--pace N|max", "--fullscreen", "--scale N", "--clock S"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}
