// The screensaver without a display: its command line, the picture fitted
// to windows of every size, its pace and turns, when a field ends, the
// window program's hand-over, and its settings description against its
// parser.
#include "run/screensaver.h"
#include "saver/fit.h"
#include "saver/saver.h"
#include "saver/settings.h"
#include "saver/shows.h"
#include "screen/driver.h"
#include "slurp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

bool parse(std::vector<std::string> words, saversettings &s, std::string &error) {
    words.insert(words.begin(), "flyby");
    std::vector<const char *> argv;
    for (const std::string &w : words) {
        argv.push_back(w.c_str());
    }
    s = saversettings{};
    return readsettings(static_cast<int>(argv.size()), argv.data(), s, error);
}

} // namespace

TEST(SaverSettings, ReadsEveryOptionInBothSpellings) {
    struct accepted {
        std::vector<std::string> words;
        bool (*holds)(const saversettings &);
    };
    const accepted cases[] = {
        {{},
         [](const saversettings &s) {
             return s.target == savertarget::own && s.pace == 10000 && s.minplanets == 3 &&
                    s.maxplanets == 8 && s.galleryshare == 50 && s.fieldtime == 60 && s.marker &&
                    !s.gallery && !s.clock;
         }},
        {{"--root"}, [](const saversettings &s) { return s.target == savertarget::root; }},
        {{"-root"}, [](const saversettings &s) { return s.target == savertarget::root; }},
        {{"--window-id", "0x2a"},
         [](const saversettings &s) {
             return s.target == savertarget::windowid && s.windowid == 42;
         }},
        {{"-window-id", "42"},
         [](const saversettings &s) {
             return s.target == savertarget::windowid && s.windowid == 42;
         }},
        {{"--pace", "1"}, [](const saversettings &s) { return s.pace == 1; }},
        {{"--screensaver", "--root"},
         [](const saversettings &s) { return s.target == savertarget::root; }},
        {{"-pace", "1000000"}, [](const saversettings &s) { return s.pace == 1000000; }},
        {{"--min-planets", "2", "--max-planets", "20"},
         [](const saversettings &s) { return s.minplanets == 2 && s.maxplanets == 20; }},
        // One bound alone past the other moves the other with it.
        {{"--min-planets", "12"},
         [](const saversettings &s) { return s.minplanets == 12 && s.maxplanets == 12; }},
        {{"--max-planets", "1"},
         [](const saversettings &s) { return s.minplanets == 1 && s.maxplanets == 1; }},
        {{"--gallery-share", "0"}, [](const saversettings &s) { return s.galleryshare == 0; }},
        {{"--field-time", "3600"}, [](const saversettings &s) { return s.fieldtime == 3600; }},
        {{"--no-marker"}, [](const saversettings &s) { return !s.marker; }},
        {{"-no-marker", "--marker"}, [](const saversettings &s) { return s.marker; }},
        {{"-display", ":7"}, [](const saversettings &s) { return s.display == std::string(":7"); }},
        {{"--gallery", "/some/dir"},
         [](const saversettings &s) { return s.gallery == std::string("/some/dir"); }},
        {{"--clock", "-5"}, [](const saversettings &s) { return s.clock == -5; }},
        {{"-h"}, [](const saversettings &s) { return s.help; }},
        {{"--version"}, [](const saversettings &s) { return s.version; }},
    };
    for (const accepted &c : cases) {
        saversettings s;
        std::string error;
        std::string line;
        for (const std::string &w : c.words) {
            line += w + " ";
        }
        EXPECT_TRUE(parse(c.words, s, error)) << line << error;
        EXPECT_TRUE(c.holds(s)) << line;
    }
}

