#include "files/outfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every write the stream makes passes here, so the first failure keeps its
// errno however much the stream writes afterwards.
ssize_t writecookie(void *cookie, const char *bytes, std::size_t size) {
    auto &out = *static_cast<outfile *>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = write(out.fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (out.error == 0) {
                out.error = written < 0 ? errno : EIO;
            }
            return 0; // the stream marks the error
        }
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

// The directory part of name, with its slash ("" for the current directory).
std::string directoryof(const std::string &name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// Beside the name, since a rename is atomic only within one file system;
// created exclusively, so nothing already there is written through. The
// name's own part is cut short so that a long name still leaves room.
int createtemp(outfile &out) {
    const std::string directory = directoryof(out.name);
    const std::string base = out.name.substr(directory.size(), 100);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        out.temp = directory;
        out.temp += '.';
        out.temp += base;
        out.temp += '.' + std::to_string(getpid()) + '.' + std::to_string(attempt) + ".tmp";
        out.fd = open(out.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out.fd >= 0) {
            return 0;
        }
        error = errno;
    }
    out.temp.clear();
    return error;
}

// Makes the rename itself survive a crash. The new file is in place by now,
// so a failure here is not a failed write.
void syncdirectory(const std::string &name) {
    const std::string directory = directoryof(name);
    const int fd =
        open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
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

int openout(outfile &out, const std::string &name) {
    dropout(out);
    out.name = name;
    out.error = 0;
    struct stat old;
    const bool replacing = lstat(name.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        out.fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return out.fd < 0 ? errno : openstream(out);
    }
    if (replacing && access(name.c_str(), W_OK) != 0) {
        return errno;
    }
    if (const int error = createtemp(out)) {
        return error;
    }
    if (replacing && fchmod(out.fd, old.st_mode & 0777) != 0) {
        const int error = errno;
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
    // A terminal or a pipe cannot be synced, and need not be.
    if (error == 0 && fsync(out.fd) != 0 && (!out.temp.empty() || errno != EINVAL)) {
        error = errno;
    }
    if (close(out.fd) != 0 && error == 0) {
        error = errno;
    }
    out.fd = -1;
    if (error != 0) {
        dropout(out);
    }
    return error;
}

int placeout(outfile &out) {
    if (out.temp.empty()) {
        return 0;
    }
    if (rename(out.temp.c_str(), out.name.c_str()) != 0) {
        const int error = errno;
        dropout(out);
        return error;
    }
    out.temp.clear();
    syncdirectory(out.name);
    return 0;
}

void dropout(outfile &out) {
    if (out.file) {
        std::fclose(out.file);
        out.file = nullptr;
    }
    if (out.fd >= 0) {
        close(out.fd);
        out.fd = -1;
    }
    if (!out.temp.empty()) {
        unlink(out.temp.c_str());
        out.temp.clear();
    }
}
