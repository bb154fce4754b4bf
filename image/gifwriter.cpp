// GIF frames through giflib, one behind: a frame is written only when the
// next one changes something, so frames that change nothing add their time
// to it and the file holds no empty frames.
#include "image/gifwriter.h"

#include "screen/driver.h"
#include "screen/palette.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// How long the last frame stays before the animation starts again.
constexpr long long holdms = 4000;

// The index a frame gives the pixels of its rectangle that it leaves as they
// were: long runs of one index are what the GIF's compression is good at.
// It follows the 16 palette colours, in a colour table of 32.
constexpr int unchanged = 16;

struct area {
    int left, top, width, height;
};

struct gifstate {
    GifFileType *file;
    long long framems;
    int error;          // giflib's code of the first failure, 0 for none
    rasterpixels shown; // the picture as the frames so far leave it
    bool pending;       // a frame waits for its time to be known
    area changed;       // its rectangle
    std::vector<GifPixelType> pixels;
    long long pendingms;
    long long frames;
};

gifstate gif;

// giflib writes through the caller's stream, which reports its own write
// errors when it is finished.
int writebytes(GifFileType *file, const GifByteType *bytes, int size) {
    const std::size_t count = static_cast<std::size_t>(size);
    return static_cast<int>(std::fwrite(bytes, 1, count, static_cast<std::FILE *>(file->UserData)));
}

void check(int result) {
    if (result == GIF_ERROR && gif.error == 0) {
        gif.error = gif.file ? gif.file->Error : D_GIF_ERR_WRONG_RECORD;
    }
}

// A frame's delay in hundredths of a second: browsers show a delay under
// 2 as 10, so none is written shorter than 2; one longer than the field
// holds goes on in frames that change nothing.
constexpr long long mindelay = 2;
constexpr long long maxdelay = 65535;

void putcontrol(long long delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // frames add to the picture
    control.TransparentColor = unchanged;
    control.DelayTime = static_cast<int>(delay);
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif.file, GRAPHICS_EXT_FUNC_CODE, 4, extension));
}

// The next piece of a delay of left: at most the field's most, and never
// leaving less than the shortest for the piece after it.
long long delaypiece(long long left) {
    return left > maxdelay ? std::min(maxdelay, left - mindelay) : left;
}

void writepending() {
    if (!gif.pending || gif.error != 0) {
        return;
    }
    long long left = std::max(mindelay, (gif.pendingms + 5) / 10);
    long long delay = delaypiece(left);
    putcontrol(delay);
    const area &a = gif.changed;
    check(EGifPutImageDesc(gif.file, a.left, a.top, a.width, a.height, false, nullptr));
    for (int y = 0; y < a.height && gif.error == 0; ++y) {
        check(EGifPutLine(gif.file, &gif.pixels[static_cast<std::size_t>(y) * a.width], a.width));
    }
    // The rest of a long delay: one pixel left as it was.
    for (left -= delay; left > 0 && gif.error == 0; left -= delay) {
        delay = delaypiece(left);
        putcontrol(delay);
        GifPixelType pixel = unchanged;
        check(EGifPutImageDesc(gif.file, 0, 0, 1, 1, false, nullptr));
        check(EGifPutLine(gif.file, &pixel, 1));
    }
    gif.pending = false;
}

// The smallest rectangle holding every pixel that differs from the frames
// so far; width 0 when none does.
area changedarea() {
    const rasterpixels &now = raster();
    area a{screenwidth, screenheight, 0, 0};
    int right = -1, bottom = -1;
    for (int y = 0; y < screenheight; ++y) {
        if (std::memcmp(now[y], gif.shown[y], screenwidth) == 0) {
            continue;
        }
        a.top = std::min(a.top, y);
        bottom = y;
        for (int x = 0; x < screenwidth; ++x) {
            if (now[y][x] != gif.shown[y][x]) {
                a.left = std::min(a.left, x);
                right = std::max(right, x);
            }
        }
    }
    if (bottom < 0) {
        return {0, 0, 0, 0};
    }
    a.width = right - a.left + 1;
    a.height = bottom - a.top + 1;
    return a;
}

} // namespace

bool opengif(std::FILE *out, long long framems, std::string &error) {
    gif = gifstate{};
    gif.framems = framems;
    int code = 0;
    gif.file = EGifOpen(out, writebytes, &code);
    if (!gif.file) {
        error = GifErrorString(code);
        return false;
    }
    EGifSetGifVersion(gif.file, true);
    GifColorType colours[32] = {};
    for (int i = 0; i < 16; ++i) {
        colours[i] = {vgapalette[i].r, vgapalette[i].g, vgapalette[i].b};
    }
    ColorMapObject *map = GifMakeMapObject(32, colours);
    check(EGifPutScreenDesc(gif.file, screenwidth, screenheight, 4, 0, map));
    GifFreeMapObject(map);
    // Loop for ever: the NETSCAPE2.0 application extension, count 0.
    static const GifByteType netscape[] = "NETSCAPE2.0";
    static const GifByteType loop[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif.file, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif.file, 11, netscape));
    check(EGifPutExtensionBlock(gif.file, 3, loop));
    check(EGifPutExtensionTrailer(gif.file));
    // The first frame is the whole picture, whatever it holds.
    std::memset(gif.shown, 0xff, sizeof gif.shown);
    return true;
}

void addgifframe(bool last) {
    const area a = changedarea();
    if (a.width == 0) {
        gif.pendingms += last ? 0 : gif.framems;
        gif.frames += last ? 0 : 1;
        return;
    }
    ++gif.frames;
    writepending();
    const rasterpixels &now = raster();
    gif.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y) {
        GifPixelType *row = &gif.pixels[static_cast<std::size_t>(y) * a.width];
        std::uint8_t *shown = &gif.shown[a.top + y][a.left];
        const std::uint8_t *pixel = &now[a.top + y][a.left];
        for (int x = 0; x < a.width; ++x) {
            row[x] = pixel[x] == shown[x] ? unchanged : pixel[x];
            shown[x] = pixel[x];
        }
    }
    gif.changed = a;
    gif.pending = true;
    gif.pendingms = gif.framems;
}

bool closegif(std::string &error) {
    gif.pendingms += holdms;
    writepending();
    int code = 0;
    if (EGifCloseFile(gif.file, &code) == GIF_ERROR && gif.error == 0) {
        gif.error = code;
    }
    gif.file = nullptr;
    if (gif.error != 0) {
        error = GifErrorString(gif.error);
        return false;
    }
    return true;
}

long long gifframes() {
    return gif.frames;
}
