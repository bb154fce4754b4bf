// The save and load keys: a scenario file from the run's state, and a run's
// state from a scenario file.
#include "scenario/scenario.h"

#include "scenario/scenariofile.h"
#include "screen/screen.h"
#include "sim/runloop.h"

#include <cstdio>
#include <cstring>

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
    if (s.savetemp[0] == '\0') {
        std::fprintf(stderr, "flyby: cannot save: every scenario name of this run is used\n");
        showstatus("cannot save: every scenario name of this run is used");
        return;
    }
    std::snprintf(s.fname, sizeof s.fname, "orbisav%s", s.savetemp);
    const scenariorecord record = {s.startx, s.starty, s.planets};
    unsigned char bytes[scenariomaxbytes];
    const std::size_t size = encodescenario(record, bytes);
    int error = 0;
    if (!writescenario(s.fname, bytes, size, error)) {
        scenariomessage("save", s.fname, error);
        return;
    }
    char saved[sizeof s.fname + 8];
    std::snprintf(saved, sizeof saved, "saved %s", s.fname);
    showstatus(saved);
    advancesuffix(s.savetemp);
}

void loadscenario(simstate &s) {
    cleardevice();
    writetext("Load what file?");
    if (!readline(s.fname, fnamesize)) {
        return; // the window was closed mid-name: the run ends, open nothing
    }

    unsigned char bytes[scenariomaxbytes];
    std::size_t size = 0;
    int error = 0;
    if (!readscenariofile(s.fname, bytes, size, error)) {
        scenariomessage("load", s.fname, error);
        return;
    }
    scenariorecord record;
    decodescenario(bytes, size, record);

    s.planets = record.planets;
    s.startx = record.startx;
    s.starty = record.starty;
    restatlaunch(s);
}
