#include "run/inputfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char toolarge[] = "larger than 64 MiB";

// Reads to the end, or to one byte past the limit: a file can grow while it
// is read, and some report no size at all.
bool readall(int fd, std::string &text, int &error) {
    char block[1 << 16];
    while (text.size() <= keysfilelimit) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            return false;
        }
        if (got == 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(got));
    }
    return true;
}

// The open file's text, when it can be the script.
bool readopen(int fd, std::string &text, std::string &error) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > keysfilelimit) {
        error = toolarge;
        return false;
    }
    int failure = 0;
    if (!readall(fd, text, failure)) {
        error = std::strerror(failure);
        return false;
    }
    if (text.size() > keysfilelimit) {
        error = toolarge;
        return false;
    }
    return true;
}

} // namespace

bool readkeysfile(const std::string &name, std::string &text, std::string &error) {
    text.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool read = readopen(fd, text, error);
    close(fd);
    if (!read) {
        text.clear();
    }
    return read;
}
