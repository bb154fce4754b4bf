// What the window offers past the keyboard, on a private X server: the
// control strip, full screen that fills any screen, the first hint, game
// controllers, the replay's pace and the gallery.
#include "overlayline.h"
#include "screen/overlay.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "slurp.h"
#include "vgacolours.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

std::uint32_t rgbof(int index) {
    return standardvga[index];
}

bool inpalette(std::uint32_t colour) {
    for (int i = 0; i < 16; ++i) {
        if (colour == rgbof(i)) {
            return true;
        }
    }
    return false;
}

// The key codes a recording read, in order.
std::vector<int> recordedkeys(const std::string &file) {
    std::istringstream lines(slurp(file));
    std::vector<int> keys;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        long long steps = 0;
        int code = 0;
        if (words >> word && word == "key" && words >> steps >> code) {
            keys.push_back(code);
        }
    }
    return keys;
}

std::vector<fs::path> pictures(const fs::path &dir) {
    std::vector<fs::path> found;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("flyby-", 0) == 0 && entry.path().extension() == ".png") {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Runs flyby in a directory of its own, on an X server of the screen asked.
class Controls : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        dir = fs::temp_directory_path() / ("flyby-controls-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (flyby > 0) {
            waitexit(flyby, 0);
        }
        fs::remove_all(dir);
    }
    void screen(const std::string &size, bool manager = false) {
        server.reset();
        server = std::make_unique<xserver>(size);
        ASSERT_TRUE(server->running());
        if (manager) {
            ASSERT_TRUE(server->startmanager()) << "openbox did not start";
        }
    }
    // Starts flyby with args and waits for its window, focused. The
    // pointer is left where it was: moving it shows the strip.
    void launch(const std::vector<std::string> &args) {
        std::vector<std::string> line = {FLYBY_BINARY};
        line.insert(line.end(), args.begin(), args.end());
        flyby = startprogram(line, errfile(), dir.string());
        ASSERT_GT(flyby, 0);
        window = findwindow("flyby");
        ASSERT_NE(window, 0u) << "no flyby window: " << slurp(errfile());
        xdotool("windowfocus --sync " + std::to_string(window));
    }
    std::string errfile() const { return (dir / "stderr").string(); }
    std::string title() const {
        std::string name = commandoutput("xdotool getwindowname " + std::to_string(window));
        return name.substr(0, name.find('\n'));
    }
    std::optional<int> ended(double seconds = deadline) {
        const std::optional<int> status = waitexit(flyby, seconds);
        flyby = -1;
        return status;
    }
    // The window point of the middle of the strip's button labelled label,
    // the strip laid out as the window lays it out.
    std::pair<int, int> button(const std::string &label, const screenshot &shot, bool fill,
                               bool gallery = false) const {
        std::vector<std::string> labels = {"Save PNG", "Pause", "Pace -",     "Pace +",
                                           "Marker",   "Help",  "Full screen"};
        if (fill) {
            labels.back() = "Window";
        }
        if (gallery) {
            labels.emplace_back("Next");
        }
        std::vector<stripbutton> strip;
        int which = -1;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            strip.push_back({labels[i].c_str(), false});
            which = labels[i] == label ? static_cast<int>(i) : which;
        }
        const int y = 480 - stripheight / 2;
        int first = -1, last = -1;
        for (int x = 0; x < 640; ++x) {
            if (stripat(strip.data(), static_cast<int>(strip.size()), x, y) == which) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        const layout at(shot, fill);
        return {at.x((first + last) / 2.0 + 0.5), at.y(y + 0.5)};
    }
    void click(std::pair<int, int> at) const {
        xdotool("mousemove --sync --window " + std::to_string(window) + " " +
                std::to_string(at.first) + " " + std::to_string(at.second));
        xdotool("click 1");
    }
    // The pointer moved over the window: the strip shows.
    void showstrip() const {
        xdotool("mousemove --sync --window " + std::to_string(window) + " 300 200");
        xdotool("mousemove --sync --window " + std::to_string(window) + " 310 210");
    }

    std::unique_ptr<xserver> server = std::make_unique<xserver>();
    fs::path dir;
    pid_t flyby = -1;
    unsigned long window = 0;
};

} // namespace

