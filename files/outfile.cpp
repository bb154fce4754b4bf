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
    if (const int error = writeall(out.fd, bytes, size)) {
        out.error = error;
        return 0; // the stream marks the error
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

int openout(outfile &out, const std::string &name, placing how) {
    dropout(out);
    out.name = name;
    out.error = 0;
    out.how = how;
    struct stat old;
    const bool held = lstat(name.c_str(), &old) == 0;
    if (held && how == placing::keep) {
        return EEXIST;
    }
    if (held && !S_ISREG(old.st_mode)) {
        out.fd = calls().open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return out.fd < 0 ? errno : openstream(out);
    }
    if (held && access(name.c_str(), W_OK) != 0) {
        return errno;
    }
    sweeptemps(name.c_str());
    char temp[tempsize];
    int error = 0;
    out.fd = createtemp(name.c_str(), temp, error);
    if (out.fd < 0) {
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
    const int error = placetemp(out.temp.c_str(), out.name.c_str(), out.how);
    out.temp.clear(); // in place, or removed
    return error;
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
