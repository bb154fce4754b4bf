// The picture to a file named by the time it was taken: a DOS screen had
// its Print Screen key too, and it never reached the program.
#include "window/printscreen.h"

#include "files/outfile.h"
#include "image/pngfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Writes the picture to name, never over anything; taken when the name
// already held something.
bool writepicture(const std::string &name, bool &taken, std::string &error) {
    outfile out;
    int failure = 0;
    taken = false;
    if (!openout(out, name, placing::keep, failure)) {
        taken = failure == EEXIST;
        error = std::strerror(failure);
        return false;
    }
    const bool encoded = writeraster(out.file, error);
    // A failed write is told by its errno, not by the encoder's words.
    if (!finishout(out, failure)) {
        error = std::strerror(failure);
        return false;
    }
    if (!encoded) {
        return false;
    }
    if (!placeout(out, failure)) {
        taken = failure == EEXIST;
        error = std::strerror(failure);
        return false;
    }
    return true;
}

} // namespace

void printscreen(char *note, std::size_t size) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "flyby-%Y%m%d-%H%M%S", &local);
    std::string name = std::string(stamp) + ".png";
    std::string error;
    bool taken = false;
    bool written = writepicture(name, taken, error);
    for (int n = 2; !written && taken && n < 100; ++n) {
        name = std::string(stamp) + "-" + std::to_string(n) + ".png";
        written = writepicture(name, taken, error);
    }
    if (written) {
        std::snprintf(note, size, "saved %s", name.c_str());
        return;
    }
    std::fprintf(stderr, "flyby: cannot write %s: %s\n", name.c_str(), error.c_str());
    std::snprintf(note, size, "cannot write %s: %s", name.c_str(), error.c_str());
}
