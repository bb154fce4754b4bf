// GIF frames through giflib, one behind: a frame is written only when the
// next one changes something, so frames that change nothing add their time
// to it and the file holds no empty frames. The encoding, most of a frame's
// cost, is done by a thread of its own while the flight goes on; it takes
// the frames in order from a short queue, so the file is the same.
#include "image/gifwriter.h"

#include "image/lzwcode.h"
#include "screen/driver.h"
#include "screen/endsignals.h"
#include "screen/palette.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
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

// A frame whose time is known, for the encoder.
struct encodedframe {
    area changed;
    std::vector<GifPixelType> pixels;
    long long delay; // hundredths of a second, all of it
};

// Frames queued at most before the flight waits for the encoder: enough to
// ride out a slow write, few enough to keep memory small.
constexpr std::size_t queuedframes = 16;

struct gifstate {
    GifFileType *file;
    long long framems;
    std::atomic<int> error; // giflib's code of the first failure, 0 for none
    rasterpixels shown;     // the picture as the frames so far leave it
    bool pending;           // a frame waits for its time to be known
    area changed;           // its rectangle
    std::vector<GifPixelType> pixels;
    long long pendingms;
    long long frames;
    // The encoder and its queue.
    std::thread encoder;
    std::mutex lock;
    std::condition_variable changes;
    std::deque<encodedframe> queue;
    bool ending; // no frame follows the queued ones
    // The encoder's LZW table and coded bytes, kept from frame to frame.
    lzwcoder coder;
    std::vector<std::uint8_t> coded;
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

// An image of the given pixels at a: its descriptor through giflib, its
// pixels coded here (lzwcode.h gives giflib's own bytes, faster) and handed
// to giflib as coded blocks.
void putimage(const area &a, const GifPixelType *pixels) {
    check(EGifPutImageDesc(gif.file, a.left, a.top, a.width, a.height, false, nullptr));
    gif.coded.clear();
    lzwencode(gif.coder, pixels, static_cast<std::size_t>(a.width) * a.height, gif.coded);
    for (std::size_t at = 0; gif.error == 0; at += gif.coded[at] + 1u) {
        if (gif.coded[at] == 0) {
            check(EGifPutCodeNext(gif.file, nullptr)); // the end block
            break;
        }
        check(at == 0 ? EGifPutCode(gif.file, lzwcoder::pixelbits, &gif.coded[at])
                      : EGifPutCodeNext(gif.file, &gif.coded[at]));
    }
}

void encode(const encodedframe &frame) {
    long long left = frame.delay;
    long long delay = delaypiece(left);
    putcontrol(delay);
    putimage(frame.changed, frame.pixels.data());
    // The rest of a long delay: one pixel left as it was.
    for (left -= delay; left > 0 && gif.error == 0; left -= delay) {
        delay = delaypiece(left);
        putcontrol(delay);
        const GifPixelType pixel = unchanged;
        putimage({0, 0, 1, 1}, &pixel);
    }
}

#if FLYBY_THREADS
// The encoder's thread: frames in the order queued until the queue ends.
void encodeframes() {
    leaveendsignals();
    std::unique_lock<std::mutex> held(gif.lock);
    for (;;) {
        gif.changes.wait(held, [] { return !gif.queue.empty() || gif.ending; });
        if (gif.queue.empty()) {
            return;
        }
        encodedframe frame = std::move(gif.queue.front());
        gif.queue.pop_front();
        gif.changes.notify_all(); // room in the queue
        held.unlock();
        if (gif.error == 0) {
            encode(frame);
        }
        held.lock();
    }
}
#endif

void writepending() {
    if (!gif.pending || gif.error != 0) {
        return;
    }
    encodedframe frame{gif.changed, std::move(gif.pixels),
                       std::max(mindelay, (gif.pendingms + 5) / 10)};
    gif.pixels.clear();
#if FLYBY_THREADS
    {
        std::unique_lock<std::mutex> held(gif.lock);
        gif.changes.wait(held, [] { return gif.queue.size() < queuedframes; });
        gif.queue.push_back(std::move(frame));
    }
    gif.changes.notify_all();
#else
    encode(frame);
#endif
    gif.pending = false;
}

// Waits for the encoder to write every queued frame, and ends it.
void endencoder() {
    {
        const std::lock_guard<std::mutex> held(gif.lock);
        gif.ending = true;
    }
    gif.changes.notify_all();
    if (gif.encoder.joinable()) {
        gif.encoder.join();
    }
}

// A run that ends before its animation is closed (an output that failed to
// open) still ends the encoder before the program exits.
struct encoderend {
    encoderend() = default;
    encoderend(const encoderend &) = delete;
    encoderend &operator=(const encoderend &) = delete;
    ~encoderend() { endencoder(); }
} atexitend;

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
        // Only what could widen the rectangle so far is looked at.
        for (int x = 0; x < a.left; ++x) {
            if (now[y][x] != gif.shown[y][x]) {
                a.left = x;
                break;
            }
        }
        for (int x = screenwidth - 1; x > right; --x) {
            if (now[y][x] != gif.shown[y][x]) {
                right = x;
                break;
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
    endencoder(); // an animation of an earlier run in this process
    gif.file = nullptr;
    gif.framems = framems;
    gif.error = 0;
    gif.pending = false;
    gif.pixels.clear();
    gif.pendingms = gif.frames = 0;
    gif.queue.clear();
    gif.ending = false;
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
#if FLYBY_THREADS
    gif.encoder = std::thread(encodeframes);
#endif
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

void addgifframes(long long count) {
    addgifframe();
    gif.pendingms += (count - 1) * gif.framems;
    gif.frames += count - 1;
}

bool closegif(std::string &error) {
    gif.pendingms += holdms;
    writepending();
    endencoder();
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
