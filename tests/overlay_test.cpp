// What drivers draw over the picture: the newest trail pixel the marker goes
// on, and the marker, lines and card drawn on a copy of the raster.
#include "runscript.h"
#include "screen/display.h"
#include "screen/driver.h"
#include "screen/overlay.h"
#include "screen/screen.h"
#include "sim/flightstep.h"
#include "sim/planets.h"
#include "sim/random.h"
#include "sim/runloop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

void nothing() {}
void nowait(bool) {}
constexpr screendriver nodriver = {nothing, nothing, nowait, nothing};

using point = std::optional<std::pair<int, int>>;

point newest() {
    int x = 0, y = 0;
    if (!probepixel(x, y)) {
        return std::nullopt;
    }
    return std::pair{x, y};
}

class Overlay : public ::testing::Test {
  protected:
    void SetUp() override {
        registerbgidriver(&nodriver);
        initgraph(9, 2, "");
    }
    // The raster's copy with view drawn on it; the raster itself must not change.
    rasterpixels &drawn(const overlayview &view) {
        std::memcpy(before, raster(), sizeof before);
        std::memcpy(picture, raster(), sizeof picture);
        drawoverlay(picture, view);
        EXPECT_EQ(std::memcmp(before, raster(), sizeof before), 0) << "the raster changed";
        return picture;
    }
    int changed(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = std::max(0, y0); y < std::min(screenheight, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(screenwidth, x1); ++x) {
                count += picture[y][x] != before[y][x];
            }
        }
        return count;
    }
    int changedoutside(int x0, int y0, int x1, int y1) const {
        return changed(0, 0, screenwidth, screenheight) - changed(x0, y0, x1, y1);
    }
    rasterpixels before, picture;
};

} // namespace

// Where a test's run says its probe is.
point said;
bool saidprobe(int &x, int &y) {
    if (!said) {
        return false;
    }
    x = said->first;
    y = said->second;
    return true;
}

// Key tests that find no key: flight steps, as the screen layer counts them.
void step(int count) {
    for (int i = 0; i < count; ++i) {
        EXPECT_FALSE(keywaiting());
    }
}

TEST_F(Overlay, TheMarkerGoesWhereTheRunSaysOnceTheFlightHasStepped) {
    showprobe(nullptr);
    step(3);
    EXPECT_EQ(newest(), std::nullopt) << "no run has said";
    said = {{11, 21}};
    showprobe(saidprobe);
    EXPECT_EQ(newest(), (point{{11, 21}}));
    initgraph(9, 2, "");
    EXPECT_EQ(newest(), std::nullopt) << "not before the first step";
    step(1);
    EXPECT_EQ(newest(), (point{{11, 21}}));
    // What is drawn does not move it: the planets redrawn, a pixel anywhere.
    simstate s{};
    seedrandom(s, 1000);
    s.planets.planetcount = 5;
    generateplanets(s);
    redrawplanets(s);
    putpixel(5, 6, 1);
    EXPECT_EQ(newest(), (point{{11, 21}}));
    said = {{-40, 900}}; // off the raster: still the probe
    EXPECT_EQ(newest(), (point{{-40, 900}}));
    cleardevice(); // a load clears the screen: no probe until the next step
    EXPECT_EQ(newest(), std::nullopt);
    redrawplanets(s);
    EXPECT_EQ(newest(), std::nullopt);
    step(1);
    EXPECT_EQ(newest(), (point{{-40, 900}}));
    said = std::nullopt;
    EXPECT_EQ(newest(), std::nullopt);
}

// The last trail pixel of a trace: its last "putpixel X Y C" that is not a
// planet's centre, which comes right after the planet's circle.
point lasttrailpixel(const std::vector<std::string> &lines) {
    for (std::size_t i = lines.size(); i-- > 1;) {
        int x = 0, y = 0, c = 0;
        if (std::sscanf(lines[i].c_str(), "putpixel %d %d %d", &x, &y, &c) == 3 &&
            lines[i - 1].rfind("circle", 0) != 0) {
            return std::pair{x, y};
        }
    }
    return std::nullopt;
}

// Whether the trace's last putpixel is a planet's centre.
bool centrelast(const std::vector<std::string> &lines) {
    for (std::size_t i = lines.size(); i-- > 1;) {
        if (lines[i].rfind("putpixel", 0) == 0) {
            return lines[i - 1].rfind("circle", 0) == 0;
        }
    }
    return false;
}

