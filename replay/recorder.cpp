// The recorder: replay records written and flushed as the run makes them,
// into a temporary name that becomes the real one only when the run ends.
#include "replay/recorder.h"

#include "files/outfile.h"
#include "screen/screen.h"
#include "screen/watch.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

struct recorder {
    outfile file;
    std::FILE *out = nullptr; // file's stream while recording
    int error = 0;            // the first write error, 0 for none
    std::chrono::steady_clock::time_point start;
};

recorder rec;

void recordkey(int code, long long steps) {
    replayevent e{};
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

void recordsave(const char *name, bool /*saved*/, int error) {
    replayevent e{};
    e.what = replayevent::kind::save;
    e.bytes = name;
    e.error = error;
    recordevent(e);
}

constexpr screenwatcher recordwatcher = {recordkey, recordline, recordload, recordsave};

void noteerror() {
    if (rec.error == 0) {
        rec.error = rec.file.error ? rec.file.error : errno ? errno : EIO;
    }
}

} // namespace

bool startrecording(const char *path, std::time_t clock, int argc, const char *const *argv,
                    std::string &error) {
    dropout(rec.file);
    rec.out = nullptr;
    rec.error = 0;
    // Written whole, as every output file is.
    if (const int failure = openout(rec.file, path)) {
        error = std::strerror(failure);
        return false;
    }
    rec.out = rec.file.file;
    rec.start = std::chrono::steady_clock::now();
    watchscreen(&recordwatcher);
    writereplayheader(rec.out, clock, argc, argv);
    if (std::fflush(rec.out) != 0) {
        noteerror();
    }
    return true;
}

bool recording() {
    return rec.out != nullptr;
}

void recordevent(replayevent event) {
    event.ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - rec.start)
                   .count();
    errno = 0;
    writereplayevent(rec.out, event);
    if (std::fflush(rec.out) != 0 || std::ferror(rec.out)) {
        noteerror();
    }
}

bool finishrecording(std::string &error) {
    if (!rec.out) {
        return true;
    }
    rec.out = nullptr;
    watchscreen(nullptr);
    int failure = rec.error;
    if (failure != 0) {
        dropout(rec.file);
    } else if ((failure = finishout(rec.file)) == 0) {
        failure = placeout(rec.file);
    }
    if (failure != 0) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}
