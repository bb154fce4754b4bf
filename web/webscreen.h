// The page driver: the raster on a canvas, the browser's keyboard as a DOS
// keyboard, the run giving way to the browser between frames. No browser
// header here, so the page's entry point stays free of it.
#pragma once

struct screendriver;

// The page's driver. With scripted set (flyby-headless's scripted keyboard)
// the run plays that script, key test for key test, and the page's
// keyboard is not read; with nullptr the browser's keys are. pace: steps a
// second at the start (0 unpaced), as the window's --pace.
const screendriver *webdriver(const screendriver *scripted, long long pace);

// A line for the page to show beside the canvas (what the window writes to
// stderr), for messages from outside the run.
void webnote(const char *text);

// The seed of the run (its clock), for the help card.
void webseed(long long clock);

// The run ended: the last picture is shown and the page says so.
void webfinished();
