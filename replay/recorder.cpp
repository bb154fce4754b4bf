// The recorder: replay records written and flushed onto the caller's
// stream as the run makes them.
#include "replay/recorder.h"

#include "screen/screen.h"
#include "screen/watch.h"

#include <chrono>
#include <cstdio>

namespace {

// A null out means no recording runs. The start comes from the steady clock, so a change of the
// system time cannot make a record's time go back, which the reader refuses.
struct recorder {
    std::FILE *out;
    std::chrono::steady_clock::time_point start;
};

recorder rec;

void recordkey(int code, long long steps) {
    replayevent e{};
    // A negative code stands for the run being closed; the close record leaves the code out.
    e.what = code < 0 ? replayevent::kind::close : replayevent::kind::key;
    e.steps = steps;
    e.code = code;
    recordevent(e);
}

void recordline(const std::string &typed) {
    replayevent e{};
    e.what = replayevent::kind::line;
    e.bytes = typed;
    recordevent(e);
}

void recordload(bool read, const unsigned char *bytes, std::size_t size, int error) {
    replayevent e{};
    e.what = read ? replayevent::kind::file : replayevent::kind::nofile;
    e.error = error;
    if (read) {
        e.bytes.assign(reinterpret_cast<const char *>(bytes), size);
    }
    recordevent(e);
}

// The saved flag is dropped: the replay tells a successful save by error 0.
void recordsave(const char *name, bool /*saved*/, int error) {
    replayevent e{};
    e.what = replayevent::kind::save;
    e.bytes = name;
    e.error = error;
    recordevent(e);
}

constexpr screenwatcher recordwatcher = {recordkey, recordline, recordload, recordsave};

} // namespace

void startrecording(std::FILE *out, std::time_t clock, int argc, const char *const *argv) {
    // Set before the watcher, whose callbacks write through rec.
    rec = recorder{out, std::chrono::steady_clock::now()};
    watchscreen(&recordwatcher);
    writereplayheader(rec.out, clock, argc, argv);
    std::fflush(rec.out);
}

void stoprecording() {
    if (rec.out) {
        watchscreen(nullptr);
        rec.out = nullptr;
    }
}

bool recording() {
    return rec.out != nullptr;
}

// Stamps the time on any kind of event, though writereplayevent prints it just for keys, lines and
// closes. A recording must be on, since rec.out is not tested here.
void recordevent(replayevent event) {
    event.ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - rec.start)
                   .count();
    writereplayevent(rec.out, event);
    std::fflush(rec.out);
}
