// The display operations on the raster, and the key buffer between the
// drivers that fill it and the run that reads it.
#include "screen/screen.h"

#include "screen/display.h"
#include "screen/driver.h"
#include "screen/raster.h"
#include "screen/trace.h"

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
    keyqueue.pollcountdown = 1; // the first key test asks the driver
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
    display.driver->poll();
    closeonsignal();
    if (keyqueue.pollcountdown < 1) {
        keyqueue.pollcountdown = 1;
    }
    return keybuffered() || display.quitting;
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
    return takekey(false);
}

lineend readline(char *buf, int size) {
    int length = 0;
    int dropped = 0; // characters typed past the buffer: neither stored nor echoed
    int code = 0;
    while ((code = takekey(true)) != '\r' && code != closedcode) {
        if (code == 0) {
            takekey(true); // the second code of a key without a character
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
    if (code == closedcode) {
        return lineend::closed;
    }
    return dropped > 0 ? lineend::toolong : lineend::enter;
}