// In full screen the picture fills the screen's height (or width) with its
// shape kept; every output pixel that lies inside one raster pixel shows
// that pixel's palette colour, so the blocks stay sharp and only the pixels
// across an edge between two are mixed. --whole-scale keeps whole factors.
TEST_F(Controls, FullScreenFillsAnyScreenWithSharpPixels) {
    const struct {
        const char *screen;
        bool manager, whole;
    } cases[] = {
        {"1280x800x24", false, false},
        {"1366x768x24", false, false},
        {"1280x800x24", true, false},
        {"1280x800x24", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.manager ? " with openbox" : "") +
                     (c.whole ? " --whole-scale" : ""));
        screen(c.screen, c.manager);
        std::vector<std::string> args = {"--fullscreen", "--clock", "1000", "--pace", "100000"};
        if (c.whole) {
            args.emplace_back("--whole-scale");
        }
        launch(args);
        const int width = std::atoi(c.screen), height = std::atoi(std::strchr(c.screen, 'x') + 1);
        screenshot shot;
        ASSERT_TRUE(waitfor(
            [&] {
                shot = takescreenshot(window);
                return shot.width == width && shot.height == height;
            },
            deadline))
            << "not full screen: " << shot.width << "x" << shot.height;
        const layout at(shot, !c.whole);
        // The planets of the field seeded at 1000, light green where they are
        // (where the probe and its marker pass over one it hides for a while).
        simstate s{};
        seedrandom(s, 1000);
        s.planets.planetcount = 5;
        generateplanets(s);
        auto green = [&](const screenshot &look) {
            int count = 0;
            for (int i = 0; i < 5; ++i) {
                count += look.at(at.x(s.planets.planetx[i] + 0.5),
                                 at.y(s.planets.planety[i] + 0.5)) == rgbof(planetcolour);
            }
            return count;
        };
        auto painted = [&](const screenshot &look) {
            int count = 0;
            for (int y = at.top; y < at.top + at.height; ++y) {
                for (int x = at.left; x < at.left + at.width; ++x) {
                    count += look.at(x, y) != rgbof(0);
                }
            }
            return count;
        };
        waitfor(
            [&] {
                shot = takescreenshot(window);
                // A trail to look at: a loaded machine may take a while to draw it.
                return shot.width == width && shot.height == height && painted(shot) > 5000 &&
                       green(shot) >= 4;
            },
            deadline);
        ASSERT_EQ(shot.width, width);
        ASSERT_EQ(shot.height, height);
        if (c.whole) {
            EXPECT_EQ(at.height, 480);
        } else {
            EXPECT_GE(std::max(at.height / double(height), at.width / double(width)), 0.95);
            EXPECT_NEAR(double(at.width) / at.height, 4.0 / 3, 0.01) << "the shape is kept";
        }
        EXPECT_GE(green(shot), 4) << "the planet centres do not show";
        int border = 0, mixedinside = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const std::uint32_t shown = shot.at(x, y);
                const int ox = x - at.left, oy = y - at.top;
                if (ox < 0 || oy < 0 || ox >= at.width || oy >= at.height) {
                    border += shown != rgbof(0);
                    continue;
                }
                const bool acrossx = std::floor(ox / at.fx) != std::floor((ox + 1) / at.fx - 1e-9);
                const bool acrossy = std::floor(oy / at.fy) != std::floor((oy + 1) / at.fy - 1e-9);
                mixedinside += !acrossx && !acrossy && !inpalette(shown);
            }
        }
        EXPECT_EQ(border, 0) << "the border is not black";
        EXPECT_EQ(mixedinside, 0) << "pixels inside a raster pixel are not its colour";
        EXPECT_GT(painted(shot), 5000) << "no trail shows";
        xdotool("key Escape");
        EXPECT_EQ(ended(), 0);
    }
}

