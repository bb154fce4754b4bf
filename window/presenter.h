// Hands finished frames to a thread of their own. Sending a frame means
// waiting while the window system copies it, a millisecond or two that the
// flight would otherwise stand still for; on this thread the flight goes on.
// The frame's pixels are never touched while they are being sent: the next
// frame is drawn only once the presenter is ready again.
#pragma once

#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_video.h>

constexpr int maxpresentareas = 1024;

void startpresenter(SDL_Window *window);

// True when the last frame handed over has been sent, so the window surface
// is free to draw the next; with wait, blocks until then.
bool presenterready(bool wait);

// Sends these areas of the window surface, at most maxpresentareas (the
// presenter must be ready).
void presentareas(const SDL_Rect *areas, int count);

// Waits for the frame in flight and ends the thread; the window must be
// closed only after this.
void stoppresenter();
