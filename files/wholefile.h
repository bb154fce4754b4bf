// Files written whole or not at all: a temporary beside the name, written,
// synced, then put in place of the name, and the directory synced. Saves,
// the output files and Print Screen all write this way. Each call that can
// fail says why in error, an errno value.
#pragma once

#include <cstddef>

// How a finished temporary takes its name.
enum class placing {
    replace, // renamed over whatever file the name holds
    keep,    // only where the name holds nothing, not even something made
             // meanwhile: EEXIST otherwise, and nothing is replaced
};

// Room for a temporary's path with its zero.
constexpr std::size_t tempsize = 4096 + 64;

// Creates a new empty file beside name (mode 0666 less the umask), never
// through anything already there, and puts its path in temp: the name's
// directory, then ".BASE.PID.N.tmp", BASE the name's own part cut to 100
// bytes so that even the longest name leaves room; its descriptor in fd.
bool createtemp(const char *name, char (&temp)[tempsize], int &fd, int &error);

// Writes all size bytes to fd.
bool writeall(int fd, const void *bytes, std::size_t size, int &error);

// Syncs fd to disk and closes it; error is the first failure met. The
// descriptor is closed either way.
bool syncclose(int fd, int &error);

// Puts the finished temporary in place of name, then syncs the directory.
// A failure to put it in place removes the temporary and leaves the name as
// it was; a failure to sync the directory leaves the new file at the name,
// not known to survive a crash.
bool placetemp(const char *temp, const char *name, placing how, int &error);

// Syncs the directory that holds name, so that a new name there survives a
// crash.
bool syncdirectory(const char *name, int &error);

// All of the above for size bytes; on failure no temporary remains.
bool writewhole(const char *name, const void *bytes, std::size_t size, placing how, int &error);

// Removes the temporary files beside name that processes no longer running
// left (killed mid-write): regular files of the exact form createtemp
// makes, whose BASE is name's own, cut as createtemp cuts it, or, when
// family is given, any BASE (of length bytes) for which it holds.
void sweeptemps(const char *name, bool (*family)(const char *base, std::size_t length) = nullptr);
