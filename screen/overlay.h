// What a driver draws over the picture it presents, never into the raster:
// a marker on the probe, lines of text along the bottom and a card of text in
// the middle, in the palette's colours and the console font, so they show
// in a window, in full screen and on the page alike.
#pragma once

#include "screen/driver.h"
#include "screen/font.h"

#include <string>
#include <vector>

constexpr int overlaylinesmax = 5;

// A button of the control strip along the bottom: a label in a frame, lit
// while the pointer is over it.
struct stripbutton {
    const char *label; // ASCII
    bool lit;
};

constexpr int stripbuttonsmax = 10;
constexpr int stripheight = glyphheight + 8; // its rows at the bottom of the picture

struct overlayview {
    bool marker;                        // draw the probe marker
    int probex, probey;                 // where the probe is (probepixel): may be off the raster
    bool blink;                         // the marker's second colour, for a steady blink
    const char *lines[overlaylinesmax]; // along the bottom, top to bottom; UTF-8
    int linecount;
    const char *const *card; // the card's lines, UTF-8, or null
    int cardlines;
    const stripbutton *strip; // the control strip's buttons, or null
    int stripcount;
};

// Draws view over picture, a copy of the raster.
void drawoverlay(rasterpixels &picture, const overlayview &view);

// The button of the strip at raster point (x, y), drawn as drawoverlay
// draws it, or -1 where there is none.
int stripat(const stripbutton *strip, int count, int x, int y);

// The line of the card at raster point (x, y), drawn as drawoverlay draws
// it, or -1.
int cardlineat(const char *const *card, int cardlines, int x, int y);

// The marker's colours: the ring, its blink, and the outline that keeps it
// apart from any trail.
constexpr int markerradius = 9; // of its outer ring, in raster pixels
constexpr std::uint8_t markercolour = 15, markerblink = 14, markeroutline = 0;
// The text's and the boxes' behind it.
constexpr std::uint8_t overlaytext = 15, overlaytitle = 14, overlayback = 0, overlayframe = 7;

// What a driver keeps of its overlay between frames, and the picture it
// presents from it.
struct overlaystate {
    bool nomarker;  // the user turned the probe marker off
    bool help;      // the help card shows
    bool paused;    // the flight waits for the key that ends the pause
    char note[128]; // what just happened, along the bottom until noteuntil
    double noteuntil;
};

// The line the overlay shows while the flight is paused.
constexpr const char *pausednote = "paused: the next key goes on, and is not read";

// How long a note stays along the bottom, in seconds.
constexpr double overlaynotetime = 4;

// Shows text along the bottom from now on for a few seconds.
void overlaynote(overlaystate &o, const char *text, double now);

// What a driver adds to its overlay state for one frame.
struct overlayextras {
    const char *lines[3]; // its own lines above the notes (null: none)
    const char *const *card;
    int cardlines;
    const stripbutton *strip; // null: no strip
    int stripcount;
};

// The raster with the overlay drawn on a copy of it, at time now (the
// marker blinks, notes go): a line of the driver's own first when extra is
// set, and the card's lines when the help card shows.
const rasterpixels &overlaid(const overlaystate &o, double now, const char *extra,
                             const char *const *card, int cardlines);
const rasterpixels &overlaid(const overlaystate &o, double now, const overlayextras &extras);

// The help card's lines on the keys, which every driver reads alike, and on
// the wheel's pace (steps a second, 0 unpaced): the window's card and the
// page's put their own lines around them. otherkeys ends the keypad's block
// ("Every other key ends the run.").
std::vector<std::string> helpcardkeys(const char *otherkeys, long long pace);
