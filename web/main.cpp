// flyby in a web page: the page's parameters read as flyby-headless's
// command line (--clock, --keys, the planet count), and the run on the
// page's driver.
#include "headless/options.h"
#include "screen/script/keyscript.h"
#include "screen/web/webscreen.h"
#include "sim/runloop.h"

#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char **argv) {
    headlessoptions options;
    std::string error;
    keyscript script;
    if (!parseheadless(argc, argv, options, error) ||
        !parsekeyscript(options.keys.value_or(""), script, error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        webfinished();
        return 2;
    }
    std::vector<const char *> programargs = {"flyby"};
    for (const std::string &arg : options.args) {
        programargs.push_back(arg.c_str());
    }
    static simstate state;
    const std::time_t now =
        options.clock ? static_cast<std::time_t>(*options.clock) : std::time(nullptr);
    const int status = runflyby(state, static_cast<int>(programargs.size()), programargs.data(),
                                webdriver(options.keys ? scripteddriver(script) : nullptr), now);
    webfinished();
    return status;
}
