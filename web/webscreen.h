// The page driver: the raster on a canvas, the browser's keyboard as a DOS
// keyboard, the run giving way to the browser between frames. No browser
// header here, so the page's entry point stays free of it.
#pragma once

#include <string>
#include <vector>

struct screendriver;

// The page's driver. With scripted set (flyby-headless's scripted keyboard)
// the run plays that script, key test for key test, and the page's
// keyboard is not read; with nullptr the browser's keys are. pace: steps a
// second at the start (0 unpaced), as the window's --pace. Called for each
// run, it starts the driver afresh (the page's buttons keep their state).
const screendriver *webdriver(const screendriver *scripted, long long pace);

// A line for the page to show beside the canvas (what the window writes to
// stderr), for messages from outside the run.
void webnote(const char *text);

// The seed of the run (its clock), for the help card.
void webseed(long long clock);

// The run ended: the last picture is shown and the page says so.
void webfinished();

// Once a run has ended: waits until the page starts another (again, a
// gallery entry, the next flight of watch mode) and gives its command line,
// the page's parameters as readpageargs takes them, the program's name
// first.
std::vector<std::string> webnextrun();

// While a replay plays, what the page asks to know whether it still does.
void webreplaying(bool (*playing)());
