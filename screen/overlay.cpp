// The overlay drawn on a copy of the raster: marker, bottom lines, card.
#include "screen/overlay.h"

#include "screen/font.h"
#include "screen/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void dot(rasterpixels &p, int x, int y, std::uint8_t colour) {
    if (x >= 0 && x < screenwidth && y >= 0 && y < screenheight) {
        p[y][x] = colour;
    }
}

void ring(rasterpixels &p, int cx, int cy, int radius, std::uint8_t colour) {
    circlepoints(cx, cy, radius, [&p, colour](int x, int y) { dot(p, x, y, colour); });
}

// A line with a square brush of half-width wide (0: one pixel).
void line(rasterpixels &p, int x0, int y0, int x1, int y1, int wide, std::uint8_t colour) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        for (int y = -wide; y <= wide; ++y) {
            for (int x = -wide; x <= wide; ++x) {
                dot(p, x0 + x, y0 + y, colour);
            }
        }
        if (x0 == x1 && y0 == y1) {
            return;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void box(rasterpixels &p, int left, int top, int width, int height, std::uint8_t colour) {
    for (int y = std::max(0, top); y < std::min(screenheight, top + height); ++y) {
        for (int x = std::max(0, left); x < std::min(screenwidth, left + width); ++x) {
            p[y][x] = colour;
        }
    }
}

// The text's code page 437 codes: what the console font draws.
std::string cp437(const char *utf8) {
    std::string codes;
    for (const auto *c = reinterpret_cast<const unsigned char *>(utf8); *c;) {
        const std::uint8_t code = cp437code(nextutf8(c));
        codes += static_cast<char>(code ? code : '?');
    }
    return codes;
}

void text(rasterpixels &p, int left, int top, const std::string &codes, std::uint8_t colour) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint8_t *glyph = consoleglyph(static_cast<unsigned char>(codes[i]));
        const int x0 = left + static_cast<int>(i) * glyphwidth;
        for (int row = 0; row < glyphheight; ++row) {
            for (int col = 0; col < glyphwidth; ++col) {
                if (glyph[row] & (0x80 >> col)) {
                    dot(p, x0 + col, top + row, colour);
                }
            }
        }
    }
}

constexpr int maxcolumns = screenwidth / glyphwidth - 2;

// The strip's buttons side by side, centred along the bottom, with a gap
// between them; each is its label with a glyph's room either side.
constexpr int stripgap = 4;

int buttonwidth(const stripbutton &b) {
    return (static_cast<int>(std::strlen(b.label)) + 2) * glyphwidth;
}

int stripleft(const stripbutton *strip, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i) {
        width += buttonwidth(strip[i]) + (i ? stripgap : 0);
    }
    return std::max(0, (screenwidth - width) / 2);
}

// Where the card goes: centred, as wide as its longest line allows; the
// columns its lines are cut to.
std::size_t cardbox(const char *const *card, int cardlines, int &left, int &top, int &width,
                    int &height) {
    std::size_t columns = 0;
    for (int i = 0; i < cardlines; ++i) {
        columns = std::max(columns, cp437(card[i]).size());
    }
    columns = std::min<std::size_t>(columns, maxcolumns);
    width = static_cast<int>(columns) * glyphwidth + 16;
    height = cardlines * glyphheight + 16;
    left = (screenwidth - width) / 2;
    top = std::max(0, (screenheight - height) / 2);
    return columns;
}

void drawstrip(rasterpixels &p, const stripbutton *strip, int count) {
    const int top = screenheight - stripheight;
    box(p, 0, top, screenwidth, stripheight, overlayback);
    int left = stripleft(strip, count);
    for (int i = 0; i < count; ++i) {
        const int width = buttonwidth(strip[i]);
        box(p, left, top + 2, width, stripheight - 4, strip[i].lit ? overlaytitle : overlayframe);
        box(p, left + 1, top + 3, width - 2, stripheight - 6, overlayback);
        text(p, left + glyphwidth, top + 4, strip[i].label,
             strip[i].lit ? overlaytitle : overlaytext);
        left += width + stripgap;
    }
}

// A ring round the probe, outlined so it shows on any trail, with the probe
// itself left clear in its middle.
void marker(rasterpixels &p, int x, int y, std::uint8_t colour) {
    for (const int r : {markerradius - 2, markerradius + 1}) {
        ring(p, x, y, r, markeroutline);
    }
    ring(p, x, y, markerradius - 1, colour);
    ring(p, x, y, markerradius, colour);
}

// An arrow at the edge of the picture, pointing at a probe off it.
void edgearrow(rasterpixels &p, int x, int y, std::uint8_t colour) {
    constexpr int margin = 3;
    const int tipx = std::clamp(x, margin, screenwidth - 1 - margin);
    const int tipy = std::clamp(y, margin, screenheight - 1 - margin);
    const double dx = x - tipx, dy = y - tipy, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length; // towards the probe
    auto at = [&](double along, double across, int &ax, int &ay) {
        ax = static_cast<int>(std::lround(tipx - ux * along - uy * across));
        ay = static_cast<int>(std::lround(tipy - uy * along + ux * across));
    };
    int tailx = 0, taily = 0, leftx = 0, lefty = 0, rightx = 0, righty = 0;
    at(26, 0, tailx, taily);
    at(11, 8, leftx, lefty);
    at(11, -8, rightx, righty);
    for (const int wide : {2, 1}) {
        const std::uint8_t c = wide == 2 ? markeroutline : colour;
        line(p, tipx, tipy, tailx, taily, wide, c);
        line(p, tipx, tipy, leftx, lefty, wide, c);
        line(p, tipx, tipy, rightx, righty, wide, c);
    }
}

} // namespace

