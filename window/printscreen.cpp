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

// Writes the picture to name, never over anything; 0 or an errno value, or
// -1 with the encoder's reason in error.
int writepicture(const std::string &name, std::string &error) {
    outfile out;
    if (const int failure = openout(out, name, placing::keep)) {
        return failure;
    }
    const bool encoded = writeraster(out.file, error);
    // A failed write is told by its errno, not by the encoder's words.
    int failure = finishout(out);
    if (failure == 0 && !encoded) {
        return -1;
    }
    if (failure == 0) {
        failure = placeout(out);
    }
    return failure;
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
    int failure = writepicture(name, error);
    for (int n = 2; failure == EEXIST && n < 100; ++n) {
        name = std::string(stamp) + "-" + std::to_string(n) + ".png";
        failure = writepicture(name, error);
    }
    if (failure == 0) {
        std::snprintf(note, size, "saved %s", name.c_str());
        return;
    }
    if (failure > 0) {
        error = std::strerror(failure);
    }
    std::fprintf(stderr, "flyby: cannot write %s: %s\n", name.c_str(), error.c_str());
    std::snprintf(note, size, "cannot write %s: %s", name.c_str(), error.c_str());
}
