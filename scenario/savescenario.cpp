/*
 * Saves the run's launch point and planets under the next free suffix and reports the outcome on
 * the status line. The suffix in the state moves on only after a successful write, so a failed
 * save tries the same name again next time.
 */
#include "scenario/scenario.h"

#include "scenario/scenariofile.h"
#include "scenario/scenarioio.h"
#include "screen/screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Counts from the last letter with a carry: "AZ" turns its Z into A, then raises the first letter,
// giving "BA".
void advancesuffix(char (&suffix)[savetempsize]) {
    const std::size_t length = std::strlen(suffix);
    for (std::size_t i = length; i-- > 0;) {
        if (suffix[i] != 'Z') {
            ++suffix[i];
            return;
        }
        suffix[i] = 'A';
    }
    // All letters were Z and are A now: one letter more ("ZZ" to "AAA").
    if (length + 1 < savetempsize) {
        suffix[length] = 'A';
        suffix[length + 1] = '\0';
    } else {
        suffix[0] = '\0';
    }
}

void savescenario(simstate &s) {
    // Checked before any name is built, since advancesuffix would turn an empty suffix into "A".
    if (s.savetemp[0] == '\0') {
        std::fprintf(stderr, "flyby: cannot save: every scenario name of this run is used\n");
        showstatus("cannot save: every scenario name of this run is used");
        return;
    }
    std::snprintf(s.fname, sizeof s.fname, "orbisav%s", s.savetemp);
    const scenariorecord record = {s.startx, s.starty, s.planets};
    unsigned char bytes[scenariomaxbytes];
    const std::size_t size = encodescenario(record, bytes);
    if (const int error = writescenario(s.fname, bytes, size)) {
        scenariomessage("save", s.fname, error);
        return;
    }
    char saved[sizeof s.fname + 8];
    std::snprintf(saved, sizeof saved, "saved %s", s.fname);
    showstatus(saved);
    advancesuffix(s.savetemp);
}
