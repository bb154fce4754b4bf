// The system's own file calls, and the table that stands for them.
#include "files/fscalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openfile(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

#ifdef __EMSCRIPTEN__
// The page's file store has neither renameat2 nor hard links, and nothing
// but this one thread writes to it, so a look before the rename is enough.
int placenew(const char *from, const char *to) {
    struct stat held {};
    if (lstat(to, &held) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}
#else
// renameat2 where the file system has it, else a hard link, which fails
// with EEXIST just as well, and the temporary's name removed after it.
int placenew(const char *from, const char *to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    if (::link(from, to) != 0) {
        return -1;
    }
    ::unlink(from);
    return 0;
}
#endif

const fscalls *current = &systemcalls;

} // namespace

const fscalls systemcalls = {openfile, ::write, ::fsync, ::close, ::rename, placenew, ::unlink};

const fscalls &calls() {
    return *current;
}

void usecalls(const fscalls *table) {
    current = table ? table : &systemcalls;
}
