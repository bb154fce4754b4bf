// The recorder: replay records written and flushed as the run makes them,
// into a temporary name that becomes the real one only when the run ends.
#include "replay/recorder.h"

#include "screen/screen.h"
#include "screen/watch.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

struct recorder {
    std::FILE *out;
    std::string path, temp;
    int error; // the first write error, 0 for none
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
        rec.error = errno ? errno : EIO;
    }
}

} // namespace

bool startrecording(const char *path, std::time_t clock, int argc, const char *const *argv,
                    std::string &error) {
    rec = recorder{};
    rec.path = path;
    const std::size_t slash = rec.path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // Beside the name, as the scenario saves do: a rename is atomic only
    // within one file system.
    rec.temp = rec.path.substr(0, base) + "." + rec.path.substr(base) + "." +
               std::to_string(static_cast<long>(getpid())) + ".tmp";
    rec.out = std::fopen(rec.temp.c_str(), "wx");
    if (!rec.out) {
        error = std::strerror(errno);
        return false;
    }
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
    errno = 0;
    if (std::fflush(rec.out) != 0 || fsync(fileno(rec.out)) != 0) {
        noteerror();
    }
    if (std::fclose(rec.out) != 0) {
        noteerror();
    }
    rec.out = nullptr;
    watchscreen(nullptr);
    if (rec.error == 0 && std::rename(rec.temp.c_str(), rec.path.c_str()) != 0) {
        noteerror();
    }
    if (rec.error != 0) {
        std::remove(rec.temp.c_str());
        error = std::strerror(rec.error);
        return false;
    }
    return true;
}
