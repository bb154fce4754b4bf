// The display operations on the raster, and the key buffer between the
// drivers that fill it and the run that reads it.
#include "screen/screen.h"

#include "screen/display.h"
#include "screen/driver.h"
#include "screen/raster.h"
#include "screen/trace.h"
#include "screen/watch.h"

#include <string>

displaystate display;
keybuffer keyqueue;

void registerbgidriver(const screendriver *driver) {
    display.driver = driver;
}

void initgraph(int driver, int mode, const char * /*path*/) {
    TRACE("initgraph", {driver, mode});
    rasterclear();
    display.colour = 15;
    display.textcolumn = 0;
    display.textrow = 0;
    keyqueue.head = keyqueue.tail = 0;
    display.spent = display.truepolls = display.stepsatkey = 0;
    display.lastset = keyqueue.pollcountdown = 1; // the first key test asks the driver
    display.inpoll = false;
    display.quitting = false;
    display.stepsatclear = 0;
    display.driver->open();
}

void setcolor(int colour) {
    TRACE("setcolor", {colour});
    display.colour = colour;
}

void circle(int x, int y, int radius) {
    TRACE("circle", {x, y, radius});
    rastercircle(x, y, radius, display.colour);
}

void putpixel(int x, int y, int colour) {
    TRACE("putpixel", {x, y, colour});
    rasterpixel(x, y, colour);
}

void cleardevice() {
    TRACE("cleardevice", {});
    rasterclear();
    display.stepsatclear = failedtests();
}

void showprobe(bool (*where)(int &x, int &y)) {
    display.probe = where;
}

bool probepixel(int &x, int &y) {
    return display.probe && failedtests() > display.stepsatclear && display.probe(x, y);
}

void closegraph() {
    TRACE("closegraph", {});
    display.driver->close();
}

void restorecrtmode() {
    TRACE("restorecrtmode", {});
}

void showstatus(const char *text) {
    if (display.driver && display.driver->status) {
        display.driver->status(text);
    }
}

bool polldriver() {
    display.inpoll = true;
    display.driver->poll();
    display.inpoll = false;
    closeonsignal();
    if (keyqueue.pollcountdown < 1) {
        setpollcountdown(1);
    }
    const bool found = keybuffered() || display.quitting;
    display.truepolls += found;
    return found;
}

// Tests counted down so far are what was handed out less what is left.
void setpollcountdown(long long tests) {
    display.spent += display.lastset - keyqueue.pollcountdown;
    display.lastset = keyqueue.pollcountdown = tests;
}

long long failedtests() {
    return display.spent + display.lastset - keyqueue.pollcountdown - display.truepolls -
           (display.inpoll ? 1 : 0);
}

void dropkeys() {
    keyqueue.head = keyqueue.tail;
}

void servefiles(const fileserver *server) {
    display.files = server;
}

void watchscreen(const screenwatcher *watcher) {
    display.watcher = watcher;
}

void askclose() {
    display.closeasked = 1;
}

bool closeasked() {
    return display.closeasked != 0;
}

void closeonsignal() {
    if (display.closeasked != 0 && !display.quitting) {
        closerun();
    }
}

void pushkey(int code) {
    keybuffer &k = keyqueue;
    if (keybufferroom()) {
        k.code[k.tail] = static_cast<std::uint8_t>(code);
        k.tail = (k.tail + 1) % keybuffersize;
    }
}

void closerun() {
    display.quitting = true;
    keyqueue.head = keyqueue.tail; // the run ends at the next read
}

bool runclosed() {
    return display.quitting;
}

const rasterpixels &raster() {
    return display.pixel;
}

void settrace(std::FILE *out) {
    flushtrace(); // the lines so far belong to the stream they were traced for
    display.trace = out;
}

namespace {

// What a read gives once the run is closed.
constexpr int closedcode = -1;

int takekey(bool inlinput) {
    closeonsignal(); // before the keys that wait: they are not read then
    while (!keybuffered()) {
        if (display.quitting) {
            return closedcode;
        }
        display.driver->waitkey(inlinput);
        closeonsignal();
    }
    keybuffer &k = keyqueue;
    const int code = k.code[k.head];
    k.head = (k.head + 1) % keybuffersize;
    return code;
}

} // namespace

int readkey() {
    const int code = takekey(false);
    if (display.watcher) {
        const long long steps = failedtests();
        display.watcher->key(code, steps - display.stepsatkey);
        display.stepsatkey = steps;
    }
    return code;
}

namespace {

// Takes one code of a line, and keeps it when the run is watched.
int takelinekey(std::string &typed) {
    const int code = takekey(true);
    if (code != closedcode && display.watcher) {
        typed += static_cast<char>(code);
    }
    return code;
}

} // namespace

lineend readline(char *buf, int size) {
    std::string typed;
    int length = 0;
    int dropped = 0; // characters typed past the buffer: neither stored nor echoed
    int code = 0;
    while ((code = takelinekey(typed)) != '\r' && code != closedcode) {
        if (code == 0) {
            takelinekey(typed); // the second code of a key without a character
        } else if (code == '\b') {
            if (dropped > 0) {
                --dropped; // erases one that was never shown
            } else if (length > 0) {
                --length;
                writetext("\b");
            }
        } else if (code >= ' ' && length < size - 1) {
            const char echo[2] = {static_cast<char>(code), '\0'};
            buf[length++] = echo[0];
            writetext(echo);
        } else if (code >= ' ') {
            ++dropped;
        }
    }
    buf[length] = '\0';
    if (display.watcher) {
        display.watcher->line(typed);
    }
    if (code == closedcode) {
        return lineend::closed;
    }
    return dropped > 0 ? lineend::toolong : lineend::enter;
}

bool loadfile(const char *name, unsigned char *bytes, std::size_t capacity, std::size_t &size,
              diskload disk, int &error) {
    bool read = false;
    if (!display.files || !display.files->load(name, bytes, capacity, size, read, error)) {
        read = disk(name, bytes, capacity, size, error);
    }
    if (display.watcher && !(!read && error == runstopped)) {
        display.watcher->load(read, bytes, read ? size : 0, read ? 0 : error);
    }
    return read;
}

bool savefile(const char *name, const unsigned char *bytes, std::size_t size, disksave disk,
              int &error) {
    bool saved = false;
    error = 0;
    if (!display.files || !display.files->save(name, saved, error)) {
        saved = disk(name, bytes, size, error);
    }
    if (display.watcher && !(!saved && error == runstopped)) {
        display.watcher->save(name, saved, saved ? 0 : error);
    }
    return saved;
}
