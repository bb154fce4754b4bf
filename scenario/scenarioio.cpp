// Scenario files on disk: reading them whole, and saves that never leave
// half a file under the name.
#include "scenario/scenario.h"

#include "screen/screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int writeall(int fd, const unsigned char *bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A temporary file that no other save (of this run or another process)
// uses: created exclusively, so nothing already there is ever written
// through. The mode is that of any new file, as the umask has it.
int createtemp(const char *name, char (&temp)[fnamesize + 40], int &error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(temp, sizeof temp, ".%s.%ld.%d.tmp", name, static_cast<long>(getpid()),
                      attempt);
        const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            error = fd >= 0 ? 0 : errno;
            return fd;
        }
    }
    error = EEXIST;
    return -1;
}

// Makes the rename itself survive a crash. The new file is in place by now
// whatever happens here, so a failure to sync is not a failed save.
void syncdirectory() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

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
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool done = readscenario(fd, bytes, size, error);
    close(fd);
    return done;
}

bool writescenario(const char *name, const unsigned char *bytes, std::size_t size, int &error) {
    // Beside the name: a rename is atomic only within one file system.
    char temp[fnamesize + 40];
    error = 0;
    const int fd = createtemp(name, temp, error);
    if (fd < 0) {
        return false;
    }
    error = writeall(fd, bytes, size);
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temp, name) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temp);
        return false;
    }
    syncdirectory();
    return true;
}

void scenariomessage(const char *verb, const char *name, int error) {
    char line[300];
    std::snprintf(line, sizeof line, "cannot %s \"%s\": %s", verb, name, std::strerror(error));
    std::fprintf(stderr, "flyby: %s\n", line);
    showstatus(line);
}
