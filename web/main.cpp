// flyby in a web page: the page's parameters read as flyby-headless's
// command line (--clock, --keys, the planet count) after the window's
// --pace, and the run on the page's driver.
#include "headless/keyscript.h"
#include "headless/options.h"
#include "run/pace.h"
#include "sim/runloop.h"
#include "web/webscreen.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The pace as the window's --pace takes it: max, or 1 to 10^9 steps a second.
bool readpace(const char *text, long long &pace) {
    if (std::strcmp(text, "max") == 0) {
        pace = 0;
        return true;
    }
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, pace);
    return *text && result.ec == std::errc() && result.ptr == end && pace >= 1 &&
           pace <= 1000000000;
}

void fail(const std::string &error) {
    std::fprintf(stderr, "flyby: %s\n", error.c_str());
    webnote(error.c_str());
    webfinished();
}

} // namespace

int main(int argc, char **argv) {
    long long pace = defaultpace;
    if (argc > 2 && std::strcmp(argv[1], "--pace") == 0) {
        if (!readpace(argv[2], pace)) {
            fail(std::string("pace takes steps a second (1 or more) or max, not '") + argv[2] +
                 "'");
            return 2;
        }
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    headlessoptions options;
    std::string error;
    keyscript script;
    if (!parseheadless(argc, argv, options, error) ||
        !parsekeyscript(options.keys.value_or(""), script, error)) {
        fail(error);
        return 2;
    }
    std::vector<const char *> programargs = {"flyby"};
    for (const std::string &arg : options.args) {
        programargs.push_back(arg.c_str());
    }
    static simstate state;
    const std::time_t now =
        options.clock ? static_cast<std::time_t>(*options.clock) : std::time(nullptr);
    const screendriver *driver = webdriver(options.keys ? scripteddriver(script) : nullptr, pace);
    webseed(static_cast<long long>(now));
    const int status =
        runflyby(state, static_cast<int>(programargs.size()), programargs.data(), driver, now);
    webfinished();
    return status;
}
