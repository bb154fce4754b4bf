// The X window the screensaver draws in, with Xlib: its events, its colours, the tiles sent.
#include "saver/xtarget.h"

#include "saver/fit.h"
#include "screen/palette.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A raster tile: what a frame compares and sends as one piece.
constexpr int tile = 16;

struct xtarget {
    Display *display;
    Window window;
    bool own; // made here: closed by the window manager's close button
    Atom deletewindow;
    Visual *visual;
    int depth;
    GC gc;
    unsigned long pixel[16]; // the palette in the window's colours
    XImage *image;           // the window's size; its bytes in data
    std::vector<char> data;
    picturefit fit;
    rasterpixels shown; // the picture as the window has it
    bool whole;         // the window must be drawn again in full
    bool gone, closed;
};

xtarget x;

// Requests on a window that was destroyed fail with these; the screensaver
// then ends as when it is told the window went.
int onxerror(Display *, XErrorEvent *e) {
    if (e->resourceid == x.window && (e->error_code == BadWindow || e->error_code == BadDrawable)) {
        x.gone = true;
    }
    return 0;
}

// Xlib ends the process after this returns; a screensaver whose display
// went away has nothing left to do.
int onxioerror(Display *) {
    std::fprintf(stderr, "flyby: the X server went away\n");
    std::_Exit(1);
}

void freeimage() {
    if (x.image) {
        x.image->data = nullptr; // data is ours
        XDestroyImage(x.image);
        x.image = nullptr;
    }
}

// An image of the window's size, and the picture's place in it.
void resize(int width, int height) {
    if (x.image && width == x.fit.windowwidth && height == x.fit.windowheight) {
        return;
    }
    freeimage();
    x.fit = fitpicture(width, height);
    x.whole = true;
    if (width <= 0 || height <= 0) {
        return;
    }
    x.image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!x.image) {
        x.fit = fitpicture(0, 0);
        return;
    }
    x.data.assign(static_cast<std::size_t>(x.image->bytes_per_line) * height, 0);
    x.data.shrink_to_fit(); // a smaller window gives memory back
    x.image->data = x.data.data();
}

void allocatepalette(Colormap map) {
    for (int i = 0; i < 16; ++i) {
        XColor c{};
        c.red = static_cast<unsigned short>(vgapalette[i].r * 257);
        c.green = static_cast<unsigned short>(vgapalette[i].g * 257);
        c.blue = static_cast<unsigned short>(vgapalette[i].b * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        const bool bright = vgapalette[i].r + vgapalette[i].g + vgapalette[i].b > 0;
        const int screen = DefaultScreen(x.display);
        x.pixel[i] = XAllocColor(x.display, map, &c)
                         ? c.pixel
                         : (bright ? WhitePixel(x.display, screen) : BlackPixel(x.display, screen));
    }
}

bool hostorder() {
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return (first == 1) == (x.image->byte_order == LSBFirst);
}

void putindex(int wx, int wy, std::uint8_t index, bool direct) {
    const unsigned long value = x.pixel[index & 15];
    if (direct) {
        const auto word = static_cast<std::uint32_t>(value);
        std::memcpy(x.image->data + static_cast<std::ptrdiff_t>(wy) * x.image->bytes_per_line +
                        static_cast<std::ptrdiff_t>(wx) * 4,
                    &word, 4);
    } else {
        XPutPixel(x.image, wx, wy, value);
    }
}

// Draws the window columns [x0, x1) and rows [y0, y1) of the picture's
// place into the image and sends them.
void sendpart(const rasterpixels &picture, int x0, int x1, int y0, int y1) {
    const bool direct = x.image->bits_per_pixel == 32 && hostorder();
    const bool grown = x.fit.width >= screenwidth && x.fit.height >= screenheight;
    const auto at = [](const std::vector<int> &v, int i) { return v[static_cast<std::size_t>(i)]; };
    for (int py = y0; py < y1; ++py) {
        char *row = x.image->data +
                    static_cast<std::ptrdiff_t>(x.fit.top + py) * x.image->bytes_per_line +
                    static_cast<std::ptrdiff_t>(x.fit.left + x0) * 4;
        if (direct && grown && py > y0 && at(x.fit.rowfrom, py) == at(x.fit.rowfrom, py - 1)) {
            // Grown, a raster row shows as several window rows alike.
            std::memcpy(row, row - x.image->bytes_per_line, static_cast<std::size_t>(x1 - x0) * 4);
            continue;
        }
        if (direct && grown) {
            const std::uint8_t *source = picture[at(x.fit.rowfrom, py)];
            for (int px = x0; px < x1; ++px) {
                const auto word =
                    static_cast<std::uint32_t>(x.pixel[source[at(x.fit.columnfrom, px)] & 15]);
                std::memcpy(row + static_cast<std::ptrdiff_t>(px - x0) * 4, &word, 4);
            }
            continue;
        }
        for (int px = x0; px < x1; ++px) {
            putindex(x.fit.left + px, x.fit.top + py, fittedpixel(x.fit, picture, px, py), direct);
        }
    }
    XPutImage(x.display, x.window, x.gc, x.image, x.fit.left + x0, x.fit.top + y0, x.fit.left + x0,
              x.fit.top + y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
}

void sendwhole(const rasterpixels &picture) {
    const bool direct = x.image->bits_per_pixel == 32 && hostorder();
    for (int wy = 0; wy < x.fit.windowheight; ++wy) {
        for (int wx = 0; wx < x.fit.windowwidth; ++wx) {
            putindex(wx, wy, 0, direct); // the bands beside the picture
        }
    }
    XPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0,
              static_cast<unsigned>(x.fit.windowwidth), static_cast<unsigned>(x.fit.windowheight));
    if (x.fit.width > 0) {
        sendpart(picture, 0, x.fit.width, 0, x.fit.height);
    }
}

// True when a tile of picture differs from what the window shows.
bool tilechanged(const rasterpixels &picture, int tx, int ty) {
    const std::size_t from = static_cast<std::size_t>(tx) * tile;
    for (int y = ty * tile; y < (ty + 1) * tile; ++y) {
        if (std::memcmp(&picture[y][from], &x.shown[y][from], tile) != 0) {
            return true;
        }
    }
    return false;
}

// The changed tiles, a run of them along a row of tiles at a time.
void sendchanges(const rasterpixels &picture) {
    constexpr int across = screenwidth / tile, down = screenheight / tile;
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across;) {
            if (!tilechanged(picture, tx, ty)) {
                ++tx;
                continue;
            }
            const int from = tx;
            while (tx < across && tilechanged(picture, tx, ty)) {
                ++tx;
            }
            const auto column = [](const std::vector<int> &v, int i) {
                return v[static_cast<std::size_t>(i)];
            };
            const int x0 = column(x.fit.firstcolumn, from * tile);
            const int x1 = column(x.fit.lastcolumn, tx * tile - 1);
            const int y0 = column(x.fit.firstrow, ty * tile);
            const int y1 = column(x.fit.lastrow, (ty + 1) * tile - 1);
            if (x1 > x0 && y1 > y0) {
                sendpart(picture, x0, x1, y0, y1);
            }
        }
    }
}

} // namespace