TEST(SaverSettings, RefusesWithOneLineSayingWhy) {
    struct refused {
        std::vector<std::string> words;
        const char *error;
    };
    const refused cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"5"}, "unexpected argument 5"},
        {{"--pace"}, "--pace needs a value"},
        {{"--gallery"}, "--gallery needs a directory"},
        {{"--pace", "0"}, "--pace takes a whole number from 1 to 1000000, not '0'"},
        {{"--pace", "max"}, "--pace takes a whole number from 1 to 1000000, not 'max'"},
        {{"--min-planets", "0"}, "--min-planets takes a whole number from 1 to 20, not '0'"},
        {{"--max-planets", "21"}, "--max-planets takes a whole number from 1 to 20, not '21'"},
        {{"--gallery-share", "101"},
         "--gallery-share takes a whole number from 0 to 100, not '101'"},
        {{"--field-time", "0"}, "--field-time takes a whole number from 1 to 3600, not '0'"},
        {{"--field-time", "10s"}, "--field-time takes a whole number from 1 to 3600, not '10s'"},
        {{"--clock", "now"}, "--clock takes whole seconds, not 'now'"},
        {{"--window-id", "0"}, "--window-id takes a window id, decimal or 0x hex, not '0'"},
        {{"--min-planets", "9", "--max-planets", "4"},
         "--min-planets 9 is more than --max-planets 4"},
    };
    for (const refused &c : cases) {
        saversettings s;
        std::string error;
        EXPECT_FALSE(parse(c.words, s, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SaverSettings, WindowIdsAsXProgramsTakeThem) {
    struct id {
        const char *text;
        bool valid;
        unsigned long value;
    };
    const id cases[] = {
        {"123", true, 123}, {"0x1a", true, 26},
        {"0X1A", true, 26}, {"0x00400007", true, 0x400007},
        {"0", false, 0},    {"0x0", false, 0},
        {"", false, 0},     {"0x", false, 0},
        {"12a", false, 0},  {"-5", false, 0},
        {" 5", false, 0},   {"99999999999999999999999", false, 0},
    };
    for (const id &c : cases) {
        unsigned long value = 0;
        EXPECT_EQ(readwindowid(c.text, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(SaverFit, TheLargestPictureThatFitsWithItsShape) {
    struct fitcase {
        int width, height;
        int left, top, w, h;
    };
    const fitcase cases[] = {
        {640, 480, 0, 0, 640, 480},
        {1280, 960, 0, 0, 1280, 960},
        {1920, 1080, 240, 0, 1440, 1080},
        {1080, 1920, 0, 555, 1080, 810},
        {320, 240, 0, 0, 320, 240},
        {161, 120, 0, 0, 160, 120},
        {100, 1000, 0, 462, 100, 75},
        {0, 0, 0, 0, 0, 0},
        {1, 1, 0, 0, 0, 0},
        {-5, 300, 0, 150, 0, 0},
    };
    for (const fitcase &c : cases) {
        const picturefit f = fitpicture(c.width, c.height);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(f.width, c.w) << size;
        EXPECT_EQ(f.height, c.h) << size;
        EXPECT_EQ(f.left, c.left) << size;
        EXPECT_EQ(f.top, c.top) << size;
    }
}

// Every raster pixel shows somewhere and a lone lit pixel is never lost,
// however small the window; grown, each shows as a solid block.
TEST(SaverFit, ALonePixelShowsAtEverySize) {
    static rasterpixels picture;
    const int sizes[][2] = {{640, 480}, {1000, 750}, {700, 525}, {320, 240},
                            {213, 160}, {64, 48},    {8, 6}};
    const int spots[][2] = {{0, 0}, {639, 479}, {1, 1}, {333, 217}, {638, 3}};
    for (const auto &size : sizes) {
        const picturefit f = fitpicture(size[0], size[1]);
        for (const auto &spot : spots) {
            std::memset(picture, 0, sizeof picture);
            picture[spot[1]][spot[0]] = 12;
            const std::size_t sx = static_cast<std::size_t>(spot[0]);
            const std::size_t sy = static_cast<std::size_t>(spot[1]);
            const int x0 = f.firstcolumn[sx], x1 = f.lastcolumn[sx];
            const int y0 = f.firstrow[sy], y1 = f.lastrow[sy];
            ASSERT_LT(x0, x1);
            ASSERT_LT(y0, y1);
            long long shown = 0;
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    const bool under = x >= x0 && x < x1 && y >= y0 && y < y1;
                    EXPECT_EQ(fittedpixel(f, picture, x, y), under ? 12 : 0)
                        << size[0] << "x" << size[1] << " at " << x << "," << y;
                    shown += under;
                }
            }
            // Grown, the block is as many window pixels across as its share.
            const long long most = (f.width / screenwidth + 1) * (f.height / screenheight + 1);
            EXPECT_GE(shown, 1);
            EXPECT_LE(shown, most);
        }
    }
}

TEST(SaverFit, ShrunkTheLitPixelWinsOverBlack) {
    static rasterpixels picture;
    std::memset(picture, 0, sizeof picture);
    picture[10][11] = 3;
    picture[11][10] = 9;
    const picturefit f = fitpicture(320, 240); // each window pixel shows 2x2
    EXPECT_EQ(fittedpixel(f, picture, 5, 5), 9);
    EXPECT_EQ(fittedpixel(f, picture, 6, 5), 0);
}

TEST(SaverPace, FramesHandOutThePaceOverASecond) {
    for (const long long pace : {1LL, 100LL, 1010LL, 10000LL, 33333LL, 1000000LL}) {
        double carry = 0;
        long long steps = 0;
        for (int frame = 0; frame < static_cast<int>(saverframerate) * 4; ++frame) {
            const long long n = framesteps(pace, carry);
            EXPECT_LE(n, pollslice);
            steps += n;
        }
        EXPECT_NEAR(static_cast<double>(steps), 4.0 * static_cast<double>(pace), 1.0) << pace;
    }
}

TEST(SaverField, EndsWhenItsTimeIsUpOrItHasFilled) {
    struct ending {
        double shown, fieldtime;
        long long lit;
        fieldend expected;
    };
    const ending cases[] = {
        {0, 60, 0, fieldend::goeson},
        {59.9, 60, filledpixels - 1, fieldend::goeson},
        {60, 60, 10, fieldend::timeup},
        {5, 60, filledpixels, fieldend::filled},
        {100, 60, filledpixels + 5, fieldend::filled},
    };
    for (const ending &c : cases) {
        EXPECT_EQ(fieldover(c.shown, c.fieldtime, c.lit), c.expected)
            << c.shown << " s, " << c.lit << " lit";
    }
}

TEST(SaverTurns, GalleryEntriesComeInTheirShare) {
    for (const int share : {0, 1, 30, 50, 99, 100}) {
        showturns t = startturns(share);
        int entries = 0;
        std::string first;
        for (int show = 0; show < 100; ++show) {
            const bool entry = galleryturn(t);
            entries += entry;
            if (show < 4) {
                first += entry ? 'g' : 'f';
            }
        }
        EXPECT_EQ(entries, share);
        if (share > 0) {
            EXPECT_EQ(first[0], 'g') << "an entry first, at share " << share;
        }
        if (share == 50) {
            EXPECT_EQ(first, "gfgf") << "in turn";
        }
    }
}

TEST(SaverTurns, FreshFieldsDifferAndKeepToTheCounts) {
    struct counts {
        int min, max;
    };
    for (const counts c : {counts{3, 8}, counts{1, 20}, counts{7, 7}}) {
        std::uint64_t state = 12345;
        std::set<int> planets;
        std::set<long long> clocks;
        for (int i = 0; i < 400; ++i) {
            const freshfield f = nextfresh(state, c.min, c.max);
            EXPECT_GE(f.planets, c.min);
            EXPECT_LE(f.planets, c.max);
            EXPECT_GE(f.clock, 0);
            EXPECT_LT(f.clock, 65536); // what the run's seed keeps
            planets.insert(f.planets);
            clocks.insert(f.clock);
        }
        EXPECT_EQ(static_cast<int>(planets.size()), c.max - c.min + 1);
        EXPECT_GT(clocks.size(), 390u);
    }
}

TEST(SaverHandover, TheWindowProgramHandsOverOnlyWhenAsked) {
    struct line {
        std::vector<const char *> words;
        bool asked;
    };
    const line lines[] = {
        {{"flyby"}, false},
        {{"flyby", "--screensaver"}, true},
        {{"flyby", "--pace", "300", "--screensaver", "--root"}, true},
        {{"flyby", "--", "--screensaver"}, false}, // a planet count, however odd
        {{"flyby", "-screensaver"}, false},
        {{"flyby", "5"}, false},
    };
    for (const line &l : lines) {
        std::vector<char *> argv;
        for (const char *w : l.words) {
            argv.push_back(const_cast<char *>(w));
        }
        EXPECT_EQ(screensaverasked(static_cast<int>(argv.size()), argv.data()), l.asked)
            << l.words.size();
    }
}

// Every setting of the settings description is one the screensaver takes,
// at its default and both ends of its range, and its command is --root.
TEST(SaverSettingsFile, EverySettingIsOneTheScreensaverTakes) {
    const std::string xml = slurp(FLYBY_SAVER_XML);
    ASSERT_FALSE(xml.empty()) << FLYBY_SAVER_XML;
    EXPECT_NE(xml.find("<command arg=\"--root\"/>"), std::string::npos);
    const std::regex number(
        R"re(<number\s[^>]*arg="([^" ]+) %"[^>]*low="(\d+)"\s+high="(\d+)"\s+default="(\d+)")re");
    int numbers = 0;
    for (std::sregex_iterator m(xml.begin(), xml.end(), number), end; m != end; ++m, ++numbers) {
        for (int value = 2; value <= 4; ++value) {
            saversettings s;
            std::string error;
            EXPECT_TRUE(parse({(*m)[1].str(), (*m)[value].str()}, s, error))
                << (*m)[0].str() << ": " << error;
        }
    }
    EXPECT_EQ(numbers, 5);
    const std::regex boolean(R"re(<boolean\s[^>]*arg-(?:un)?set="([^"]+)")re");
    int booleans = 0;
    for (std::sregex_iterator m(xml.begin(), xml.end(), boolean), end; m != end; ++m, ++booleans) {
        saversettings s;
        std::string error;
        EXPECT_TRUE(parse({(*m)[1].str()}, s, error)) << (*m)[0].str() << ": " << error;
    }
    EXPECT_EQ(booleans, 1);
}
