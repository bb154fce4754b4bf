// What a driver draws over the picture it presents, never into the raster:
// a marker on the probe, lines of text along the bottom and a card of text in
// the middle, in the palette's colours and the console font, so they show
// in a window, in full screen and on the page alike.
#pragma once

#include "screen/driver.h"

constexpr int overlaylinesmax = 4;

struct overlayview {
    bool marker;        // draw the probe marker
    int probex, probey; // where the probe is (newesttrailpixel): may be off the raster
    bool blink;         // the marker's second colour, for a steady blink
    const char *lines[overlaylinesmax]; // along the bottom, top to bottom; UTF-8
    int linecount;
    const char *const *card; // the card's lines, UTF-8, or null
    int cardlines;
};

// Draws view over picture, a copy of the raster.
void drawoverlay(rasterpixels &picture, const overlayview &view);

// The marker's colours: the ring, its blink, and the outline that keeps it
// apart from any trail.
constexpr int markerradius = 9; // of its outer ring, in raster pixels
constexpr std::uint8_t markercolour = 15, markerblink = 14, markeroutline = 0;
// The text's and the boxes' behind it.
constexpr std::uint8_t overlaytext = 15, overlaytitle = 14, overlayback = 0, overlayframe = 7;
