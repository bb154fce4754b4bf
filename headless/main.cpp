// flyby-headless: the program's own run loop against a scripted keyboard and
// the in-memory raster, for exact replays, pictures and traces.
#include "headless/options.h"
#include "screen/driver.h"
#include "screen/pngfile.h"
#include "screen/script/keyscript.h"
#include "sim/runloop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

int fail(const std::string &file, const std::string &reason) {
    std::fprintf(stderr, "flyby-headless: %s: %s\n", file.c_str(), reason.c_str());
    return 1;
}

// Like every call here that can fail: true when done, else false with the
// reason in error.
bool readfile(const std::string &path, std::string &text, std::string &error) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    if (in.good() || in.eof()) {
        return true;
    }
    error = errno ? std::strerror(errno) : "cannot be read";
    return false;
}

bool opentrace(const std::string &path, std::FILE *&trace, std::string &error) {
    trace = std::fopen(path.c_str(), "w");
    if (!trace) {
        error = std::strerror(errno);
        return false;
    }
    static char buffer[1 << 16];
    std::setvbuf(trace, buffer, _IOFBF, sizeof buffer);
    return true;
}

bool closetrace(std::FILE *trace, std::string &error) {
    errno = 0;
    const bool written = std::fflush(trace) == 0 && std::ferror(trace) == 0;
    const int writeerror = errno;
    if (std::fclose(trace) != 0 || !written) {
        error = writeerror ? std::strerror(writeerror) : "write error";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    headlessoptions options;
    std::string error;
    if (!parseheadless(argc, argv, options, error)) {
        std::fprintf(stderr, "flyby-headless: %s (%s)\n", error.c_str(), headlessusage);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", headlessusage, headlesshelp);
        return 0;
    }

    std::string source = options.keys.value_or("");
    if (options.keysfile && !readfile(*options.keysfile, source, error)) {
        return fail(*options.keysfile, error);
    }
    keyscript script;
    if (!parsekeyscript(source, script, error)) {
        std::fprintf(stderr, "flyby-headless: %s\n", error.c_str());
        return 2;
    }

    std::FILE *trace = nullptr;
    if (options.trace) {
        if (!opentrace(*options.trace, trace, error)) {
            return fail(*options.trace, error);
        }
        settrace(trace);
    }

    std::vector<const char *> programargs = {"flyby"};
    for (const std::string &arg : options.args) {
        programargs.push_back(arg.c_str());
    }
    static simstate state;
    catchendsignals(); // the run ends as if the script ran out: the PNG and trace are written
    const std::time_t now =
        options.clock ? static_cast<std::time_t>(*options.clock) : std::time(nullptr);
    const int status = runflyby(state, static_cast<int>(programargs.size()), programargs.data(),
                                scripteddriver(script), now);

    if (trace) {
        settrace(nullptr);
        if (!closetrace(trace, error)) {
            return fail(*options.trace, error);
        }
    }
    if (options.png && !writeraster(options.png->c_str(), error)) {
        return fail(*options.png, error);
    }
    return status;
}
