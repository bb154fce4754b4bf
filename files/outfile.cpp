// Output files through a stream, written whole as every file is.
#include "files/outfile.h"

#include "files/fscalls.h"
#include "files/wholefile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

bool openout(outfile &out, const std::string &name, placing how, int &error) {
    dropout(out);
    out.name = name;
    out.error = 0;
    out.how = how;
    struct stat old;
    const bool held = lstat(name.c_str(), &old) == 0;
    if (held && how == placing::keep) {
        error = EEXIST;
        return false;
    }
    if (held && !S_ISREG(old.st_mode)) {
        out.fd = calls().open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out.fd < 0) {
            error = errno;
            return false;
        }
        return openstream(out, error);
    }
    if (held && access(name.c_str(), W_OK) != 0) {
        error = errno;
        return false;
    }
    sweeptemps(name.c_str());
    char temp[tempsize];
    if (!createtemp(name.c_str(), temp, out.fd, error)) {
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
    const bool placed = placetemp(out.temp.c_str(), out.name.c_str(), out.how, error);
    out.temp.clear(); // in place, or removed
    return placed;
}

void dropout(outfile &out) {
    if (out.file) {
        std::fclose(out.file);
        out.file = nullptr;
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