bool openxtarget(const saversettings &s, std::string &error) {
    x.display = XOpenDisplay(s.display ? s.display->c_str() : nullptr);
    if (!x.display) {
        const char *name = s.display ? s.display->c_str() : std::getenv("DISPLAY");
        error = std::string("cannot open the display") +
                (name ? std::string(" ") + name : " (DISPLAY is not set)");
        return false;
    }
    XSetErrorHandler(onxerror);
    XSetIOErrorHandler(onxioerror);
    const int screen = DefaultScreen(x.display);
    const Window root = RootWindow(x.display, screen);
    x.window = root;
    if (s.target == savertarget::windowid) {
        x.window = static_cast<Window>(s.windowid);
    } else if (s.target == savertarget::root) {
        const char *named = std::getenv("XSCREENSAVER_WINDOW");
        unsigned long id = 0;
        if (named && *named && !readwindowid(named, id)) {
            error = std::string("XSCREENSAVER_WINDOW is no window id: '") + named + "'";
            return false;
        }
        if (id) {
            x.window = static_cast<Window>(id);
        }
    } else {
        // Twice the picture where the screen has room for it with some to spare.
        const int scale = DisplayWidth(x.display, screen) >= 2 * screenwidth + 160 &&
                                  DisplayHeight(x.display, screen) >= 2 * screenheight + 160
                              ? 2
                              : 1;
        x.window =
            XCreateSimpleWindow(x.display, root, 0, 0, static_cast<unsigned>(screenwidth * scale),
                                static_cast<unsigned>(screenheight * scale), 0,
                                BlackPixel(x.display, screen), BlackPixel(x.display, screen));
        x.own = true;
        XStoreName(x.display, x.window, "flyby");
        XClassHint hint{const_cast<char *>("flyby"), const_cast<char *>("flyby")};
        XSetClassHint(x.display, x.window, &hint);
        x.deletewindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(x.display, x.window, &x.deletewindow, 1);
        XMapWindow(x.display, x.window);
    }
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x.display, x.window, &a) || x.gone) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(x.window));
        error = std::string("no window ") + id + " on the display";
        return false;
    }
    // Its size and its end come as events; the daemon's window is drawn on
    // by nothing else, so its exposures are ours to answer.
    XSelectInput(x.display, x.window, StructureNotifyMask | ExposureMask);
    x.visual = a.visual;
    x.depth = a.depth;
    x.gc = XCreateGC(x.display, x.window, 0, nullptr);
    allocatepalette(a.colormap);
    std::memset(x.shown, 0, sizeof x.shown);
    resize(a.width, a.height);
    XSync(x.display, False);
    if (x.gone) {
        error = "the window went away as it was opened";
        return false;
    }
    return true;
}

void takexevents() {
    while (!x.gone && !x.closed && XPending(x.display) > 0) {
        XEvent e;
        XNextEvent(x.display, &e);
        switch (e.type) {
        case ConfigureNotify:
            if (e.xconfigure.window == x.window) {
                resize(e.xconfigure.width, e.xconfigure.height);
            }
            break;
        case Expose:
            x.whole = true;
            break;
        case DestroyNotify:
            x.gone = e.xdestroywindow.window == x.window || x.gone;
            break;
        case ClientMessage:
            x.closed = x.own && static_cast<Atom>(e.xclient.data.l[0]) == x.deletewindow;
            break;
        default:
            break;
        }
    }
}

void presentx(const rasterpixels &picture) {
    if (x.gone || x.closed || !x.image) {
        return;
    }
    if (x.whole) {
        sendwhole(picture);
        x.whole = false;
    } else if (x.fit.width > 0) {
        sendchanges(picture);
    }
    std::memcpy(x.shown, picture, sizeof x.shown);
    XSync(x.display, False);
}

bool xtargetthere(std::string &error) {
    if (!x.gone) {
        return true;
    }
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(x.window));
    error = std::string("the window ") + id + " was destroyed";
    return false;
}

bool xtargetclosed() {
    return x.closed;
}

void closextarget() {
    freeimage();
    if (!x.gone) {
        XFreeGC(x.display, x.gc);
        if (x.own) {
            XDestroyWindow(x.display, x.window);
        }
    }
    XCloseDisplay(x.display);
    x.display = nullptr;
}
