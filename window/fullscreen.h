// Alt+Enter: the window over the whole display and back. Where a window
// manager runs it is asked to do it; where none does, nobody would answer
// that request, so the window is moved and sized over the display directly.
#pragma once

#include <SDL2/SDL_video.h>

void togglefullscreen(SDL_Window *window);

// True while the window is over the whole display, either way.
bool isfullscreen(SDL_Window *window);
