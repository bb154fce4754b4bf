// What the screen core tells a watcher of the run (the recorder) as the run
// reads its input: every key read, every line typed, every file a load read
// and every save. The core does not know what the watcher makes of it.
#pragma once

#include <cstddef>
#include <string>

struct screenwatcher {
    // A key read (0..255), or -1 when the read found the run closed; steps
    // is the flight steps since the previous key read.
    void (*key)(int code, long long steps);
    // The codes of one line read, as typed (Backspaces and all).
    void (*line)(const std::string &typed);
    // A load: read tells whether bytes (size of them) were read; error is
    // the errno value when not.
    void (*load)(bool read, const unsigned char *bytes, std::size_t size, int error);
    // A save of name: saved, or not with error.
    void (*save)(const char *name, bool saved, int error);
};

// Sets the watcher (null for none); it must outlive the run.
void watchscreen(const screenwatcher *watcher);
