// Output files through a stream, written whole as every file is.
#include "files/outfile.h"

#include "files/fscalls.h"
#include "files/wholefile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long long nowms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A growing file is synced this often: a machine that loses its power keeps
// all but the last second of it, at a cost that no key rate notices.
constexpr long long syncms = 1000;

// Every write the stream makes passes here, so the first failure keeps its
// errno however much the stream writes afterwards.
ssize_t writecookie(void *cookie, const char *bytes, std::size_t size) {
    auto &out = *static_cast<outfile *>(cookie);
    if (out.error != 0) {
        return 0;
    }
    if (!writeall(out.fd, bytes, size, out.error)) {
        return 0; // the stream marks the error
    }
    out.written = out.written || size > 0;
    if (out.grows && nowms() - out.syncedms >= syncms) {
        fdatasync(out.fd); // a file system that cannot sync still has the bytes
        out.syncedms = nowms();
    }
    return static_cast<ssize_t>(size);
}

bool openstream(outfile &out, int &error) {
    out.file = fopencookie(&out, "w", {nullptr, writecookie, nullptr, nullptr});
    if (!out.file) {
        error = errno;
        dropout(out);
        return false;
    }
    return true;
}

} // namespace

outfile::~outfile() {
    dropout(*this);
}

namespace {

void startout(outfile &out, const std::string &name, placing how, bool grows) {
    dropout(out);
    out.name = name;
    out.error = 0;
    out.how = how;
    out.grows = grows;
    out.written = false;
    out.indirectory = false;
    out.syncedms = nowms();
}

// Opens what the place leads to when it is no regular file, written as it
// stands: a FIFO without a reader fails at once (ENXIO) rather than hang the
// run, a file the shell opened (/dev/stdout) is appended to, not cut.
bool openinplace(outfile &out, int &error) {
    out.fd = calls().open(out.place.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (out.fd < 0) {
        error = errno;
        return false;
    }
    struct stat held {};
    const int flags = fcntl(out.fd, F_GETFL);
    if (fstat(out.fd, &held) != 0 || flags < 0 ||
        fcntl(out.fd, F_SETFL, (flags & ~O_NONBLOCK) | (S_ISREG(held.st_mode) ? O_APPEND : 0)) !=
            0) {
        error = errno;
        dropout(out);
        return false;
    }
    return openstream(out, error);
}

bool inplace(const fileplace &place) {
    struct stat held {};
    return place.exists &&
           (place.descriptor || stat(place.path.c_str(), &held) != 0 || !S_ISREG(held.st_mode));
}

} // namespace

bool openout(outfile &out, const std::string &name, placing how, int &error) {
    startout(out, name, how, false);
    struct stat old {};
    if (how == placing::keep && lstat(name.c_str(), &old) == 0) {
        error = EEXIST;
        return false;
    }
    if (!placeof(name, out.place, error)) {
        return false;
    }
    const char *path = out.place.path.c_str();
    if (inplace(out.place)) {
        return openinplace(out, error);
    }
    const bool held = out.place.exists && stat(path, &old) == 0;
    if (held && access(path, W_OK) != 0) {
        error = errno;
        return false;
    }
    sweeptemps(path);
    char temp[tempsize];
    if (!createtemp(path, temp, out.fd, error)) {
        out.indirectory = true;
        return false;
    }
    out.temp = temp;
    if (held && fchmod(out.fd, old.st_mode & 0777) != 0) {
        error = errno;
        dropout(out);
        return false;
    }
    return openstream(out, error);
}

bool opengrowing(outfile &out, const std::string &name, int &error) {
    startout(out, name, placing::keep, true);
    if (!placeof(name, out.place, error)) {
        return false;
    }
    if (inplace(out.place)) {
        return openinplace(out, error);
    }
    if (out.place.exists) {
        error = EEXIST;
        return false;
    }
    out.fd = calls().open(out.place.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out.fd < 0) {
        error = errno;
        out.indirectory = error != EEXIST;
        return false;
    }
    if (!syncdirectory(out.place.path.c_str(), error) || !openstream(out, error)) {
        dropout(out);
        return false;
    }
    return true;
}

bool finishout(outfile &out, int &error) {
    if (!out.file) {
        error = EBADF;
        return false;
    }
    if (std::fflush(out.file) != 0 || std::ferror(out.file)) {
        error = out.error ? out.error : EIO;
        std::fclose(out.file);
        out.file = nullptr;
        dropout(out);
        return false;
    }
    std::fclose(out.file);
    out.file = nullptr;
    int failure = 0;
    const bool synced = syncclose(out.fd, failure);
    out.fd = -1;
    // A terminal or a pipe cannot be synced, and need not be.
    if (!synced && !(out.temp.empty() && failure == EINVAL)) {
        error = failure;
        dropout(out);
        return false;
    }
    return true;
}

bool placeout(outfile &out, int &error) {
    if (out.temp.empty()) {
        return true;
    }
    const bool placed = placetemp(out.temp.c_str(), out.place.path.c_str(), out.how, error);
    out.temp.clear(); // in place, or removed
    return placed;
}

void dropout(outfile &out) {
    if (out.file) {
        std::fclose(out.file);
        out.file = nullptr;
    }
    // A growing file that never got a byte is taken back, if it is still the
    // one made here: a run refused before it started leaves nothing.
    if (out.fd >= 0 && out.grows && !out.written && !out.place.exists) {
        struct stat mine {
        }, there{};
        if (fstat(out.fd, &mine) == 0 && lstat(out.place.path.c_str(), &there) == 0 &&
            mine.st_dev == there.st_dev && mine.st_ino == there.st_ino) {
            calls().unlink(out.place.path.c_str());
        }
    }
    if (out.fd >= 0) {
        calls().close(out.fd);
        out.fd = -1;
    }
    if (!out.temp.empty()) {
        calls().unlink(out.temp.c_str());
        out.temp.clear();
    }
}
