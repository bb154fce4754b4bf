// Scenario files on disk. Plain POSIX calls: they allocate nothing, and a
// save needs fsync and rename, which stdio does not offer.
#pragma once

#include "scenario/scenariofile.h"

#include <cstddef>

// Reads the first bytes of the open file fd, up to scenariomaxbytes, into
// bytes; size is how many it held. Returns 0, or the errno of a failed read
// (a directory fails here, with EISDIR).
int readscenario(int fd, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size);

// Opens the file called name and reads it as readscenario does. Returns 0 or
// the errno of the failure.
int readscenariofile(const char *name, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size);

// Puts size bytes in the file called name, in the current directory, so that
// the name only ever holds a whole file: a temporary file beside it is
// written, synced and renamed over the name. A symbolic link at the name is
// replaced, not followed. Returns 0, or the errno of the failure, in which
// case the name is untouched and no temporary file remains.
int writescenario(const char *name, const unsigned char *bytes, std::size_t size);

// The one-line message of a failed save or load on stderr, for instance
// flyby: cannot load "orbisavQ": No such file or directory
void scenariomessage(const char *verb, const char *name, int error);
