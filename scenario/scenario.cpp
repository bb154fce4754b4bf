// The save and load keys: a scenario file from the run's state, and a run's
// state from a scenario file.
#include "scenario/scenario.h"

#include "scenario/scenariofile.h"
#include "screen/screen.h"
#include "sim/keytable.h"
#include "sim/runloop.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A name in use goes on being used: saves go on to the next one. EISDIR is
// how recordings of earlier versions tell of a directory at the name.
bool skipsname(int error) {
    return error == nameheld || error == EISDIR;
}

// The one-line message of a failed save or load, on stderr and beside the
// picture, for instance
// flyby: cannot load "orbisavQ": No such file or directory
// The name is given in UTF-8.
void scenariomessage(const char *verb, const char *name, int error) {
    if (error == runstopped) {
        return; // the replay that ended the run has said why
    }
    const char *reason = error == notregular ? "not a regular file" : std::strerror(error);
    char line[1024]; // a name of up to 159 characters, each up to 3 bytes in UTF-8
    if (name[0] == '\0') {
        // Enter alone: the load is tried as it always was, and fails, but
        // 'cannot load ""' would read as a name that went missing.
        std::snprintf(line, sizeof line, "cannot %s: no name was typed", verb);
    } else {
        std::snprintf(line, sizeof line, "cannot %s \"%s\": %s", verb, name, reason);
    }
    std::fprintf(stderr, "flyby: %s\n", line);
    showstatus(line);
}

// A load's disk read, in the shape the screen layer's file hook calls.
bool loadfromdisk(const char *name, unsigned char *bytes, std::size_t capacity, std::size_t &size,
                  int &error) {
    unsigned char whole[scenariomaxbytes];
    const bool read = readscenariofile(name, whole, size, error);
    size = std::min(size, capacity);
    std::memcpy(bytes, whole, size);
    return read;
}

// A save's disk write, likewise. A replay, which writes nothing, leaves the
// temporary files of dead runs alone too.
bool savetodisk(const char *name, const unsigned char *bytes, std::size_t size, int &error) {
    return writescenario(name, bytes, size, error);
}

} // namespace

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
    const scenariorecord record = {s.startx, s.starty, s.planets};
    unsigned char bytes[scenariomaxbytes];
    const std::size_t size = encodescenario(record, bytes);
    for (;;) {
        if (s.savetemp[0] == '\0') {
            std::fprintf(stderr, "flyby: cannot save: every scenario name of this run is used\n");
            showstatus("cannot save: every scenario name of this run is used");
            return;
        }
        std::snprintf(s.fname, sizeof s.fname, "orbisav%s", s.savetemp);
        int error = 0;
        if (savefile(s.fname, bytes, size, savetodisk, error)) {
            char saved[sizeof s.fname + 8];
            std::snprintf(saved, sizeof saved, "saved %s", s.fname);
            showstatus(saved);
            advancesuffix(s.savetemp);
            return;
        }
        if (!skipsname(error)) {
            scenariomessage("save", s.fname, error);
            return;
        }
        advancesuffix(s.savetemp);
    }
}

void loadscenario(simstate &s) {
    cleardevice();
    writetext("Load what file?");
    const lineend end = readline(s.fname, fnamesize);
    if (end == lineend::closed) {
        return; // the window was closed mid-name: the run ends, open nothing
    }
    if (end == lineend::toolong) {
        // Its first characters would name another file.
        char line[64];
        std::snprintf(line, sizeof line, "cannot load: name longer than %d characters",
                      fnamesize - 1);
        std::fprintf(stderr, "flyby: %s\n", line);
        showstatus(line);
        return;
    }

    // The file system's names are UTF-8; the typed ones are what the
    // console font shows.
    char name[3 * fnamesize];
    cp437toutf8(s.fname, name, sizeof name);
    unsigned char bytes[scenariomaxbytes];
    std::size_t size = 0;
    int error = 0;
    if (!loadfile(name, bytes, sizeof bytes, size, loadfromdisk, error)) {
        scenariomessage("load", name, error);
        return;
    }
    scenariorecord record;
    decodescenario(bytes, size, record);

    s.planets = record.planets;
    s.startx = record.startx;
    s.starty = record.starty;
    restatlaunch(s);
}

void installscenariokeys() {
    setfilekeys({savescenario, loadscenario});
}
