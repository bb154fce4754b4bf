// Shows the raster in the window: scaled by the largest whole factor that
// fits, nearest-neighbour, centred on black; or, filling, as large as the
// window allows with its shape kept, each raster pixel a sharp block. Only the pixels that changed
// since the last frame are drawn, and only the tiles that hold them are sent,
// so a frame of a flight costs the step loop little.
#pragma once

#include "screen/driver.h"

#include <SDL2/SDL_video.h>

// Brings the window up to date with picture (the raster, or a copy of it
// with the overlay drawn on); whole draws everything (the window was
// resized or uncovered). Returns true when anything was sent. The presenter
// must be ready: the window surface is drawn on. fill: as large as the
// window allows, by a factor that need not be whole.
bool showframe(SDL_Window *window, const rasterpixels &picture, bool whole, bool fill = false);

// The raster pixel at a point of the window as the last frame laid it out;
// false off the picture.
bool rasterpoint(int windowx, int windowy, int &x, int &y);

// Frees what showframe keeps for the window.
void endframes();
