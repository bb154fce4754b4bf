// The window driver: the raster in a desktop window, its keyboard as a DOS
// keyboard. No SDL in this header, so the entry point stays free of it.
#pragma once

#include <string>

struct screendriver;

// Opens the window (still hidden: initgraph shows it). False with the
// reason when there is no display to open it on.
bool openwindow(std::string &error);

// The driver for a window that openwindow opened.
const screendriver *windowdriver();
