#include "screen/screen.h"

#include "screen/driver.h"
#include "screen/raster.h"
#include "screen/trace.h"

displaystate display;

void registerbgidriver(const screendriver *driver) {
    display.driver = driver;
}

void initgraph(int driver, int mode, const char * /*path*/) {
    TRACE("initgraph %d %d", driver, mode);
    rasterclear();
    display.colour = 15;
    display.textcolumn = 0;
    display.textrow = 0;
    display.keys.head = display.keys.tail = 0;
    display.pollcountdown = 1; // the first key test asks the driver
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
    if (display.pollcountdown < 1) {
        display.pollcountdown = 1;
    }
    return keybuffered() || display.quitting;
}

void pushkey(int code) {
    keybuffer &k = display.keys;
    if (keybufferroom()) {
        k.code[k.tail] = static_cast<std::uint8_t>(code);
        k.tail = (k.tail + 1) % keybuffersize;
    }
}

namespace {

// Escape has no command: a closed program reads as a key that ends the run.
constexpr int quitcode = 27;

int takekey(bool inlinput) {
    while (!keybuffered()) {
        if (display.quitting) {
            return quitcode;
        }
        display.driver->waitkey(inlinput);
    }
    keybuffer &k = display.keys;
    const int code = k.code[k.head];
    k.head = (k.head + 1) % keybuffersize;
    return code;
}

} // namespace

int readkey() {
    return takekey(false);
}

void readline(char *buf, int size) {
    int length = 0;
    for (;;) {
        const int code = takekey(true);
        if (code == '\r' || display.quitting) {
            break;
        }
        if (code == 0) {
            takekey(true); // the second code of a key without a character
        } else if (code == '\b') {
            if (length > 0) {
                --length;
                writetext("\b");
            }
        } else if (code >= ' ' && length < size - 1) {
            const char echo[2] = {static_cast<char>(code), '\0'};
            buf[length++] = echo[0];
            writetext(echo);
        }
    }
    buf[length] = '\0';
}
