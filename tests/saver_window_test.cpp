// The screensaver on a private X server: drawing into windows it did not
// make, as XScreenSaver and its settings' preview give them, their resizes
// and their end, its signal, its share of the processor, and the real
// XScreenSaver daemon running it.
#include "saver/shows.h"
#include "scratchdir.h"
#include "screen/display.h"
#include "screen/palette.h"
#include "screen/raster.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "slurp.h"
#include "xsession.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

xserver server;

// The bound the screensaver keeps to at its defaults, of one core.
constexpr double cpubound = 0.30;

std::string hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Pixels of a screenshot that are not black.
long long lit(const screenshot &shot) {
    long long count = 0;
    for (const std::uint32_t pixel : shot.rgb) {
        count += pixel != 0;
    }
    return count;
}

// Pixels in the palette's colours other than black and white: the trails,
// which neither an empty window nor the server's black and white root
// pattern shows.
long long coloured(const screenshot &shot) {
    long long count = 0;
    for (const std::uint32_t pixel : shot.rgb) {
        for (int i = 1; i < 15; ++i) {
            const rgb &c = vgapalette[i];
            if (pixel == (std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The exit status of pid within seconds and the processor time it used, or
// false (the process is then killed).
bool exitwithusage(pid_t pid, double seconds, int &status, double &cpu) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int raw = 0;
        rusage usage{};
        if (wait4(pid, &raw, WNOHANG, &usage) == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The share of the planet outlines of the first fresh field a showing
// seeded at clock flies (at the default counts) that show light green at
// their place in a grown picture at left, top, width x height of shot.
double outlineshown(const screenshot &shot, std::uint64_t clock, int left, int top, int width,
                    int height) {
    std::uint64_t state = clock;
    const freshfield f = nextfresh(state, 3, 8);
    simstate s{};
    seedrandom(s, static_cast<std::time_t>(f.clock));
    s.planets.planetcount = static_cast<std::int16_t>(f.planets);
    generateplanets(s);
    rasterclear();
    for (int i = 0; i < f.planets; ++i) {
        rastercircle(s.planets.planetx[i], s.planets.planety[i], s.planets.planetgm[i] / 1000,
                     planetcolour);
    }
    const rgb &green = vgapalette[planetcolour];
    const std::uint32_t shown =
        std::uint32_t{green.r} << 16 | std::uint32_t{green.g} << 8 | green.b;
    int outline = 0, matched = 0;
    for (int y = 0; y < screenheight; ++y) {
        for (int x = 0; x < screenwidth; ++x) {
            if (display.pixel[y][x] == planetcolour) {
                ++outline;
                // The first window pixel that shows raster pixel (x, y).
                const int wx = (x * width + screenwidth - 1) / screenwidth;
                const int wy = (y * height + screenheight - 1) / screenheight;
                matched += shot.at(left + wx, top + wy) == shown;
            }
        }
    }
    return outline ? static_cast<double>(matched) / outline : 0;
}

class Saver : public scratchdirtest {
  protected:
    Saver() : scratchdirtest("flyby-saver-") {}
    void SetUp() override {
        scratchdirtest::SetUp();
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        errfile = (dir / "stderr").string();
    }
    void TearDown() override {
        if (saver > 0) {
            waitexit(saver, 0); // never leave one running
        }
        XCloseDisplay(x);
        unsetenv("XSCREENSAVER_WINDOW");
        scratchdirtest::TearDown();
    }
    // A window of the test's own, as a settings program's preview is.
    unsigned long makewindow(int width, int height) {
        const Window w =
            XCreateSimpleWindow(x, DefaultRootWindow(x), 10, 10, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(x, w);
        XSync(x, False);
        return w;
    }
    void start(const std::vector<std::string> &args) {
        started = std::chrono::steady_clock::now();
        saver = startprogram(args, errfile);
        ASSERT_GT(saver, 0);
    }
    // Waits (a deadline, not a measure) until the window shows at least
    // count pixels that pass.
    bool shows(unsigned long window, long long count,
               long long (*measure)(const screenshot &) = lit) {
        return waitfor([&] { return measure(takescreenshot(window)) >= count; }, 20);
    }
    // SIGTERM: the screensaver must be gone within a second, quietly, and
    // have used less than the bound of the processor over its run.
    void endquietly() {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        kill(saver, SIGTERM);
        int status = -1;
        double cpu = 0;
        ASSERT_TRUE(exitwithusage(saver, 1.0, status, cpu)) << "still running a second on";
        saver = -1;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(slurp(errfile), "");
        EXPECT_LT(cpu, cpubound * wall) << cpu << " s of processor over " << wall << " s";
    }
    Display *x = nullptr;
    pid_t saver = -1;
    std::string errfile;
    std::chrono::steady_clock::time_point started;
};

// Each way of naming a window the screensaver did not make: trails arrive
// in it, and SIGTERM ends it within a second, having kept to its share of
// the processor.
TEST_F(Saver, DrawsIntoAWindowItIsGiven) {
    struct way {
        const char *what;
        std::vector<std::string> args; // {} stands for the window's id
        bool variable;                 // the id in XSCREENSAVER_WINDOW
        bool decimal;
    };
    const way ways[] = {
        {"--window-id in hex", {FLYBY_SAVER, "--window-id", ""}, false, false},
        {"-window-id in decimal", {FLYBY_SAVER, "-window-id", ""}, false, true},
        {"--root with XSCREENSAVER_WINDOW", {FLYBY_SAVER, "--root"}, true, false},
        {"-root with XSCREENSAVER_WINDOW in decimal", {FLYBY_SAVER, "-root"}, true, true},
        {"flyby --screensaver --window-id",
         {FLYBY_BINARY, "--screensaver", "--window-id", ""},
         false,
         false},
        {"flyby --screensaver --root", {FLYBY_BINARY, "--screensaver", "--root"}, true, false},
    };
    for (const way &w : ways) {
        SCOPED_TRACE(w.what);
        const unsigned long window = makewindow(800, 600);
        const std::string id = w.decimal ? std::to_string(window) : hex(window);
        std::vector<std::string> args = w.args;
        if (w.variable) {
            setenv("XSCREENSAVER_WINDOW", id.c_str(), 1);
        } else {
            args.back() = id;
        }
        start(args);
        EXPECT_TRUE(shows(window, 2000)) << slurp(errfile);
        if (&w == ways) {
            // Once over a few seconds, past the start-up, for the processor's share.
            std::this_thread::sleep_until(started + std::chrono::seconds(3));
        }
        endquietly();
        unsetenv("XSCREENSAVER_WINDOW");
        XDestroyWindow(x, window);
        XSync(x, False);
    }
}

// Without XSCREENSAVER_WINDOW, --root paints the root window itself: black
// but for the picture, where the server's root pattern was.
TEST_F(Saver, RootPaintsTheRootWindow) {
    start({FLYBY_SAVER, "--root"});
    const unsigned long root = DefaultRootWindow(x);
    EXPECT_TRUE(shows(root, 2000, coloured)) << slurp(errfile);
    const screenshot shot = takescreenshot(root);
    EXPECT_GT(static_cast<double>(shot.rgb.size() - static_cast<std::size_t>(lit(shot))),
              0.5 * static_cast<double>(shot.rgb.size()));
    endquietly();
}

// The picture follows its window through resizes, as large as fits with
// its shape kept and centred, with black bands beside it.
TEST_F(Saver, FollowsItsWindowThroughResizes) {
    const unsigned long window = makewindow(320, 240);
    constexpr int clock = 77; // a fresh field first, whose planets are known
    start({FLYBY_SAVER, "--window-id", hex(window), "--clock", std::to_string(clock),
           "--gallery-share", "0", "--field-time", "3600"});
    EXPECT_TRUE(shows(window, 400)) << slurp(errfile);
    struct size {
        int width, height;
        int left, top; // the picture's place: 4:3 centred
    };
    const size sizes[] = {{1000, 600, 100, 0}, {500, 600, 0, 112}, {1280, 960, 0, 0}};
    for (const size &s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        XResizeWindow(x, window, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height));
        XSync(x, False);
        const int width = s.width - 2 * s.left, height = s.height - 2 * s.top;
        // Grown, the picture is redrawn a tile at a time after the resize:
        // wait until its planets show whole, not just until enough is lit.
        screenshot shot;
        EXPECT_TRUE(waitfor(
            [&] {
                shot = takescreenshot(window);
                return shot.width == s.width && shot.height == s.height && lit(shot) >= 2000 &&
                       (width < 640 ||
                        outlineshown(shot, clock, s.left, s.top, width, height) >= 0.9);
            },
            20));
        ASSERT_EQ(shot.height, s.height);
        // The bands beside the picture stay black.
        long long band = 0;
        for (int y = 0; y < s.height; ++y) {
            for (int x0 = 0; x0 < s.width; ++x0) {
                const bool inside =
                    x0 >= s.left && x0 < s.width - s.left && y >= s.top && y < s.height - s.top;
                band += !inside && shot.at(x0, y) != 0;
            }
        }
        EXPECT_EQ(band, 0);
        // Grown, every window pixel that shows one raster pixel has its colour.
        if (width >= 640) {
            std::map<std::pair<int, int>, std::uint32_t> colour;
            long long differ = 0;
            for (int y = 0; y < height; ++y) {
                for (int x0 = 0; x0 < width; ++x0) {
                    const std::pair<int, int> source{x0 * 640 / width, y * 480 / height};
                    const std::uint32_t pixel = shot.at(s.left + x0, s.top + y);
                    differ += !colour.emplace(source, pixel).second && colour[source] != pixel;
                }
            }
            EXPECT_EQ(differ, 0);
            EXPECT_GE(outlineshown(shot, clock, s.left, s.top, width, height), 0.9);
        }
    }
    endquietly();
}

// A window destroyed under it ends the screensaver with one line saying so.
TEST_F(Saver, EndsWithOneLineWhenItsWindowIsDestroyed) {
    const unsigned long window = makewindow(640, 480);
    start({FLYBY_SAVER, "--window-id", hex(window)});
    EXPECT_TRUE(shows(window, 2000)) << slurp(errfile);
    XDestroyWindow(x, window);
    XSync(x, False);
    const std::optional<int> status = waitexit(saver, 20);
    saver = -1;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(errfile), "flyby: the window " + hex(window) + " was destroyed\n");
}

// In a window of its own, the window manager's close button ends it quietly.
TEST_F(Saver, ItsOwnWindowClosesQuietly) {
    start({FLYBY_SAVER});
    const unsigned long window = findwindow("flyby");
    ASSERT_NE(window, 0u) << slurp(errfile);
    EXPECT_TRUE(shows(window, 2000)) << slurp(errfile);
    ASSERT_TRUE(closewindow(window));
    const std::optional<int> status = waitexit(saver, 20);
    saver = -1;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(errfile), "");
}

// A gallery entry that cannot be played is said once and left out; the
// others, and fresh fields, go on being shown.
TEST_F(Saver, ABrokenGalleryEntryIsSaidOnceAndLeftOut) {
    const std::filesystem::path gallery = dir / "gallery";
    std::filesystem::create_directories(gallery);
    std::ofstream(gallery / "gallery.txt") << "broken A file that is no replay\n"
                                              "twin-2 Two planets trade a probe\n";
    std::ofstream(gallery / "broken.replay") << "not a replay\n";
    std::filesystem::copy_file(FLYBY_GALLERY_SOURCE "/twin-2.replay", gallery / "twin-2.replay");
    const unsigned long window = makewindow(640, 480);
    start({FLYBY_SAVER, "--window-id", hex(window), "--gallery", gallery.string(),
           "--gallery-share", "100", "--field-time", "1"});
    // Fields of a second: the broken entry's turn comes again and again.
    EXPECT_TRUE(shows(window, 2000)) << slurp(errfile);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(saver, SIGTERM);
    EXPECT_EQ(waitexit(saver, 20), 0);
    saver = -1;
    const std::string errors = slurp(errfile);
    EXPECT_NE(errors.find("broken.replay"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// Where it cannot draw, one line and status 1.
TEST_F(Saver, RefusesWhatItCannotDrawIn) {
    struct refusal {
        const char *what;
        std::vector<std::string> args;
        const char *display; // null: unset
        std::string line;
    };
    const refusal refusals[] = {
        {"a window that is not there",
         {FLYBY_SAVER, "--window-id", "0x7fffff0"},
         server.display().c_str(),
         "flyby: no window 0x7fffff0 on the display\n"},
        {"no display",
         {FLYBY_SAVER, "--root"},
         nullptr,
         "flyby: cannot open the display (DISPLAY is not set)\n"},
        {"a display that is not there",
         {FLYBY_SAVER, "--root", "-display", ":9999"},
         server.display().c_str(),
         "flyby: cannot open the display :9999\n"},
    };
    for (const refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        if (r.display) {
            setenv("DISPLAY", r.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        start(r.args);
        setenv("DISPLAY", server.display().c_str(), 1);
        EXPECT_EQ(waitexit(saver, 20), 1);
        saver = -1;
        EXPECT_EQ(slurp(errfile), r.line);
    }
}

// The real XScreenSaver: its daemon, given a settings file that selects the
// hack as its settings description's command runs it, activated by
// xscreensaver-command, shows flights. The daemon launches no hack as root,
// so as root it runs as nobody, with a home of its own.
TEST_F(Saver, TheXScreenSaverDaemonShowsFlights) {
    if (access("/usr/bin/xscreensaver", X_OK) != 0 ||
        access("/usr/bin/xscreensaver-command", X_OK) != 0) {
        GTEST_SKIP() << "xscreensaver is not installed: the daemon test is skipped";
    }
    const bool root = geteuid() == 0;
    if (root && access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "running as root without setpriv: the daemon test is skipped";
    }
    // The hack where another user can run it, named as XScreenSaver names it:
    // this build's, or the one FLYBY_HACK names (a package's, unpacked).
    const char *hack = std::getenv("FLYBY_HACK") ? std::getenv("FLYBY_HACK") : FLYBY_SAVER;
    const std::filesystem::path home = dir / "home", hacks = dir / "hacks";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(hacks);
    std::filesystem::copy_file(hack, hacks / "flyby");
    std::ofstream(home / ".xscreensaver")
        << "mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\nunfade: False\n"
           "timeout: 1:00:00\nprograms: flyby --root \\n\n";
    namespace fs = std::filesystem;
    for (const fs::path &p : {dir, home, hacks, hacks / "flyby", home / ".xscreensaver"}) {
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    }
    std::vector<std::string> as;
    if (root) {
        const std::string chown = "chown -R nobody:nogroup '" + home.string() + "'";
        ASSERT_EQ(std::system(chown.c_str()), 0);
        as = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    const std::string path = hacks.string() + ":/usr/libexec/xscreensaver:/usr/bin:/bin";
    std::vector<std::string> env = {"env", "HOME=" + home.string(), "PATH=" + path,
                                    "DISPLAY=" + server.display()};
    auto command = [&](std::vector<std::string> words) {
        std::vector<std::string> line = as;
        line.insert(line.end(), env.begin(), env.end());
        line.insert(line.end(), words.begin(), words.end());
        return line;
    };
    start(command({"xscreensaver", "--no-splash"}));
    const pid_t daemon = saver;
    // The daemon answers once it is up; then it is told to blank.
    const std::string errors = (dir / "command.err").string();
    bool activated = waitfor(
        [&] {
            const pid_t c = startprogram(command({"xscreensaver-command", "-activate"}), errors);
            return c > 0 && waitexit(c, 10) == 0;
        },
        20);
    ASSERT_TRUE(activated) << slurp(errors) << slurp(errfile);
    EXPECT_TRUE(shows(DefaultRootWindow(x), 2000, coloured))
        << "the daemon showed no flights; its stderr: " << slurp(errfile);
    kill(daemon, SIGTERM);
    EXPECT_TRUE(waitexit(daemon, 10).has_value());
    saver = -1;
}

} // namespace
