// The machine a benchmark ran on, printed before its figures: a ratio holds
// only for the processor it was measured on.
#pragma once

#include <sched.h>

#include <cstdio>
#include <fstream>
#include <string>

// The first value of each /proc/cpuinfo field wanted, and the kernel's
// clock source and the processors the run may use.
inline void printprocessor(std::FILE *out) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, vendor = "?", family = "?", model = "?", name = "?";
    while (std::getline(cpuinfo, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        std::string *field = key == "vendor_id"         ? &vendor
                             : key == "cpu family"      ? &family
                             : key == "model"           ? &model
                             : key == "model name"      ? &name
                             : key == "CPU implementer" ? &vendor
                             : key == "CPU part"        ? &model
                                                        : nullptr;
        if (field && *field == "?") {
            *field = value;
        }
    }
    std::string clock = "?";
    std::ifstream("/sys/devices/system/clocksource/clocksource0/current_clocksource") >> clock;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int allowed = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : -1;
    std::fprintf(out,
                 "processor: %s, family %s, model %s (%s); clock source %s; %d processor%s "
                 "allowed%s\n",
                 vendor.c_str(), family.c_str(), model.c_str(), name.c_str(), clock.c_str(),
                 allowed, allowed == 1 ? "" : "s",
                 allowed == 1 ? " (pinned)" : " (not pinned: run under taskset -c N)");
}
