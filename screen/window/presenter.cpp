/*
 * Sends areas of the window's surface from a thread of its own, so that the caller need not wait
 * for the transfer. The busy flag passes the work across: presentareas sets it, sendframes clears
 * it when the areas are sent, and both signal the same condition variable.
 */
#include "screen/window/presenter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct presenterstate {
    SDL_Window *window;
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    bool busy; // a frame is being sent
    bool stopping;
    SDL_Rect areas[maxpresentareas];
    int count;
};

presenterstate presenter;

void sendframes() {
    std::unique_lock<std::mutex> hold(presenter.lock);
    for (;;) {
        presenter.changed.wait(hold, [] { return presenter.busy || presenter.stopping; });
        // Stops only with nothing left to send.
        if (!presenter.busy) {
            return;
        }
        // Only this thread reads the areas while busy, and nobody draws.
        hold.unlock();
        SDL_UpdateWindowSurfaceRects(presenter.window, presenter.areas, presenter.count);
        hold.lock();
        presenter.busy = false;
        presenter.changed.notify_all();
    }
}

} // namespace

void startpresenter(SDL_Window *window) {
    presenter.window = window;
    presenter.busy = false;
    presenter.stopping = false;
    // The previous thread must have been joined: assigning over a running one ends the program.
    presenter.thread = std::thread(sendframes);
}

bool presenterready(bool wait) {
    std::unique_lock<std::mutex> hold(presenter.lock);
    if (wait) {
        presenter.changed.wait(hold, [] { return !presenter.busy; });
    }
    return !presenter.busy;
}

// Call only when presenterready has said true, since the thread reads the areas without the lock;
// count may be at most maxpresentareas.
void presentareas(const SDL_Rect *areas, int count) {
    std::lock_guard<std::mutex> hold(presenter.lock);
    std::copy(areas, areas + count, presenter.areas);
    presenter.count = count;
    presenter.busy = true;
    presenter.changed.notify_all();
}

void stoppresenter() {
    {
        std::unique_lock<std::mutex> hold(presenter.lock);
        presenter.changed.wait(hold, [] { return !presenter.busy; });
        presenter.stopping = true;
        presenter.changed.notify_all();
    }
    // Joined with the lock released, since the thread needs it to wake and see stopping.
    if (presenter.thread.joinable()) {
        presenter.thread.join();
    }
    presenter.window = nullptr;
}
