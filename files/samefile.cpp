// Names followed link by link as the kernel follows them, to the file they
// open or the entry a create makes, so that no spelling of one file (a
// dangling link, a chain of links, a link relative to another directory,
// /proc/self/fd/N, a hard link) passes for two.
#include "files/samefile.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {

// The kernel gives up after 40 links in one name.
constexpr int maxlinks = 40;

// The directory part of path with its slash ("" for none), and the rest.
std::string directoryof(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string entryof(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link of /proc (/proc/self/fd/1, which /dev/stdout names) leads to the
// open file itself, not to the text it reads as ("pipe:[123]", a deleted
// file's old name), so it is never followed as text.
bool descriptorlink(const std::string &path) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    struct statfs where {};
    const std::string directory = directoryof(path);
    return statfs(directory.empty() ? "." : directory.c_str(), &where) == 0 &&
           where.f_type == PROC_SUPER_MAGIC;
#else
    (void)path;
    return false;
#endif
}

void takefile(fileplace &place, const struct stat &held, const std::string &path) {
    place.exists = true;
    place.dev = held.st_dev;
    place.ino = held.st_ino;
    place.path = path;
}

} // namespace

bool placeof(const std::string &name, fileplace &place, int &error) {
    place = fileplace{};
    std::string path = name;
    for (int links = 0; links <= maxlinks; ++links) {
        struct stat held {};
        if (path.empty()) {
            error = ENOENT;
            return false;
        }
        if (lstat(path.c_str(), &held) != 0) {
            if (errno != ENOENT) {
                error = errno;
                return false;
            }
            // Nothing there: a create adds the entry to its directory, the
            // directory the kernel finds (links and ".." included).
            const std::string directory = directoryof(path);
            place.entry = entryof(path);
            if (place.entry.empty()) {
                error = EISDIR; // "new/" names a directory, which no output creates
                return false;
            }
            if (stat(directory.empty() ? "." : directory.c_str(), &held) != 0) {
                error = errno;
                return false;
            }
            if (!S_ISDIR(held.st_mode)) {
                error = ENOTDIR;
                return false;
            }
            place.dev = held.st_dev;
            place.ino = held.st_ino;
            place.path = path;
            return true;
        }
        if (!S_ISLNK(held.st_mode)) {
            takefile(place, held, path);
            return true;
        }
        if (descriptorlink(path)) {
            if (stat(path.c_str(), &held) != 0) {
                error = errno;
                return false;
            }
            takefile(place, held, path);
            place.descriptor = true;
            return true;
        }
        char target[PATH_MAX];
        const ssize_t size = readlink(path.c_str(), target, sizeof target);
        if (size < 0 || static_cast<std::size_t>(size) == sizeof target) {
            error = size < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        if (size == 0) {
            error = ENOENT;
            return false;
        }
        const std::string next(target, static_cast<std::size_t>(size));
        if (next.front() == '/') {
            path = next;
        } else {
            path = directoryof(path);
            path += next;
        }
    }
    error = ELOOP;
    return false;
}

bool sameplace(const fileplace &a, const fileplace &b) {
    return a.exists == b.exists && a.dev == b.dev && a.ino == b.ino && a.entry == b.entry;
}

bool samefile(const std::string &a, const std::string &b) {
    fileplace x, y;
    int error = 0;
    if (placeof(a, x, error) && placeof(b, y, error)) {
        return sameplace(x, y);
    }
    return std::filesystem::path(a).lexically_normal() ==
           std::filesystem::path(b).lexically_normal();
}
