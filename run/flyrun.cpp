#include "run/flyrun.h"

#include "scenario/scenario.h"
#include "sim/runloop.h"

std::vector<std::string> programline(const std::vector<std::string> &args) {
    std::vector<std::string> line = {"flyby"};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

std::time_t runclock(const std::optional<long long> &clock) {
    return clock ? static_cast<std::time_t>(*clock) : std::time(nullptr);
}

std::vector<const char *> argvof(const std::vector<std::string> &line) {
    std::vector<const char *> argv;
    argv.reserve(line.size());
    for (const std::string &arg : line) {
        argv.push_back(arg.c_str());
    }
    return argv;
}

int flyrun(simstate &s, const std::vector<std::string> &line, const screendriver *driver,
           std::time_t now) {
    const std::vector<const char *> argv = argvof(line);
    installscenariokeys();
    return runflyby(s, static_cast<int>(argv.size()), argv.data(), driver, now);
}