// For its first seconds a run says over the picture how to steer, where
// help is and that other keys end it, with what a count that was no plain
// number became; in a window and in full screen alike.
TEST_F(Controls, TheFirstHintShowsInAWindowAndInFullScreen) {
    const std::string full =
        "Keypad steers, 5 stops, space relaunches, right click: help, other keys quit";
    const std::string brief = "Keypad steers, right click: help, any other key quits";
    const struct {
        std::vector<std::string> args;
        std::string line;
        bool fill;
    } cases[] = {
        {{"5"}, full, false},
        {{"--fullscreen"}, full, true},
        {{"abc"}, "'abc': 5 planets. " + brief, false},
        {{"--", "-3"}, "'-3': no planets. " + brief, false},
        {{"--fullscreen", "25"}, "'25': 20 planets. " + brief, true},
        {{"1", "2"}, "'1 2': 5 planets. " + brief, false},
        {{"a-very-long-count"}, "'a-very-lo...': 5 planets. " + brief, false},
    };
    xdotool("mousemove 0 0");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = {"--pace", "1000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        launch(args);
        const expectedline plain(c.line.c_str(), false), onstrip(c.line.c_str(), true);
        double best = 0;
        waitfor(
            [&] {
                const screenshot shot = takescreenshot(window);
                if (shot.width < 640) {
                    return false;
                }
                best = std::max(lineshown(shot, plain, c.fill), lineshown(shot, onstrip, c.fill));
                return best > 0.99;
            },
            deadline);
        EXPECT_GT(best, 0.99) << "the hint does not show as drawn";
        xdotool("key q");
        EXPECT_EQ(ended(), 0);
    }
}

// The strip's buttons do what their keys do: its Pause stops the flight,
// and its Save PNG writes the very file Print Screen writes, which is the
// picture the recording replays to headless; under a window manager that
// may keep Print Screen for itself the button still saves it.
TEST_F(Controls, TheStripSavesThePicturePrintScreenSaves) {
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "with openbox" : "without a window manager");
        screen("1600x1200x24", manager);
        for (const fs::path &old : pictures(dir)) {
            fs::remove(old);
        }
        const std::string record = (dir / "strip.replay").string();
        fs::remove(record); // a recording never replaces a file
        launch({"--record", record, "--clock", "1000", "--pace", "20000", "4"});
        pause(300);
        showstrip();
        screenshot shot = takescreenshot(window);
        click(button("Pause", shot, false));
        ASSERT_TRUE(waitfor([&] { return title().find("paused") != std::string::npos; }, 3))
            << title();
        showstrip();
        click(button("Save PNG", shot, false));
        ASSERT_TRUE(waitfor([&] { return pictures(dir).size() == 1; }, 3)) << title();
        if (!manager) {
            xdotool("key Print");
            ASSERT_TRUE(waitfor([&] { return pictures(dir).size() == 2; }, 3)) << title();
        }
        ASSERT_TRUE(closewindow(window));
        EXPECT_EQ(ended(), 0);
        const std::vector<fs::path> saved = pictures(dir);
        const std::string png = (dir / "replayed.png").string();
        ASSERT_EQ(commandoutput(std::string(FLYBY_HEADLESS) + " --replay " + record + " --png " +
                                png + "; echo $?"),
                  "0\n");
        for (const fs::path &picture : saved) {
            EXPECT_EQ(slurp(picture.string()), slurp(png)) << picture;
        }
        fs::remove(png);
    }
}

