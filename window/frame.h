// Shows the raster in the window: scaled by the largest whole factor that
// fits, nearest-neighbour, centred on black. Only the pixels that changed
// since the last frame are drawn, and only the tiles that hold them are sent,
// so a frame of a flight costs the step loop little.
#pragma once

#include "screen/driver.h"

#include <SDL2/SDL_video.h>

// Brings the window up to date with picture (the raster, or a copy of it
// with the overlay drawn on); whole draws everything (the window was
// resized or uncovered). Returns true when anything was sent. The presenter
// must be ready: the window surface is drawn on.
bool showframe(SDL_Window *window, const rasterpixels &picture, bool whole);

// Frees what showframe keeps for the window.
void endframes();
