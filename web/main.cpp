// flyby in a web page: the page's parameters read as flyby-headless's
// command line (--clock, --keys, the planet count) after the window's
// --pace, and the run on the page's driver.
#include "headless/keyscript.h"
#include "run/flyrun.h"
#include "sim/state.h"
#include "web/pageargs.h"
#include "web/webscreen.h"

#include <cstdio>
#include <string>

namespace {

void fail(const std::string &error) {
    std::fprintf(stderr, "flyby: %s\n", error.c_str());
    webnote(error.c_str());
    webfinished();
}

} // namespace

int main(int argc, char **argv) {
    pageargs args;
    std::string error;
    keyscript script;
    if (!readpageargs(argc, argv, args, error) ||
        !parsekeyscript(args.options.keys.value_or(""), script, error)) {
        fail(error);
        return 2;
    }
    static simstate state;
    const std::time_t now = runclock(args.options.clock);
    const screendriver *driver =
        webdriver(args.options.keys ? scripteddriver(script) : nullptr, args.pace);
    webseed(static_cast<long long>(now));
    const int status = flyrun(state, programline(args.options.args), driver, now);
    webfinished();
    return status;
}
