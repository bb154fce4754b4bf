// The key commands that save and load scenarios, with the names saves use,
// and the scenario files on disk that they read and write.
#pragma once

#include "scenario/scenariofile.h"
#include "sim/state.h"

#include <cstddef>

// "S": writes the planet table and the launch point to "orbisav" followed by
// savetemp, in the current directory, and advances savetemp. A name held by
// something other than a file or a symbolic link (a directory, say) is
// skipped, with a message, for the next name. Any other failure says why on
// stderr and keeps the suffix, so the next save tries the same name: a full
// disk or a read-only file may have changed by then. The flight goes on
// either way.
void savescenario(simstate &s);

// "L": clears the screen, asks for a file name and flies the scenario in it
// from its launch point, at rest. The name is typed in code page 437, as the
// console shows it, and opened in UTF-8. A name longer than fname holds, or
// a file that cannot be read or is not a regular file, is reported on stderr
// and changes nothing.
void loadscenario(simstate &s);

// The suffix after this one: "A" to "Z", then "AA", "AB", ... "AZ", "BA", ...
// "ZZ", "AAA": capital letters only, never one used before. It becomes
// empty when the suffix has no room left to grow.
void advancesuffix(char (&suffix)[savetempsize]);

// The files themselves, with plain POSIX calls: they allocate nothing, and a
// save needs fsync and rename, which stdio does not offer. Each returns true
// when done, else false with the errno of the failure in error, or with
// notregular.

// The failure of a name that holds something other than a regular file: a
// FIFO, a device or a socket (a directory gives EISDIR). Never an errno.
constexpr int notregular = -1;

// Reads the first bytes of the open file fd, up to scenariomaxbytes, into
// bytes; size is how many it held. A directory fails here, with EISDIR.
bool readscenario(int fd, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size, int &error);

// Opens the regular file called name and reads it as readscenario does.
// Nothing else is opened for reading, and nothing is waited for: a FIFO or a
// terminal is refused at once.
bool readscenariofile(const char *name, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size,
                      int &error);

// Puts size bytes in the file called name, in the current directory, so that
// the name only ever holds a whole file: a temporary file beside it is
// written, synced and renamed over the name. A symbolic link at the name is
// replaced, not followed. A regular file at the name is replaced only when
// it could be opened for writing, and the new file takes its permission
// bits; anything else at the name fails with EISDIR or notregular. On
// failure the name is untouched and no temporary file remains.
bool writescenario(const char *name, const unsigned char *bytes, std::size_t size, int &error);

// Removes the temporary files that saves of processes no longer running left
// in the current directory (killed mid-save): only names of the exact form
// ".orbisavX.PID.N.tmp", with X capital letters, and only regular files.
void removestaletemps();
