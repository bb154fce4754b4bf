#include "xsession.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using clock = std::chrono::steady_clock;

void pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::uint32_t readcard32(const std::string &bytes, std::size_t at, bool msbfirst) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + (msbfirst ? i : 3 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

// The value of a pixel's field under mask, scaled to 0..255.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (!((mask >> shift) & 1)) {
        ++shift;
    }
    const std::uint32_t top = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / top;
}

} // namespace

xserver::xserver(const std::string &screen) {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    const char *args[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char **>(args), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // Xvfb writes the display number once it accepts clients.
    char number[16] = {};
    std::size_t length = 0;
    while (pid_ > 0 && length < sizeof number - 1) {
        const ssize_t got = read(fds[0], number + length, 1);
        if (got <= 0 || number[length] == '\n') {
            break;
        }
        ++length;
    }
    close(fds[0]);
    if (length > 0) {
        display_.assign(1, ':').append(number, length);
        setenv("DISPLAY", display_.c_str(), 1);
    }
}

xserver::~xserver() {
    if (manager_ > 0) {
        kill(manager_, SIGTERM);
        waitpid(manager_, nullptr, 0);
    }
    stop(SIGTERM);
}

void xserver::stop(int signal) {
    if (pid_ > 0) {
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

namespace {

// A window manager that follows the desktop conventions names its check
// window on the root window.
bool managerrunning() {
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return false;
    }
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) {
        XFree(data);
    }
    XCloseDisplay(x);
    return found;
}

// The manager names its check window before it takes new windows: one
// mapped in between is neither managed nor shown. So a window of the test's
// own is mapped, and mapped again, until the manager lists it among the
// windows it manages.
bool managertakeswindows() {
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return false;
    }
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    const Atom clients = XInternAtom(x, "_NET_CLIENT_LIST", False);
    auto listed = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        bool found = false;
        if (XGetWindowProperty(x, DefaultRootWindow(x), clients, 0, 1024, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            const auto *windows = reinterpret_cast<const unsigned long *>(data);
            for (unsigned long i = 0; i < count && !found; ++i) {
                found = windows[i] == probe;
            }
        }
        if (data) {
            XFree(data);
        }
        return found;
    };
    bool taken = false;
    for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
        XUnmapWindow(x, probe);
        XMapWindow(x, probe);
        XSync(x, False);
        taken = waitfor(listed, 0.2);
    }
    XDestroyWindow(x, probe);
    XCloseDisplay(x);
    return taken;
}

} // namespace

bool xserver::startmanager() {
    manager_ = startprogram({"openbox"}, "/dev/null");
    return manager_ > 0 && waitfor(managerrunning, 10) && managertakeswindows();
}

bool waitfor(const std::function<bool()> &condition, double seconds) {
    const auto end = clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (clock::now() >= end) {
            return false;
        }
        pause(0.01);
    }
}

pid_t startprogram(const std::vector<std::string> &args, const std::string &errfile,
                   const std::string &directory) {
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const std::string &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errfile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    // A shell that starts the tests in the background ignores SIGINT for
    // them; the program must meet the signals as a desktop would send them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool exitswithin(pid_t pid, double seconds, int &status) {
    return waitfor(
        [&] {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) != pid) {
                return false;
            }
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        },
        seconds);
}

