// The run loop started from a command line held as strings, as every
// front-end (the window, flyby-headless, the page) starts it.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct simstate;
struct screendriver;

// The program's command line for the program's own arguments: "flyby"
// first, as the run loop and a recording read it.
std::vector<std::string> programline(const std::vector<std::string> &args);

// The calendar time that seeds the run: clock when given, else now.
std::time_t runclock(const std::optional<long long> &clock);

// Pointers into line, for the calls that take argc and argv; valid while
// line is.
std::vector<const char *> argvof(const std::vector<std::string> &line);

// Runs the program on driver with line (its name first), seeded by now;
// its exit status.
int flyrun(simstate &s, const std::vector<std::string> &line, const screendriver *driver,
           std::time_t now);
