#include "window/presenter.h"

#include "window/faults.h"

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

// Lives from startpresenter to stoppresenter only. A static object would
// be destroyed by exit() wherever it is called from (Xlib calls it on a lost
// connection), while the thread still waits on its condition variable.
presenterstate *presenter;

void sendframes(presenterstate *p) {
    std::unique_lock<std::mutex> hold(p->lock);
    for (;;) {
        p->changed.wait(hold, [p] { return p->busy || p->stopping; });
        if (!p->busy) {
            return;
        }
        // Only this thread reads the areas while busy, and nobody draws.
        hold.unlock();
        guarded([p] { SDL_UpdateWindowSurfaceRects(p->window, p->areas, p->count); });
        hold.lock();
        p->busy = false;
        p->changed.notify_all();
    }
}

} // namespace

void startpresenter(SDL_Window *window) {
    presenter = new presenterstate{};
    presenter->window = window;
    presenter->thread = std::thread(sendframes, presenter);
}

bool presenterready(bool wait) {
    if (!presenter) {
        return true;
    }
    std::unique_lock<std::mutex> hold(presenter->lock);
    if (wait) {
        presenter->changed.wait(hold, [] { return !presenter->busy; });
    }
    return !presenter->busy;
}

void presentareas(const SDL_Rect *areas, int count) {
    std::lock_guard<std::mutex> hold(presenter->lock);
    std::copy(areas, areas + count, presenter->areas);
    presenter->count = count;
    presenter->busy = true;
    presenter->changed.notify_all();
}

void stoppresenter() {
    if (!presenter) {
        return;
    }
    {
        std::unique_lock<std::mutex> hold(presenter->lock);
        presenter->changed.wait(hold, [] { return !presenter->busy; });
        presenter->stopping = true;
        presenter->changed.notify_all();
    }
    presenter->thread.join();
    delete presenter;
    presenter = nullptr;
}
