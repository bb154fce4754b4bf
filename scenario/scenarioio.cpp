// Scenario files on disk: reading them whole, and saves that never leave
// half a file under the name.
#include "scenario/scenario.h"

#include "files/wholefile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a regular file or anything else at a name of a load gives.
int kindfailure(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : notregular;
}

// The names saves write: "orbisav" and capital letters.
bool savename(const char *base, std::size_t length) {
    constexpr char prefix[] = "orbisav";
    constexpr std::size_t prefixlength = sizeof prefix - 1;
    if (length <= prefixlength || std::strncmp(base, prefix, prefixlength) != 0) {
        return false;
    }
    return std::all_of(base + prefixlength, base + length,
                       [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

void removestaletemps() {
    sweeptemps("orbisavA", savename);
}

bool readscenario(int fd, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size, int &error) {
    size = 0;
    while (size < scenariomaxbytes) {
        const ssize_t got = read(fd, bytes + size, scenariomaxbytes - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    return true;
}

bool readscenariofile(const char *name, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size,
                      int &error) {
    size = 0;
    // Looked at before it is opened, since opening a device can act on it;
    // and again once open, since the name may have changed in between.
    // O_NONBLOCK: a FIFO with no writer is opened at once, not waited for.
    struct stat held {};
    if (stat(name, &held) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(held.st_mode)) {
        error = kindfailure(held.st_mode);
        return false;
    }
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    error = fstat(fd, &held) != 0 ? errno : S_ISREG(held.st_mode) ? 0 : kindfailure(held.st_mode);
    if (error != 0) {
        close(fd);
        return false;
    }
    const bool done = readscenario(fd, bytes, size, error);
    close(fd);
    return done;
}

bool writescenario(const char *name, const unsigned char *bytes, std::size_t size, int &error) {
    // Looked at first, so that a name in use costs no temporary file; and
    // placed without replacing, so that a file made there meanwhile stays.
    struct stat held {};
    if (lstat(name, &held) == 0) {
        error = nameheld;
        return false;
    }
    removestaletemps();
    if (writewhole(name, bytes, size, placing::keep, error)) {
        return true;
    }
    // EEXIST may also mean that every temporary name was taken.
    if (error == EEXIST && lstat(name, &held) == 0) {
        error = nameheld;
    }
    return false;
}
