// The trace file's lines, written by hand into buffers of their own: a
// flight traces a line a step, and a stream call a line (its lock and its
// bookkeeping) cost more than the line itself. A full buffer is written by
// a thread of its own while the flight fills the other, so the flight does
// not wait for the kernel to take the bytes.
#include "screen/trace.h"

#include <cstdio>
#include <cstring>

#if FLYBY_THREADS // the page has none (and no trace), nor a run under qemu-user
#include "screen/endsignals.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace {

constexpr std::size_t buffersize = 1 << 16;

struct tracebuffers {
    char bytes[2][buffersize];
    int filling; // the buffer lines go into; the other may be being written
    std::size_t used;
};

tracebuffers pending;

#if FLYBY_THREADS
// The thread that writes full buffers to the trace's stream, one at a time.
struct tracewriter {
    std::thread thread;
    std::mutex lock;
    std::condition_variable changes;
    const char *bytes = nullptr; // the buffer to write, null when idle
    std::size_t size = 0;
    std::FILE *out = nullptr;
    bool ending = false;

    tracewriter() = default;
    tracewriter(const tracewriter &) = delete;
    tracewriter &operator=(const tracewriter &) = delete;
    ~tracewriter() {
        {
            const std::lock_guard<std::mutex> held(lock);
            ending = true;
        }
        changes.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }
};

tracewriter writer;

// Full buffers to the stream until the trace ends.
void writebuffers() {
    leaveendsignals();
    std::unique_lock<std::mutex> held(writer.lock);
    for (;;) {
        writer.changes.wait(held, [] { return writer.bytes != nullptr || writer.ending; });
        if (!writer.bytes) {
            return;
        }
        std::fwrite(writer.bytes, 1, writer.size, writer.out);
        writer.bytes = nullptr;
        writer.changes.notify_all();
    }
}

// Waits until the buffer being written, if any, is written.
void waitwritten() {
    std::unique_lock<std::mutex> held(writer.lock);
    writer.changes.wait(held, [] { return writer.bytes == nullptr; });
}

void handon(const char *bytes, std::size_t size, std::FILE *out) {
    waitwritten();
    {
        const std::lock_guard<std::mutex> held(writer.lock);
        writer.bytes = bytes;
        writer.size = size;
        writer.out = out;
        if (!writer.thread.joinable()) {
            writer.thread = std::thread(writebuffers);
        }
    }
    writer.changes.notify_all();
}
#else
void waitwritten() {}

void handon(const char *bytes, std::size_t size, std::FILE *out) {
    std::fwrite(bytes, 1, size, out);
}
#endif

// Starts the other buffer, the full one on its way to the stream.
void switchbuffers() {
    if (pending.used > 0 && display.trace) {
        handon(pending.bytes[pending.filling], pending.used, display.trace);
        pending.filling ^= 1;
    }
    pending.used = 0;
}

void put(const char *bytes, std::size_t size) {
    if (pending.used + size > buffersize) {
        switchbuffers();
    }
    std::memcpy(pending.bytes[pending.filling] + pending.used, bytes, size);
    pending.used += size;
}

// "00" to "99": two digits a division.
constexpr struct digitpairs {
    char pair[200];
    constexpr digitpairs() : pair() {
        for (std::size_t i = 0; i < 100; ++i) {
            pair[2 * i] = static_cast<char>('0' + i / 10);
            pair[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} digits;

// Decimal digits of value at out, as %d writes them; returns the end.
char *putdecimal(char *out, int value) {
    // The magnitude as unsigned, so that INT_MIN has one too.
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    int count = 1; // how many digits
    for (unsigned rest = magnitude; rest >= 10; rest /= 10) {
        ++count;
    }
    char *end = out + count;
    for (char *at = end; magnitude >= 10; magnitude /= 100) {
        if (magnitude < 100) {
            at -= 2;
            std::memcpy(at, &digits.pair[std::size_t{2} * magnitude], 2);
            return end;
        }
        at -= 2;
        std::memcpy(at, &digits.pair[std::size_t{2} * (magnitude % 100)], 2);
    }
    *out = static_cast<char>('0' + magnitude);
    return end;
}

} // namespace

void traceline(const char *name, std::initializer_list<int> args) {
    // Written where it goes: room for the longest name and three arguments
    // of up to 11 characters each.
    constexpr std::size_t longest = 64;
    if (pending.used + longest > buffersize) {
        switchbuffers();
    }
    char *const line = pending.bytes[pending.filling] + pending.used;
    char *end = line;
    for (const char *c = name; *c != '\0'; ++c) {
        *end++ = *c;
    }
    for (const int arg : args) {
        *end++ = ' ';
        end = putdecimal(end, arg);
    }
    *end++ = '\n';
    pending.used += static_cast<std::size_t>(end - line);
}

void flushtrace() {
    switchbuffers();
    waitwritten();
}

void tracetext(const char *text) {
    put("text ", 5);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        if (*p == '\\') {
            put("\\\\", 2);
        } else if (*p >= 0x20 && *p < 0x7f) {
            put(reinterpret_cast<const char *>(p), 1);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", *p);
            put(escaped, 4);
        }
    }
    put("\n", 1);
}
