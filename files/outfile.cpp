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
    if (const int error = writeall(out.fd, bytes, size)) {
        out.error = error;
        return 0; // the stream marks the error
    }
    out.written = out.written || size > 0;
    if (out.grows && nowms() - out.syncedms >= syncms) {
        fdatasync(out.fd); // a file system that cannot sync still has the bytes
        out.syncedms = nowms();
    }
    return static_cast<ssize_t>(size);
}

int openstream(outfile &out) {
    out.file = fopencookie(&out, "w", {nullptr, writecookie, nullptr, nullptr});
    if (!out.file) {
        const int error = errno;
        dropout(out);
        return error;
    }
    return 0;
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
int openinplace(outfile &out) {
    out.fd = calls().open(out.place.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (out.fd < 0) {
        return errno;
    }
    struct stat held {};
    const int flags = fcntl(out.fd, F_GETFL);
    if (fstat(out.fd, &held) != 0 || flags < 0 ||
        fcntl(out.fd, F_SETFL, (flags & ~O_NONBLOCK) | (S_ISREG(held.st_mode) ? O_APPEND : 0)) !=
            0) {
        const int error = errno;
        dropout(out);
        return error;
    }
    return openstream(out);
}

bool inplace(const fileplace &place) {
    struct stat held {};
    return place.exists &&
           (place.descriptor || stat(place.path.c_str(), &held) != 0 || !S_ISREG(held.st_mode));
}

} // namespace

int openout(outfile &out, const std::string &name, placing how) {
    startout(out, name, how, false);
    struct stat old {};
    if (how == placing::keep && lstat(name.c_str(), &old) == 0) {
        return EEXIST;
    }
    int error = 0;
    if (!placeof(name, out.place, error)) {
        return error;
    }
    const char *path = out.place.path.c_str();
    if (inplace(out.place)) {
        return openinplace(out);
    }
    const bool held = out.place.exists && stat(path, &old) == 0;
    if (held && access(path, W_OK) != 0) {
        return errno;
    }
    sweeptemps(path);
    char temp[tempsize];
    out.fd = createtemp(path, temp, error);
    if (out.fd < 0) {
        out.indirectory = true;
        return error;
    }
    out.temp = temp;
    if (held && fchmod(out.fd, old.st_mode & 0777) != 0) {
        error = errno;
        dropout(out);
        return error;
    }
    return openstream(out);
}

bool opengrowing(outfile &out, const std::string &name, int &error) {
    startout(out, name, placing::keep, true);
    if (!placeof(name, out.place, error)) {
        return false;
    }
    if (inplace(out.place)) {
        error = openinplace(out);
        return error == 0;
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
    out.temp.clear();
    if ((error = syncdirectory(out.place.path.c_str())) != 0 || (error = openstream(out)) != 0) {
        dropout(out);
        return false;
    }
    return true;
}

int finishout(outfile &out) {
    if (!out.file) {
        return EBADF;
    }
    int error = 0;
    if (std::fflush(out.file) != 0 || std::ferror(out.file)) {
        error = out.error ? out.error : EIO;
    }
    std::fclose(out.file);
    out.file = nullptr;
    if (error != 0) {
        dropout(out);
        return error;
    }
    error = syncclose(out.fd);
    out.fd = -1;
    // A terminal or a pipe cannot be synced, and need not be.
    if (out.temp.empty() && error == EINVAL) {
        error = 0;
    }
    if (error != 0) {
        dropout(out);
    }
    return error;
}

int placeout(outfile &out) {
    if (out.temp.empty()) {
        return 0;
    }
    const int error = placetemp(out.temp.c_str(), out.place.path.c_str(), out.how);
    out.temp.clear(); // in place, or removed
    return error;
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
