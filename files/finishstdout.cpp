/*
 * Flushes, checks and closes standard output in turn, letting the first failure found decide the
 * message.
 */
#include "files/finishstdout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int finishstdout(const char *program, int status) {
    errno = 0;
    bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    int error = errno;
    if (std::fclose(stdout) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) {
        return status;
    }
    // Still zero when only the stream's error flag tells of an earlier failed write, its reason
    // since lost.
    if (error != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
    } else {
        std::fprintf(stderr, "%s: write error\n", program);
    }
    return 1;
}
