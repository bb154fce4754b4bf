// Output files replaced whole or not at all: written to a temporary file
// beside the name, synced, and renamed over it only once all is written.
#pragma once

#include "files/samefile.h"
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
    fileplace place;          // where the name leads: what is written or replaced
    bool grows = false;       // written at its own name as it goes (opengrowing)
    bool written = false;     // a byte has gone out
    bool indirectory = false; // the failure was making a file in the name's directory
    long long syncedms = 0;   // a growing file's latest sync

    outfile() = default;
    outfile(const outfile &) = delete; // the stream writes through this record
    outfile &operator=(const outfile &) = delete;
    ~outfile();
};

// Creates the temporary and opens out.file on it. The name is followed as
// the kernel follows it (files/samefile.h): a link, dangling or not, stays,
// and the temporary is made beside the file it leads to, then renamed over
// that file. A name that leads to something other than a regular file (a
// terminal, a pipe, /dev/null, or through /dev/stdout the descriptor the
// shell opened) is written directly, in place, never cut short (appended
// to, when it is a regular file) and never waited on: a FIFO no process
// reads is refused with ENXIO. An existing file that the user could not
// open for writing is refused (EACCES), and the new file gets the old one's
// permissions. A directory where the temporary cannot be made fails with
// out.indirectory set. With
// placing::keep nothing at all is replaced: a name that holds anything is
// refused with EEXIST, here or when placeout finds it taken meanwhile. The
// temporaries that dead runs left beside the name are removed first.
bool openout(outfile &out, const std::string &name, placing how, int &error);

// An output written at its own name from the start and kept whatever ends
// the run, never replacing a file (a recording): created new where the
// name leads (EEXIST where a file is there already; a device or a pipe is
// written in place, as by openout), its directory synced so that the name
// survives a crash, and the file synced about once a second as it grows.
bool opengrowing(outfile &out, const std::string &name, int &error);

// Flushes, syncs and closes out.file; error is the first failure met. On
// failure the temporary is removed and the name keeps its file.
bool finishout(outfile &out, int &error);

// Puts the finished temporary in place of the name and syncs the directory.
// A failed rename removes the temporary and the name keeps its file; a
// failed directory sync leaves the new file in place.
bool placeout(outfile &out, int &error);

// Abandons the output: closes out.file and removes the temporary, or the
// growing file while nothing has been written to it.
void dropout(outfile &out);
