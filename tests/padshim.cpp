// A game controller for the window tests, put into the flyby under test with
// LD_PRELOAD: once flyby has started SDL's game-controller support, a thread
// follows the lines written to the FIFO named by FLYBY_TEST_PAD: "p 0 0"
// plugs a virtual controller in (SDL's own virtual joystick), as a player
// would during the run, and "b BUTTON 0|1" or "a AXIS VALUE" set its buttons
// and axes, by SDL's game-controller numbers.
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

SDL_Joystick *pad;

void plugin();

void follow(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        char kind = 0;
        int which = 0, value = 0;
        if (std::sscanf(line.c_str(), "%c %d %d", &kind, &which, &value) == 3) {
            if (kind == 'p') {
                plugin();
            } else if (!pad) {
                std::fprintf(stderr, "padshim: no controller plugged in\n");
            } else if (kind == 'b') {
                SDL_JoystickSetVirtualButton(pad, which, static_cast<Uint8>(value));
            } else if (kind == 'a') {
                SDL_JoystickSetVirtualAxis(pad, which, static_cast<Sint16>(value));
            }
        }
        line.clear();
    }
}

// A thread of the test's own plugs it in: SDL takes a controller from any
// thread, as the system's own hot-plug watcher does.
void plugin() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "flyby test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
}

void watch() {
    const char *fifo = std::getenv("FLYBY_TEST_PAD");
    static bool watching = false;
    if (!fifo || watching) {
        return;
    }
    // Read and written at once: a writer that comes and goes is no end.
    const int fd = open(fifo, O_RDWR);
    if (fd >= 0) {
        watching = true;
        std::thread(follow, fd).detach();
    }
}

} // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    using initcall = int (*)(Uint32);
    static const auto real = reinterpret_cast<initcall>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    const int result = real(flags);
    if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER)) {
        watch();
    }
    return result;
}
