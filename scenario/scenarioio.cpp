// Scenario files on disk: reading them whole, and saves that never leave
// half a file under the name.
#include "scenario/scenario.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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
// through. The mode is that of any new file, as the umask has it, until the
// caller gives it another.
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

// What a regular file or anything else at a name of a load or save gives.
int kindfailure(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : notregular;
}

// What may happen to the name of a save. A regular file is replaced only if
// this process could write it in place: a read-only file stays read-only
// (rename alone needs only the directory's permission). Its permission bits
// go to the new file, so a private file stays private. keepmode is -1 when
// the new file keeps the mode it was created with.
bool mayreplace(const char *name, int &keepmode, int &error) {
    keepmode = -1;
    struct stat held {};
    if (lstat(name, &held) != 0) {
        error = errno == ENOENT ? 0 : errno;
        return error == 0;
    }
    if (S_ISLNK(held.st_mode)) {
        return true; // the link goes, what it points to is left alone
    }
    if (!S_ISREG(held.st_mode)) {
        error = kindfailure(held.st_mode);
        return false;
    }
    // Opened, not truncated: nothing of the old file changes here.
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat opened {};
    const bool known = fstat(fd, &opened) == 0;
    error = known ? 0 : errno;
    close(fd);
    keepmode = known ? static_cast<int>(opened.st_mode & 0777) : -1;
    return known;
}

// The process id in a name of the form ".orbisavX.PID.N.tmp", or 0 when the
// name is not of that form.
long temppid(const char *name) {
    constexpr char prefix[] = ".orbisav";
    if (std::strncmp(name, prefix, sizeof prefix - 1) != 0) {
        return 0;
    }
    const char *p = name + sizeof prefix - 1;
    const char *letters = p;
    while (*p >= 'A' && *p <= 'Z') {
        ++p;
    }
    if (p == letters || *p++ != '.' || *p < '1' || *p > '9') {
        return 0;
    }
    long pid = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (pid > (INT_MAX - (*p - '0')) / 10) {
            return 0;
        }
        pid = pid * 10 + (*p - '0');
    }
    if (*p++ != '.' || *p < '0' || *p > '9') {
        return 0;
    }
    while (*p >= '0' && *p <= '9') {
        ++p;
    }
    return std::strcmp(p, ".tmp") == 0 ? pid : 0;
}

void removeifstale(int dir, const char *name) {
    const long pid = temppid(name);
    if (pid == 0 || pid == static_cast<long>(getpid())) {
        return;
    }
    // kill with no signal: ESRCH when no process has that id (EPERM means
    // one runs, of another user).
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
        return;
    }
    struct stat held {};
    if (fstatat(dir, name, &held, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(held.st_mode)) {
        unlinkat(dir, name, 0);
    }
}

} // namespace

void removestaletemps() {
    // getdents64 into a buffer here: opendir would allocate.
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return;
    }
    alignas(dirent64) char buffer[8192];
    for (;;) {
        // As a dirent64: glibc takes any pointer, emscripten's libc that type.
        const ssize_t got = getdents64(dir, reinterpret_cast<dirent64 *>(buffer), sizeof buffer);
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            removeifstale(dir, entry->d_name);
            at += entry->d_reclen;
        }
    }
    close(dir);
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
    // Beside the name: a rename is atomic only within one file system.
    char temp[fnamesize + 40];
    int keepmode = -1;
    if (!mayreplace(name, keepmode, error)) {
        return false;
    }
    const int fd = createtemp(name, temp, error);
    if (fd < 0) {
        return false;
    }
    error = 0;
    if (keepmode >= 0 && fchmod(fd, static_cast<mode_t>(keepmode)) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = writeall(fd, bytes, size);
    }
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
