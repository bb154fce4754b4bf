// The display operations on the raster, and the key buffer between the
// drivers that fill it and the run that reads it.
#include "screen/screen.h"

#include "screen/display.h"
#include "screen/driver.h"
#include "screen/raster.h"
#include "screen/record.h"
#include "screen/trace.h"

#include <string>

displaystate display;
keybuffer keyqueue;

void registerbgidriver(const screendriver *driver) {
    display.driver = driver;
}

void initgraph(int driver, int mode, const char * /*path*/) {
    TRACE("initgraph %d %d", driver, mode);
    rasterclear();
    display.colour = 15;
    display.textcolumn = 0;
    display.textrow = 0;
    keyqueue.head = keyqueue.tail = 0;
    display.spent = display.truepolls = display.stepsatkey = 0;
    display.lastset = keyqueue.pollcountdown = 1; // the first key test asks the driver
    display.inpoll = false;
    display.quitting = false;
    display.driver->open();
}

void setcolor(int colour) {
    TRACE("setcolor %d", colour);
    display.colour = colour;
}

void circle(int x, int y, int radius) {
    TRACE("circle %d %d %d", x, y, radius);
    rastercircle(x, y, radius, display.colour);
}

void putpixel(int x, int y, int colour) {
    TRACE("putpixel %d %d %d", x, y, colour);
    rasterpixel(x, y, colour);
}

void cleardevice() {
    TRACE("cleardevice");
    rasterclear();
}

void closegraph() {
    TRACE("closegraph");
    display.driver->close();
}

void restorecrtmode() {
    TRACE("restorecrtmode");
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
    if (recording()) {
        const long long steps = failedtests();
        replayevent e{};
        e.what = code == closedcode ? replayevent::kind::close : replayevent::kind::key;
        e.steps = steps - display.stepsatkey;
        e.code = code;
        recordevent(e);
        display.stepsatkey = steps;
    }
    return code;
}

namespace {

// Takes one code of a line, and keeps it when the run is recorded.
int takelinekey(std::string &typed) {
    const int code = takekey(true);
    if (code != closedcode && recording()) {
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
    if (recording()) {
        replayevent e{};
        e.what = replayevent::kind::line;
        e.bytes = typed;
        recordevent(e);
    }
    if (code == closedcode) {
        return lineend::closed;
    }
    return dropped > 0 ? lineend::toolong : lineend::enter;
}

bool loadfile(const char *name, unsigned char *bytes, std::size_t capacity, std::size_t &size,
              int &error, diskload disk) {
    bool read = false;
    if (!display.files || !display.files->load(name, bytes, capacity, size, error, read)) {
        read = disk(name, bytes, capacity, size, error);
    }
    if (recording()) {
        replayevent e{};
        e.what = read ? replayevent::kind::file : replayevent::kind::nofile;
        e.error = read ? 0 : error;
        if (read) {
            e.bytes.assign(reinterpret_cast<const char *>(bytes), size);
        }
        recordevent(e);
    }
    return read;
}

bool savefile(const char *name, const unsigned char *bytes, std::size_t size, int &error,
              disksave disk) {
    bool saved = false;
    error = 0;
    if (!display.files || !display.files->save(name, error, saved)) {
        saved = disk(name, bytes, size, error);
    }
    if (recording()) {
        replayevent e{};
        e.what = replayevent::kind::save;
        e.bytes = name;
        e.error = saved ? 0 : error;
        recordevent(e);
    }
    return saved;
}
