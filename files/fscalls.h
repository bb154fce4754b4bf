// The system calls that files are written with, in a table that a test
// replaces to make any one of them fail.
#pragma once

#include <cstddef>
#include <sys/types.h>

struct fscalls {
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void *bytes, std::size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char *from, const char *to);
    // A rename that never replaces what stands at to: -1 with EEXIST then.
    int (*placenew)(const char *from, const char *to);
    int (*unlink)(const char *path);
};

// The system's own calls.
extern const fscalls systemcalls;

// The table in use: systemcalls until a test sets another (null restores it).
const fscalls &calls();
void usecalls(const fscalls *table);
