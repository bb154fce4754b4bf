// flyby-headless: the program's own run loop against a scripted keyboard and
// the in-memory raster, for exact replays, pictures and traces.
#include "headless/options.h"
#include "screen/display.h"
#include "screen/headless/keyscript.h"
#include "screen/headless/pngfile.h"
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

bool readfile(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    return in.good() || in.eof();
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
    if (options.version) {
        std::printf("flyby-headless %s\n", FLYBY_VERSION);
        return 0;
    }

    std::string source = options.keys.value_or("");
    if (options.keysfile) {
        errno = 0;
        if (!readfile(*options.keysfile, source)) {
            return fail(*options.keysfile, errno ? std::strerror(errno) : "cannot be read");
        }
    }
    keyscript script;
    if (!parsekeyscript(source, script, error)) {
        std::fprintf(stderr, "flyby-headless: %s\n", error.c_str());
        return 2;
    }

    std::FILE *trace = nullptr;
    if (options.trace) {
        trace = std::fopen(options.trace->c_str(), "w");
        if (!trace) {
            return fail(*options.trace, std::strerror(errno));
        }
        static char buffer[1 << 16];
        std::setvbuf(trace, buffer, _IOFBF, sizeof buffer);
        display.trace = trace;
    }

    std::vector<const char *> programargs = {"flyby"};
    for (const std::string &arg : options.args) {
        programargs.push_back(arg.c_str());
    }
    static simstate state;
    const std::time_t now =
        options.clock ? static_cast<std::time_t>(*options.clock) : std::time(nullptr);
    const int status = runflyby(state, static_cast<int>(programargs.size()), programargs.data(),
                                scripteddriver(script), now);

    if (trace) {
        display.trace = nullptr;
        errno = 0;
        const bool written = std::fflush(trace) == 0 && std::ferror(trace) == 0;
        const int writeerror = errno;
        if (std::fclose(trace) != 0 || !written) {
            return fail(*options.trace, writeerror ? std::strerror(writeerror) : "write error");
        }
    }
    if (options.png && !writeraster(options.png->c_str(), error)) {
        return fail(*options.png, error);
    }
    return status;
}
