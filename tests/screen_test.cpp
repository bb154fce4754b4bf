// The raster and keyboard behind the BGI-named calls.
#include "circletable.h"
#include "screen/display.h"
#include "screen/driver.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void nothing() {}
void nowait(bool) {}
constexpr screendriver nodriver = {nothing, nothing, nowait, nothing};

class Screen : public ::testing::Test {
  protected:
    void SetUp() override {
        registerbgidriver(&nodriver);
        initgraph(9, 2, "");
    }
    static int at(int x, int y) { return display.pixel[y][x]; }
    static int lit() {
        int count = 0;
        for (const auto &row : display.pixel) {
            for (std::uint8_t p : row) {
                count += p != 0;
            }
        }
        return count;
    }
};

} // namespace

TEST_F(Screen, PixelsKeepTheLow4BitsOfTheColour) {
    const struct {
        int colour, shown;
    } cases[] = {{10, 10}, {16, 0}, {26, 10}, {142, 14}, {165, 5}, {-1, 15}};
    for (const auto &c : cases) {
        putpixel(5, 5, c.colour);
        EXPECT_EQ(at(5, 5), c.shown) << c.colour;
    }
}

TEST_F(Screen, PixelsOffTheRasterAreDropped) {
    putpixel(-5, 700, 15);
    putpixel(2500, -300, 15);
    putpixel(640, 0, 15);
    putpixel(0, 480, 15);
    EXPECT_EQ(lit(), 0);
    putpixel(639, 479, 15);
    EXPECT_EQ(at(639, 479), 15);
}

TEST_F(Screen, CircleOutlineReachesItsRadiusAcrossAndDown) {
    setcolor(10);
    circle(100, 100, 7);
    EXPECT_EQ(at(107, 100), 10);
    EXPECT_EQ(at(93, 100), 10);
    EXPECT_EQ(at(100, 107), 10);
    EXPECT_EQ(at(100, 93), 10);
    EXPECT_EQ(at(100, 100), 0) << "an outline, not a disc";
    EXPECT_EQ(at(108, 100), 0);

    std::uint8_t once[screenheight][screenwidth];
    std::memcpy(once, display.pixel, sizeof once);
    circle(100, 100, 7);
    EXPECT_EQ(std::memcmp(once, display.pixel, sizeof once), 0) << "drawing twice changes nothing";
}

TEST_F(Screen, CircleOutlinesArePixelExact) {
    constexpr int cx = 100, cy = 120;
    for (const circleoutline &outline : circleoutlines) {
        const int r = outline.radius;
        cleardevice();
        setcolor(10);
        circle(cx, cy, r);
        std::vector<std::string> drawn;
        int expectedlit = 0;
        for (int y = cy - r; y <= cy + r; ++y) {
            std::string row;
            for (int x = cx - r; x <= cx + r; ++x) {
                row += at(x, y) == 10 ? '#' : at(x, y) == 0 ? '.' : '?';
            }
            drawn.push_back(row);
        }
        for (const char *row : outline.rows) {
            expectedlit += static_cast<int>(std::count(row, row + std::strlen(row), '#'));
        }
        EXPECT_EQ(drawn, std::vector<std::string>(outline.rows.begin(), outline.rows.end()))
            << "radius " << r;
        EXPECT_EQ(lit(), expectedlit) << "radius " << r << ": nothing outside its square";
    }
}

TEST_F(Screen, CircleOfRadiusZeroIsItsCentreAndNegativeIsNothing) {
    setcolor(12);
    circle(50, 60, -3);
    EXPECT_EQ(lit(), 0);
    circle(50, 60, 0);
    EXPECT_EQ(lit(), 1);
    EXPECT_EQ(at(50, 60), 12);
}

TEST_F(Screen, CircleAtTheEdgeIsClipped) {
    setcolor(10);
    circle(640, 480, 10);
    EXPECT_GT(lit(), 0);
    EXPECT_EQ(at(639, 470), 10);
}

TEST_F(Screen, ClearDeviceBlanksTheRaster) {
    putpixel(1, 1, 3);
    cleardevice();
    EXPECT_EQ(lit(), 0);
}