// The run's own probe, after it: the flight's newest trail pixel, even where
// the planets were drawn after it (Enter redraws them, centres and all).
TEST(OverlayRun, TheMarkerIsTheFlightsNewestTrailPixel) {
    const struct {
        const char *keys;
        bool redrawnlast; // the planets were drawn after the trail's last pixel
    } cases[] = {
        {"steps:3000", false},
        {"steps:3000 key:13", true},
        {"steps:2000 key:54 steps:700 key:13 key:13", true},
        {"steps:2000 key:32 steps:50", false},
    };
    for (const auto &c : cases) {
        const scriptedrun run = runscript(c.keys, {"5"});
        const std::vector<std::string> lines = tracelines(run.trace);
        EXPECT_EQ(centrelast(lines), c.redrawnlast) << c.keys;
        const point trail = lasttrailpixel(lines);
        ASSERT_TRUE(trail) << c.keys;
        EXPECT_EQ(newest(), trail) << c.keys;
        EXPECT_EQ(newest(), (point{{pixelof(run.state.x), pixelof(run.state.y)}})) << c.keys;
    }
}

TEST_F(Overlay, TheMarkerRingsTheProbeAndLeavesItClear) {
    putpixel(300, 200, 9);
    overlayview view{};
    view.marker = true;
    view.probex = 300;
    view.probey = 200;
    const rasterpixels &p = drawn(view);
    EXPECT_EQ(p[200][300], 9) << "the probe itself shows";
    EXPECT_EQ(p[200][300 + markerradius], markercolour);
    EXPECT_EQ(p[200 - markerradius][300], markercolour);
    EXPECT_EQ(p[200][300 + markerradius + 1], markeroutline);
    const int r = markerradius + 2;
    EXPECT_GT(changed(300 - r, 200 - r, 300 + r, 200 + r), 4 * markerradius);
    EXPECT_EQ(changedoutside(300 - r, 200 - r, 300 + r, 200 + r), 0);
    view.blink = true;
    EXPECT_EQ(drawn(view)[200][300 + markerradius], markerblink);
    view.marker = false;
    drawn(view);
    EXPECT_EQ(changed(0, 0, screenwidth, screenheight), 0) << "off: nothing drawn";
}

TEST_F(Overlay, AnArrowAtTheEdgePointsAtAProbeOffThePicture) {
    const struct {
        int x, y;           // the probe
        int x0, y0, x1, y1; // where the arrow must lie
    } cases[] = {
        {900, 240, 600, 210, 640, 270},   // right
        {-500, 100, 0, 70, 40, 130},      // left
        {320, -80, 290, 0, 350, 40},      // above
        {2000, 2000, 600, 440, 640, 480}, // below right: in the corner
    };
    for (const auto &c : cases) {
        overlayview view{};
        view.marker = true;
        view.probex = c.x;
        view.probey = c.y;
        drawn(view);
        EXPECT_GT(changed(c.x0, c.y0, c.x1, c.y1), 20) << c.x << "," << c.y;
        EXPECT_EQ(changedoutside(c.x0, c.y0, c.x1, c.y1), 0) << c.x << "," << c.y;
    }
}

TEST_F(Overlay, LinesGoAlongTheBottomAndTheCardInTheMiddle) {
    overlayview view{};
    view.lines[0] = "paused";
    view.lines[1] = "saved orbisavA";
    view.linecount = 2;
    const rasterpixels &p = drawn(view);
    EXPECT_GT(changed(0, screenheight - 40, screenwidth, screenheight), 0);
    EXPECT_EQ(changedoutside(0, screenheight - 40, screenwidth, screenheight), 0);
    int text = 0;
    for (int y = screenheight - 20; y < screenheight; ++y) {
        for (int x = 0; x < screenwidth; ++x) {
            text += p[y][x] == overlaytext;
        }
    }
    EXPECT_GT(text, 14 * 10) << "the lowest line, in the console font";

    const char *card[] = {"title", "a line of the card", "\xe2\x86\x91 and \xc3\xa9"};
    overlayview cardview{};
    cardview.card = card;
    cardview.cardlines = 3;
    drawn(cardview);
    EXPECT_GT(changed(200, 200, 440, 280), 1000);
    EXPECT_EQ(changed(0, 0, screenwidth, 150), 0);
    EXPECT_EQ(changed(0, 330, screenwidth, screenheight), 0);
}
