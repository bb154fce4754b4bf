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
int readall(int fd, std::string &text) {
    char block[1 << 16];
    while (text.size() <= keysfilelimit) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(got));
    }
    return 0;
}

// The reason the open file cannot be the script, or "" with its text read.
std::string readscript(int fd, std::string &text) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file";
    }
    if (static_cast<unsigned long long>(info.st_size) > keysfilelimit) {
        return toolarge;
    }
    if (const int error = readall(fd, text)) {
        return std::strerror(error);
    }
    return text.size() > keysfilelimit ? toolarge : "";
}

} // namespace

bool readkeysfile(const std::string &name, std::string &text, std::string &reason) {
    text.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    reason = readscript(fd, text);
    close(fd);
    if (!reason.empty()) {
        text.clear();
        return false;
    }
    return true;
}
