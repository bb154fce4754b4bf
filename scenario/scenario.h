// The key commands that save and load scenarios, with the names saves use,
// and the scenario files on disk that they read and write.
#pragma once

#include "scenario/scenariofile.h"
#include "sim/state.h"

#include <cstddef>

// "S": writes the planet table and the launch point to "orbisav" followed by
// savetemp, in the current directory, and advances savetemp. A save never
// replaces anything: a name already held (by a file, a link, a directory or
// anything else) is skipped, without a message, for the next name. The
// status line says which name was written. Any other failure says why on
// stderr and keeps the suffix, so the next save tries the same name: a full
// disk may have changed by then. The flight goes on either way.
void savescenario(simstate &s);

// "L": clears the screen, asks for a file name and flies the scenario in it
// from its launch point, at rest. The name is typed in code page 437, as the
// console shows it, and opened in UTF-8. A name longer than fname holds, or
// a file that cannot be read or is not a regular file, is reported on stderr
// and changes nothing.
void loadscenario(simstate &s);

// Makes S and L of the key table (sim/keytable.h) these two.
void installscenariokeys();

// The suffix after this one: "A" to "Z", then "AA", "AB", ... "AZ", "BA", ...
// "ZZ", "AAA": capital letters only, never one used before. It becomes
// empty when the suffix has no room left to grow.
void advancesuffix(char (&suffix)[savetempsize]);

// The files themselves. Each returns true when done, else false with the
// errno of the failure in error, or with notregular or nameheld.

// The failure of a load whose name holds something other than a regular
// file: a FIFO, a device or a socket (a directory gives EISDIR). Never an
// errno.
constexpr int notregular = -1;

// The failure of a save whose name is already held, by anything: the same
// value, which replay files record.
constexpr int nameheld = -1;

// Reads the first bytes of the open file fd, up to scenariomaxbytes, into
// bytes; size is how many it held. A directory fails here, with EISDIR.
bool readscenario(int fd, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size, int &error);

// Opens the regular file called name and reads it as readscenario does.
// Nothing else is opened for reading, and nothing is waited for: a FIFO or a
// terminal is refused at once.
bool readscenariofile(const char *name, unsigned char (&bytes)[scenariomaxbytes], std::size_t &size,
                      int &error);

// Puts size bytes in a new file called name, in the current directory, so
// that the name only ever holds a whole file: a temporary file beside it is
// written, synced and put in place. Nothing is replaced: a name that holds
// anything, even something made there while the temporary was written,
// fails with nameheld and is left as it was. On failure no temporary file
// remains. Before it writes, it removes what removestaletemps removes.
bool writescenario(const char *name, const unsigned char *bytes, std::size_t size, int &error);

// Removes the temporary files that saves of processes no longer running left
// in the current directory (killed mid-save): only names of the exact form
// ".orbisavX.PID.N.tmp", with X capital letters, and only regular files.
void removestaletemps();