TEST_F(Screen, TextPaintsLightGreyGlyphsAndMovesTheCursor) {
    writetext("A");
    int grey = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            grey += at(x, y) == 7;
        }
    }
    EXPECT_GT(grey, 10);
    EXPECT_EQ(display.textcolumn, 1);
    writetext("\b");
    EXPECT_EQ(lit(), 0) << "backspace blanks the cell";
    EXPECT_EQ(display.textcolumn, 0);

    for (int i = 0; i < 80 * 30; ++i) {
        writetext(".");
    }
    EXPECT_EQ(display.textcolumn, 0);
    EXPECT_EQ(display.textrow, 0) << "past the bottom row the cursor wraps to the top";
}

TEST_F(Screen, KeyBufferKeepsOrderAndDropsWhenFull) {
    for (int code = 1; code <= keybuffersize + 5; ++code) {
        pushkey(code);
    }
    for (int code = 1; code < keybuffersize; ++code) {
        ASSERT_TRUE(keywaiting());
        EXPECT_EQ(readkey(), code);
    }
    setpollcountdown(1000);
    EXPECT_FALSE(keywaiting());
}

namespace {

// A keyboard on which "ab" is typed and then the window is closed.
void typeandclose(bool) {
    if (runclosed()) {
        return;
    }
    if (keyqueue.tail == 0) {
        pushkey('a');
        pushkey('b');
    } else {
        closerun();
    }
}
constexpr screendriver closing = {nothing, nothing, typeandclose, nothing};

} // namespace

TEST(ScreenClosed, ReadsSayTheRunWasClosed) {
    registerbgidriver(&closing);
    initgraph(9, 2, "");
    char line[8] = "zzzzzzz";
    EXPECT_EQ(readline(line, sizeof line), lineend::closed) << "no Enter came";
    EXPECT_STREQ(line, "ab") << "what was typed stays";
    EXPECT_EQ(readkey(), -1);
    EXPECT_TRUE(keywaiting()) << "the flight stops to read the close";
}

namespace {

int polls = 0;
void countpoll() {
    ++polls;
}
constexpr screendriver counting = {nothing, countpoll, nowait, nothing};

} // namespace

TEST(ScreenKeyTests, TestsCountedOffInOneGoAskTheDriverAtTheSameTest) {
    registerbgidriver(&counting);
    initgraph(9, 2, "");
    polls = 0;
    setpollcountdown(5);
    ASSERT_EQ(quietkeytests(), 4);
    passkeytests(4);
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(quietkeytests(), 0) << "the next test is the driver's";
    EXPECT_FALSE(keywaiting());
    EXPECT_EQ(polls, 1);
    pushkey('a');
    setpollcountdown(100);
    EXPECT_EQ(quietkeytests(), 0) << "a waiting key is found by the next test";
}

TEST(ScreenTrace, LinesAreWhatPrintfWrites) {
    registerbgidriver(&nodriver);
    initgraph(9, 2, "");
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    settrace(out);
    const int cases[][3] = {{0, 0, 0},
                            {7, -1, 10},
                            {-10, 639, 479},
                            {32767, -32768, 15},
                            {INT_MAX, INT_MIN, -99},
                            {100000, -7, 1000000},
                            // Every count of digits, odd and even, each side of a power of ten.
                            {9, 10, 99},
                            {100, 999, 1001},
                            {-9, -10, -101},
                            {9999, 10000, 99999},
                            {1000000000, 999999999, 123456789},
                            {-1000000000, -999999999, 2147483647}};
    std::string expected;
    char line[80];
    for (const auto &c : cases) {
        putpixel(c[0], c[1], c[2]);
        std::snprintf(line, sizeof line, "putpixel %d %d %d\n", c[0], c[1], c[2]);
        expected += line;
    }
    circle(-5, 480, 0);
    cleardevice();
    expected += "circle -5 480 0\ncleardevice\n";
    settrace(nullptr);
    std::rewind(out);
    std::string written;
    for (int c; (c = std::fgetc(out)) != EOF;) {
        written += static_cast<char>(c);
    }
    std::fclose(out);
    EXPECT_EQ(written, expected);
}
