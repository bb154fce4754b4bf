// Output files replaced whole or not at all: written to a temporary file
// beside the name, synced, and renamed over it only once all is written.
#pragma once

#include "files/wholefile.h"

#include <cstdio>
#include <string>

struct outfile {
    std::FILE *file = nullptr; // the stream to write
    std::string name;          // as the caller gave it
    std::string temp;          // beside name; empty when name is written directly
    int fd = -1;
    int error = 0; // the first write error, an errno value
    placing how = placing::replace;

    outfile() = default;
    outfile(const outfile &) = delete; // the stream writes through this record
    outfile &operator=(const outfile &) = delete;
    ~outfile();
};

// Creates the temporary and opens out.file on it. A name
// held by something other than a regular file (a terminal, a pipe,
// /dev/null) or by a symbolic link (/dev/stdout) is written directly, in
// place: replacing it would put a file where the user named a device or a
// link. An existing file that the user could not open for writing is
// refused (EACCES), and the new file gets the old one's permissions. With
// placing::keep nothing at all is replaced: a name that holds anything is
// refused with EEXIST, here or when placeout finds it taken meanwhile. The
// temporaries that dead runs left beside the name are removed first.
bool openout(outfile &out, const std::string &name, placing how, int &error);

// Flushes, syncs and closes out.file; error is the first failure met. On
// failure the temporary is removed and the name keeps its file.
bool finishout(outfile &out, int &error);

// Puts the finished temporary in place of the name and syncs the directory.
// A failed rename removes the temporary and the name keeps its file; a
// failed directory sync leaves the new file in place.
bool placeout(outfile &out, int &error);

// Abandons the output: closes out.file and removes the temporary.
void dropout(outfile &out);
