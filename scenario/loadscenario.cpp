#include "scenario/scenario.h"

#include "scenario/scenariofile.h"
#include "scenario/scenarioio.h"
#include "screen/screen.h"
#include "sim/random.h"

void loadscenario(simstate &s) {
    cleardevice();
    writetext("Load what file?");
    readline(s.fname, fnamesize);
    if (display.quitting) {
        return; // the window was closed mid-name: the run ends, open nothing
    }

    unsigned char bytes[scenariomaxbytes];
    std::size_t size = 0;
    if (const int error = readscenariofile(s.fname, bytes, size)) {
        scenariomessage("load", s.fname, error);
        return;
    }
    scenariorecord record;
    decodescenario(bytes, size, record);

    s.planets = record.planets;
    s.startx = record.startx;
    s.starty = record.starty;
    s.x = s.startx;
    s.y = s.starty;
    s.vx = s.vy = s.ax = s.ay = 0;
    // As at a launch: the colour never shows, but it takes its random value.
    setcolor(randbelow(s, 15) + 1);
}
