// The picture to a file named by the time it was taken: a DOS screen had
// its Print Screen key too, and it never reached the program.
#include "window/printscreen.h"

#include "image/pngfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

void printscreen(char *note, std::size_t size) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "flyby-%Y%m%d-%H%M%S", &local);
    std::string name = std::string(stamp) + ".png";
    struct stat taken;
    for (int n = 2; stat(name.c_str(), &taken) == 0 && n < 100; ++n) {
        name = std::string(stamp) + "-" + std::to_string(n) + ".png";
    }
    std::string error;
    std::FILE *file = std::fopen(name.c_str(), "wbx"); // never over another picture
    if (file) {
        const bool encoded = writeraster(file, error);
        errno = 0;
        const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
        const int flusherror = errno;
        if (std::fclose(file) == 0 && flushed && encoded) {
            std::snprintf(note, size, "saved %s", name.c_str());
            return;
        }
        std::remove(name.c_str());
        if (encoded) {
            error = std::strerror(flusherror ? flusherror : EIO);
        }
    } else {
        error = std::strerror(errno);
    }
    std::fprintf(stderr, "flyby: cannot write %s: %s\n", name.c_str(), error.c_str());
    std::snprintf(note, size, "cannot write %s: %s", name.c_str(), error.c_str());
}
