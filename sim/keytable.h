// The key command table: what each key code does to the simulation state and
// how the run goes on afterwards. A code without an entry ends the run.
#pragma once

#include "sim/state.h"

enum class outcome {
    relaunch, // a new flight from a new random launch point
    resume,   // redraw the planets and fly on from the present state
};

struct keycommand {
    double dvx, dvy;             // a steering key's kick, added to the velocity
    void (*action)(simstate &s); // may be null: nothing more to do
    outcome then;
};

// The entry for a key code, or null when the code has none.
const keycommand *lookupkey(int code);

// Does to the state what the command says: its kick, then its action.
void obeykey(const keycommand &command, simstate &s);

// What S and L do. Scenario files lie above the simulation, so the run
// installs their keys (installscenariokeys, scenario/scenario.h) before it
// starts; until then both redraw and fly on, saving and loading nothing.
struct filekeys {
    void (*save)(simstate &s);
    void (*load)(simstate &s);
};
void setfilekeys(const filekeys &keys);
