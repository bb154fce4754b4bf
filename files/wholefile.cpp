// One way to write a file whole, through the system-call table.
#include "files/wholefile.h"

#include "files/fscalls.h"

#include <algorithm>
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

// The most of a name's own part that goes into its temporary's name.
constexpr std::size_t basecut = 100;

// Where name's own part starts: after its last slash.
std::size_t basestart(const char *name) {
    const char *slash = std::strrchr(name, '/');
    return slash ? static_cast<std::size_t>(slash - name) + 1 : 0;
}

// The digits at text[at..] up to but not including end, as a number, or -1
// when there are none, one leads with a zero (other than a lone 0), or the
// number passes INT_MAX.
long digitsat(const char *text, std::size_t at, std::size_t end) {
    if (at >= end || (text[at] == '0' && end - at > 1)) {
        return -1;
    }
    long value = 0;
    for (std::size_t i = at; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9' || value > (INT_MAX - (text[i] - '0')) / 10) {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The process id in a temporary's name ".BASE.PID.N.tmp", with where BASE
// ends, or 0 when the name is not of that form.
long temppid(const char *name, std::size_t &baseend) {
    const std::size_t length = std::strlen(name);
    constexpr std::size_t suffix = 4; // ".tmp"
    if (length < 1 + 1 + 2 + 2 + suffix || name[0] != '.' ||
        std::strcmp(name + length - suffix, ".tmp") != 0) {
        return 0;
    }
    const std::size_t nend = length - suffix;
    std::size_t dot = nend;
    while (dot > 0 && name[dot - 1] != '.') {
        --dot;
    }
    if (dot < 2 || digitsat(name, dot, nend) < 0) {
        return 0;
    }
    const std::size_t pidend = dot - 1;
    std::size_t piddot = pidend;
    while (piddot > 0 && name[piddot - 1] != '.') {
        --piddot;
    }
    const long pid = digitsat(name, piddot, pidend);
    if (piddot < 2 || pid <= 0) {
        return 0;
    }
    baseend = piddot - 1;
    return baseend > 1 ? pid : 0;
}

struct kin {
    const char *base; // the name's own part
    std::size_t length;
    bool (*family)(const char *base, std::size_t length);
};

void removeifstale(int dir, const char *entry, const kin &k) {
    std::size_t baseend = 0;
    const long pid = temppid(entry, baseend);
    if (pid == 0 || pid == static_cast<long>(getpid())) {
        return;
    }
    const char *base = entry + 1;
    const std::size_t length = baseend - 1;
    const bool ours = k.family ? k.family(base, length)
                               : length == k.length && std::memcmp(base, k.base, length) == 0;
    // kill with no signal: ESRCH when no process has that id (EPERM means
    // one runs, of another user).
    if (!ours || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
        return;
    }
    struct stat held {};
    if (fstatat(dir, entry, &held, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(held.st_mode)) {
        unlinkat(dir, entry, 0);
    }
}

// Opens the directory that holds name ("." for none), for reading.
int opendirectory(const char *name, int (*openwith)(const char *, int, mode_t)) {
    const std::size_t start = basestart(name);
    char directory[tempsize];
    if (start == 0) {
        std::strcpy(directory, ".");
    } else if (start < sizeof directory) {
        std::memcpy(directory, name, start);
        directory[start] = '\0';
    } else {
        errno = ENAMETOOLONG;
        return -1;
    }
    return openwith(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
}

int openplain(const char *path, int flags, mode_t mode) {
    return open(path, flags, mode);
}

} // namespace

// A directory that cannot be opened
// (one with write but no read permission) or synced at all (EINVAL: the
// file system keeps no such order) is left as it is.
bool syncdirectory(const char *name, int &error) {
    const int fd = opendirectory(name, calls().open);
    if (fd < 0) {
        return true;
    }
    const bool synced = calls().fsync(fd) == 0 || errno == EINVAL;
    if (!synced) {
        error = errno;
    }
    calls().close(fd);
    return synced;
}

bool createtemp(const char *name, char (&temp)[tempsize], int &fd, int &error) {
    const std::size_t start = basestart(name);
    const std::size_t length = std::min(std::strlen(name + start), basecut);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int size = std::snprintf(temp, sizeof temp, "%.*s.%.*s.%ld.%d.tmp",
                                       static_cast<int>(start), name, static_cast<int>(length),
                                       name + start, static_cast<long>(getpid()), attempt);
        if (size < 0 || static_cast<std::size_t>(size) >= sizeof temp) {
            error = ENAMETOOLONG;
            break;
        }
        fd = calls().open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return true;
        }
        error = errno;
        if (error != EEXIST) {
            break;
        }
    }
    temp[0] = '\0';
    fd = -1;
    return false;
}

bool writeall(int fd, const void *bytes, std::size_t size, int &error) {
    const auto *at = static_cast<const unsigned char *>(bytes);
    while (size > 0) {
        const ssize_t written = calls().write(fd, at, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool syncclose(int fd, int &error) {
    bool done = calls().fsync(fd) == 0;
    if (!done) {
        error = errno;
    }
    if (calls().close(fd) != 0 && done) {
        error = errno;
        done = false;
    }
    return done;
}

bool placetemp(const char *temp, const char *name, placing how, int &error) {
    const int placed =
        how == placing::keep ? calls().placenew(temp, name) : calls().rename(temp, name);
    if (placed != 0) {
        error = errno;
        calls().unlink(temp);
        return false;
    }
    return syncdirectory(name, error);
}

bool writewhole(const char *name, const void *bytes, std::size_t size, placing how, int &error) {
    char temp[tempsize];
    int fd = -1;
    if (!createtemp(name, temp, fd, error)) {
        return false;
    }
    bool written = writeall(fd, bytes, size, error);
    if (!written) {
        calls().close(fd);
    } else {
        written = syncclose(fd, error);
    }
    if (!written) {
        calls().unlink(temp);
        return false;
    }
    return placetemp(temp, name, how, error);
}

void sweeptemps(const char *name, bool (*family)(const char *base, std::size_t length)) {
    const std::size_t start = basestart(name);
    const kin k = {name + start, std::min(std::strlen(name + start), basecut), family};
    // getdents64 into a buffer here: opendir would allocate. Not through the
    // table: a sweep that cannot read its directory just sweeps nothing.
    const int dir = opendirectory(name, openplain);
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
            removeifstale(dir, entry->d_name, k);
            at += entry->d_reclen;
        }
    }
    close(dir);
}