// Moving the pointer shows the strip, and in full screen the pointer goes
// with it after a few idle seconds; the strip's Full screen and Help work
// as Alt+Enter and the right button do, and none of it is a key.
TEST_F(Controls, TheStripComesWithThePointer) {
    xdotool("mousemove 0 0");
    launch({"--pace", "1000", "--clock", "1000"});
    screenshot before = takescreenshot(window);
    auto stripshows = [&](const screenshot &shot, bool fill) {
        const layout at(shot, fill);
        int frame = 0;
        for (int x = 0; x < 640; ++x) {
            frame += shot.at(at.x(x + 0.5), at.y(480 - stripheight + 2.5)) == rgbof(overlayframe);
        }
        return frame > 200;
    };
    EXPECT_FALSE(stripshows(before, false)) << "the strip shows before the pointer moved";
    // Each look moves the pointer again: the strip goes a few idle seconds
    // after the last move, which a slow look could miss.
    EXPECT_TRUE(waitfor(
        [&] {
            showstrip();
            return stripshows(takescreenshot(window), false);
        },
        deadline));
    click(button("Help", before, false));
    EXPECT_TRUE(waitfor(
        [&] {
            const screenshot shot = takescreenshot(window);
            const layout at(shot, false);
            return shot.at(at.x(320), at.y(100)) == rgbof(0) &&
                   std::count(shot.rgb.begin(), shot.rgb.end(), rgbof(overlayframe)) > 4000;
        },
        deadline))
        << "no help card";
    click(button("Full screen", before, false));
    EXPECT_TRUE(waitfor([&] { return takescreenshot(window).width == 1600; }, deadline));
    // The pointer is looked at between two pictures that show the strip, so
    // the strip stayed all the while; where it went before the first (a slow
    // look), the pointer brings it back.
    bool pointer = false;
    EXPECT_TRUE(waitfor(
        [&] {
            const screenshot first = takescreenshot(window);
            if (first.width != 1600) {
                return false;
            }
            if (!stripshows(first, true)) {
                showstrip();
                return false;
            }
            pointer = pointershown();
            return stripshows(takescreenshot(window), true);
        },
        deadline))
        << "no strip in full screen";
    EXPECT_TRUE(pointer) << "the pointer went with the strip still there";
    EXPECT_TRUE(waitfor([&] { return !stripshows(takescreenshot(window), true); }, deadline))
        << "the strip stays";
    EXPECT_TRUE(waitfor([] { return !pointershown(); }, deadline))
        << "in full screen the pointer stays";
    showstrip();
    EXPECT_TRUE(waitfor(pointershown, deadline)) << "the pointer does not come back with the strip";
    EXPECT_EQ(waitpid(flyby, nullptr, WNOHANG), 0) << "a control ended the run";
    xdotool("key Escape");
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(slurp(errfile()), "");
}