std::optional<int> waitexit(pid_t pid, double seconds) {
    int status = 0;
    if (exitswithin(pid, seconds, status)) {
        return status;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

std::string commandoutput(const std::string &command) {
    std::string output;
    if (std::FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[1 << 16];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

unsigned long findwindow(const std::string &prefix) {
    unsigned long id = 0;
    waitfor(
        [&] {
            const std::string ids =
                commandoutput("xdotool search --onlyvisible --name '^" + prefix + "' 2>/dev/null");
            id = ids.empty() ? 0 : std::strtoul(ids.c_str(), nullptr, 10);
            return id != 0;
        },
        deadline);
    return id;
}

bool readxwd(const std::string &bytes, screenshot &shot) {
    constexpr std::size_t headersize = 100; // 25 CARD32 fields, most significant byte first
    if (bytes.size() < headersize) {
        return false;
    }
    auto field = [&](std::size_t index) { return readcard32(bytes, 4 * index, true); };
    const std::uint32_t size = field(0), version = field(1), format = field(2);
    const std::uint32_t width = field(4), height = field(5), byteorder = field(7);
    const std::uint32_t bitsperpixel = field(11), bytesperline = field(12);
    const std::uint32_t visualclass = field(13), redmask = field(14), greenmask = field(15),
                        bluemask = field(16), ncolours = field(19);
    // Xvfb's default visual is DirectColor, whose default colour map is the
    // identity: its pixels read like TrueColor ones.
    constexpr std::uint32_t zpixmap = 2, truecolor = 4, directcolor = 5, colourentry = 12;
    if (version != 7 || format != zpixmap ||
        (visualclass != truecolor && visualclass != directcolor) || bitsperpixel != 32) {
        return false;
    }
    const std::size_t data = size + std::size_t{ncolours} * colourentry;
    if (bytes.size() < data + std::size_t{bytesperline} * height) {
        return false;
    }
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.rgb.resize(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = readcard32(
                bytes, data + std::size_t{y} * bytesperline + 4 * std::size_t{x}, byteorder != 0);
            shot.rgb[std::size_t{y} * width + x] = channel(pixel, redmask) << 16 |
                                                   channel(pixel, greenmask) << 8 |
                                                   channel(pixel, bluemask);
        }
    }
    return true;
}

screenshot takescreenshot(unsigned long window) {
    screenshot shot;
    readxwd(commandoutput("xwd -silent -id " + std::to_string(window)), shot);
    return shot;
}

bool closewindow(unsigned long window) {
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return sent != 0;
}

std::string windowclass(unsigned long window) {
    std::string name;
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return name;
    }
    XClassHint hint{};
    if (XGetClassHint(x, window, &hint)) {
        name = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XCloseDisplay(x);
    return name;
}

iconimage windowicon(unsigned long window) {
    iconimage icon;
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return icon;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count >= 2) {
        // Format 32 comes as longs, whatever their size.
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        const unsigned long width = values[0], height = values[1];
        if (width * height <= count - 2) {
            icon.width = static_cast<int>(width);
            icon.height = static_cast<int>(height);
            icon.argb.assign(values + 2, values + 2 + width * height);
        }
    }
    if (data) {
        XFree(data);
    }
    XCloseDisplay(x);
    return icon;
}

bool destroywindow(unsigned long window) {
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return false;
    }
    XDestroyWindow(x, window);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

bool presskeypad(unsigned long keysym, bool numlock) {
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return false;
    }
    const unsigned int mask = XkbKeysymToModifiers(x, XK_Num_Lock);
    const KeyCode key = XKeysymToKeycode(x, keysym);
    bool done =
        mask != 0 && key != 0 && XkbLockModifiers(x, XkbUseCoreKbd, mask, numlock ? mask : 0);
    XSync(x, False);
    done = done && XTestFakeKeyEvent(x, key, True, CurrentTime) &&
           XTestFakeKeyEvent(x, key, False, CurrentTime);
    XSync(x, False);
    XCloseDisplay(x);
    return done;
}

bool pointershown() {
    Display *x = XOpenDisplay(nullptr);
    if (!x) {
        return false;
    }
    bool shown = false;
    if (XFixesCursorImage *cursor = XFixesGetCursorImage(x)) {
        const std::size_t count = std::size_t{cursor->width} * cursor->height;
        for (std::size_t i = 0; i < count && !shown; ++i) {
            shown = (cursor->pixels[i] >> 24) != 0;
        }
        XFree(cursor);
    }
    XCloseDisplay(x);
    return shown;
}
