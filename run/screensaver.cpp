// flyby --screensaver: the screensaver's program found and run in this one's place.
#include "run/screensaver.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char *flag = "--screensaver";

// Where the screensaver lies from this program's folder: the build tree's
// saver/flyby, then where an install puts it (FLYBY_SAVER_FROM_BIN, such
// as ../libexec/xscreensaver/flyby from /usr/games).
std::vector<std::string> saverpaths() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    std::string dir(self, static_cast<std::size_t>(length));
    dir.erase(dir.rfind('/') + 1);
    return {dir + "saver/flyby", dir + FLYBY_SAVER_FROM_BIN};
}

} // namespace

bool screensaverasked(int argc, char **argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            return true;
        }
    }
    return false;
}

int runscreensaver(int argc, char **argv) {
    std::vector<char *> args = {nullptr};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0) {
            args.push_back(argv[i]);
        }
    }
    args.push_back(nullptr);
    std::string tried;
    int error = ENOENT;
    for (std::string &path : saverpaths()) {
        args[0] = path.data();
        execv(path.c_str(), args.data());
        if (error == ENOENT) {
            error = errno; // one that is there but cannot run says more
        }
        tried += (tried.empty() ? "" : ", ") + path;
    }
    std::fprintf(stderr, "flyby: cannot run the screensaver (%s): %s\n", tried.c_str(),
                 std::strerror(error));
    return 1;
}