// A game controller plugged in during the run (SDL's virtual joystick, put
// in through LD_PRELOAD) steers as the keypad does: its d-pad and stick kick the
// probe, A stops it, and the recording holds the keys they stand for.
TEST_F(Controls, AGamepadSteersAndIsRecordedAsKeys) {
    const std::string fifo = (dir / "pad").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string record = (dir / "pad.replay").string();
    setenv("LD_PRELOAD", FLYBY_PADSHIM, 1);
    setenv("FLYBY_TEST_PAD", fifo.c_str(), 1);
    const char *asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", sanitizer.c_str(), 1);
    launch({"--record", record, "--pace", "10000", "3"});
    unsetenv("LD_PRELOAD");
    unsetenv("FLYBY_TEST_PAD");
    const int pad = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(pad, 0) << std::strerror(errno);
    auto send = [&](const std::string &line) {
        const std::string text = line + "\n";
        ASSERT_EQ(write(pad, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        pause(150); // each change seen on its own by the next look
    };
    const screenshot start = takescreenshot(window);
    // Plugged in during the run, after the window opened.
    for (const char *line : {"p 0 0", "b 11 1", "b 11 0", "b 14 1", "b 14 0", "a 1 30000", "a 1 0",
                             "b 0 1", "b 0 0", "b 1 1", "b 1 0"}) {
        send(line);
    }
    close(pad);
    EXPECT_TRUE(waitfor([&] { return takescreenshot(window).rgb != start.rgb; }, 2));
    xdotool("key Escape");
    EXPECT_EQ(ended(), 0) << slurp(errfile());
    EXPECT_EQ(recordedkeys(record), (std::vector<int>{'8', '6', '2', '5', ' ', 27}));
}

// A replay at its recorded pace names that pace in the title and the
// overlay, stretch by stretch, not the window's own.
TEST_F(Controls, AReplayNamesThePaceItPlaysAt) {
    const std::string replay = (dir / "slow.replay").string();
    std::ofstream(replay) << "flyby-replay 1\nclock 1000\narg 3\nkey 900 54 3000\n"
                             "key 3000 56 4000\nkey 10 27 4100\n";
    launch({"--replay", replay});
    EXPECT_TRUE(waitfor(
        [&] { return title().rfind("flyby - recorded pace 300 steps/s - replaying ", 0) == 0; }, 2))
        << title();
    EXPECT_TRUE(
        waitfor([&] { return title().rfind("flyby - recorded pace 3000 steps/s - ", 0) == 0; }, 6))
        << title();
    EXPECT_TRUE(waitfor([&] { return title().rfind("flyby - 10000 steps/s - ", 0) == 0; }, 4))
        << "live, the window's own pace: " << title();
    xdotool("key Escape");
    EXPECT_EQ(ended(), 0);
}

// flyby --gallery plays an entry as a replay, its name and caption over the
// picture, and the strip's Next, or the help card's Next line, the next one
// (the first after the last); a name the gallery lacks is a usage error
// that names the closest.
TEST_F(Controls, TheGalleryStepsOnWithTheStripOrTheCard) {
    const fs::path shelf = dir / "shelf";
    fs::create_directories(shelf);
    std::ofstream(shelf / "gallery.txt")
        << "# two\nloop-2 A loop\nfan-3 A fan of trails thrown out by three planets, each "
           "flight further round than the last one\n";
    for (const char *name : {"loop-2", "fan-3"}) {
        std::ofstream(shelf / (std::string(name) + ".replay"))
            << "flyby-replay 1\nclock 1000\narg " << name[std::strlen(name) - 1]
            << "\nkey 40000 27 4000\n";
    }
    setenv("FLYBY_GALLERY", shelf.c_str(), 1);
    const std::string unknown =
        commandoutput(std::string(FLYBY_BINARY) + " --gallery loop-3 2>&1; echo status $?");
    EXPECT_EQ(unknown.rfind("flyby: the gallery has no entry loop-3; the closest: loop-2", 0), 0u)
        << unknown;
    EXPECT_NE(unknown.find("\nstatus 2\n"), std::string::npos) << unknown;
    const struct {
        const char *command, *output;
    } refused[] = {
        {"FLYBY_GALLERY=/nowhere " FLYBY_BINARY " --gallery",
         "flyby: no gallery found (looked for gallery.txt in /nowhere)\nstatus 1\n"},
        {FLYBY_BINARY " --gallery loop-2 --clock 5",
         "flyby: --gallery takes no --replay, --clock, --record, --trace or planet count: each "
         "entry brings its own\nstatus 2\n"},
        {FLYBY_BINARY " --gallery 3",
         "flyby: the gallery has no entry 3; the closest: fan-3, loop-2\nstatus 2\n"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(commandoutput(std::string(c.command) + " 2>&1; echo status $?"), c.output);
    }
    xdotool("mousemove 0 0");
    launch({"--gallery", "fan-3"});
    auto playing = [&](const char *name) {
        return waitfor(
            [&] { return title().find(std::string(name) + ".replay") != std::string::npos; }, 3);
    };
    EXPECT_TRUE(playing("fan-3")) << title();
    // Above the replay's progress and the note that it plays, cut between
    // words where it is too long for one line.
    const expectedline entry(
        "fan-3: A fan of trails thrown out by three planets, each flight further round", false, 4);
    const expectedline more("than the last one", false, 3);
    EXPECT_TRUE(waitfor(
        [&] {
            const screenshot now = takescreenshot(window);
            return lineshown(now, entry, false) > 0.99 && lineshown(now, more, false) > 0.99;
        },
        2))
        << "the entry's name and caption do not show";
    showstrip();
    const screenshot shot = takescreenshot(window);
    click(button("Next", shot, false, true));
    EXPECT_TRUE(playing("loop-2")) << "after the last, the first: " << title();
    // The card's last line, just above its frame's foot.
    xdotool("click 3");
    int foot = -1;
    waitfor(
        [&] {
            const screenshot card = takescreenshot(window);
            const layout at(card, false);
            for (int y = 480 - stripheight - 1; y > 240 && foot < 0; --y) {
                foot = card.at(at.x(320.5), at.y(y + 0.5)) == rgbof(overlayframe) ? y : -1;
            }
            return foot > 0;
        },
        2);
    ASSERT_GT(foot, 0) << "no help card";
    const layout at(shot, false);
    click({at.x(320.5), at.y(foot - 1 - 8 - glyphheight / 2.0)});
    EXPECT_TRUE(playing("fan-3")) << "the card's Next line: " << title();
    EXPECT_EQ(waitpid(flyby, nullptr, WNOHANG), 0) << "Next ended the program";
    ASSERT_TRUE(closewindow(window)); // keys go nowhere while an entry plays
    EXPECT_EQ(ended(), 0) << slurp(errfile());
    EXPECT_EQ(slurp(errfile()), "");
    unsetenv("FLYBY_GALLERY");
}