void drawoverlay(rasterpixels &picture, const overlayview &view) {
    if (view.marker) {
        const std::uint8_t colour = view.blink ? markerblink : markercolour;
        const bool inside = view.probex >= 0 && view.probex < screenwidth && view.probey >= 0 &&
                            view.probey < screenheight;
        if (inside) {
            marker(picture, view.probex, view.probey, colour);
        } else {
            edgearrow(picture, view.probex, view.probey, colour);
        }
    }
    const int stripcount = view.strip ? std::min(view.stripcount, stripbuttonsmax) : 0;
    if (stripcount > 0) {
        drawstrip(picture, view.strip, stripcount);
    }
    // The notes stand on the strip while it shows.
    const int bottom = screenheight - (stripcount > 0 ? stripheight : 0);
    const int count = std::min(view.linecount, overlaylinesmax);
    for (int i = 0; i < count; ++i) {
        const std::string codes = cp437(view.lines[i]).substr(0, maxcolumns);
        const int width = static_cast<int>(codes.size()) * glyphwidth;
        const int left = (screenwidth - width) / 2;
        const int top = bottom - (count - i) * (glyphheight + 2) - 2;
        box(picture, left - 4, top - 1, width + 8, glyphheight + 2, overlayback);
        text(picture, left, top, codes, overlaytext);
    }
    if (view.card && view.cardlines > 0) {
        int left = 0, top = 0, width = 0, height = 0;
        const std::size_t columns = cardbox(view.card, view.cardlines, left, top, width, height);
        box(picture, left, top, width, height, overlayframe);
        box(picture, left + 2, top + 2, width - 4, height - 4, overlayback);
        for (int i = 0; i < view.cardlines; ++i) {
            text(picture, left + 8, top + 8 + i * glyphheight,
                 cp437(view.card[i]).substr(0, columns), i == 0 ? overlaytitle : overlaytext);
        }
    }
}

int stripat(const stripbutton *strip, int count, int x, int y) {
    count = std::min(count, stripbuttonsmax);
    if (!strip || y < screenheight - stripheight || y >= screenheight) {
        return -1;
    }
    int left = stripleft(strip, count);
    for (int i = 0; i < count; ++i) {
        const int width = buttonwidth(strip[i]);
        if (x >= left && x < left + width) {
            return i;
        }
        left += width + stripgap;
    }
    return -1;
}

int cardlineat(const char *const *card, int cardlines, int x, int y) {
    if (!card || cardlines <= 0) {
        return -1;
    }
    int left = 0, top = 0, width = 0, height = 0;
    cardbox(card, cardlines, left, top, width, height);
    if (x < left + 8 || x >= left + width - 8 || y < top + 8) {
        return -1;
    }
    const int line = (y - top - 8) / glyphheight;
    return line < cardlines ? line : -1;
}

void overlaynote(overlaystate &o, const char *text, double now) {
    std::snprintf(o.note, sizeof o.note, "%s", text);
    o.noteuntil = now + overlaynotetime;
}

const rasterpixels &overlaid(const overlaystate &o, double now, const char *extra,
                             const char *const *card, int cardlines) {
    overlayextras extras{};
    extras.lines[0] = extra;
    extras.card = card;
    extras.cardlines = cardlines;
    return overlaid(o, now, extras);
}

const rasterpixels &overlaid(const overlaystate &o, double now, const overlayextras &extras) {
    constexpr double blinktime = 0.4; // in each of the marker's colours
    static rasterpixels picture;
    std::memcpy(picture, raster(), sizeof picture);
    overlayview view{};
    view.marker = !o.nomarker && probepixel(view.probex, view.probey);
    view.blink = std::fmod(now, 2 * blinktime) >= blinktime;
    for (const char *line : extras.lines) {
        if (line) {
            view.lines[view.linecount++] = line;
        }
    }
    if (o.paused) {
        view.lines[view.linecount++] = pausednote;
    }
    // The pause's own note is its line already.
    if (o.note[0] && now < o.noteuntil && !(o.paused && std::strcmp(o.note, pausednote) == 0)) {
        view.lines[view.linecount++] = o.note;
    }
    if (o.help) {
        view.card = extras.card;
        view.cardlines = extras.cardlines;
    }
    view.strip = extras.strip;
    view.stripcount = extras.stripcount;
    drawoverlay(picture, view);
    return picture;
}

std::vector<std::string> helpcardkeys(const char *otherkeys, long long pace) {
    const std::string rate =
        pace > 0 ? std::to_string(pace) + " steps a second" : std::string("unpaced");
    return {
        " 7 8 9   Keypad, with Num Lock on or off, or the top-row digits:",
        "  \\|/    kick the probe the way the digit lies from 5; 5 stops it.",
        " 4-5-6   Space  relaunch from a new point       Enter  go on",
        "  /|\\    S s    save the field                  L l    load a file",
        std::string(" 1 2 3   ") + otherkeys,
        "",
        " Wheel           the pace, now " + rate + ";",
        "                 slow it down (3000, 1000, 300, 100) to steer",
    };
}
