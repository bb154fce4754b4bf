// Runs the program's run loop in-process against a key script, with its trace.
#pragma once

#include "scenario/scenario.h"
#include "screen/driver.h"
#include "script/keyscript.h"
#include "sim/runloop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct scriptedrun {
    simstate state;
    int status;
    std::string trace;
};

inline scriptedrun runscript(const std::string &keys, std::vector<const char *> args = {},
                             std::time_t clock = 1000) {
    keyscript script;
    std::string error;
    EXPECT_TRUE(parsekeyscript(keys, script, error)) << error;
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *trace = open_memstream(&buffer, &size);
    settrace(trace);
    args.insert(args.begin(), "flyby");
    scriptedrun run{};
    installscenariokeys();
    run.status = runflyby(run.state, static_cast<int>(args.size()), args.data(),
                          scripteddriver(script), clock);
    settrace(nullptr);
    std::fclose(trace);
    run.trace.assign(buffer, size);
    std::free(buffer);
    return run;
}

inline std::vector<std::string> tracelines(const std::string &trace) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < trace.size()) {
        const std::size_t end = trace.find('\n', start);
        lines.push_back(trace.substr(start, end - start));
        start = end == std::string::npos ? trace.size() : end + 1;
    }
    return lines;
}
