// The replay reader against arbitrary text. It must never read past the
// input nor crash, and what it accepts must survive being written out and
// read again unchanged: the reader and the writer agree on every record.
#include "replay/replayfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

std::string rewrite(const replaylog &log) {
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    std::string argv0 = "flyby";
    std::vector<const char *> argv = {argv0.c_str()};
    for (const std::string &arg : log.args) {
        argv.push_back(arg.c_str());
    }
    writereplayheader(out, static_cast<std::time_t>(log.clock), static_cast<int>(argv.size()),
                      argv.data());
    for (const replayevent &e : log.events) {
        writereplayevent(out, e);
    }
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    replaylog log;
    std::string error;
    if (!readreplay(text, log, error)) {
        check(error.rfind("line ", 0) == 0);
        return 0;
    }
    const std::string again = rewrite(log);
    replaylog back;
    check(readreplay(again, back, error));
    check(rewrite(back) == again);
    check(back.events.size() == log.events.size() && back.args == log.args);
    return 0;
}
