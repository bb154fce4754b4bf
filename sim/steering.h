// Velocity kicks laid out like a compass on the numeric keypad, the stop key,
// relaunch and Enter. Screen y grows downward, so a kick upward lowers vy.
#pragma once

#include "sim/keytable.h"

void kickleft(simstate &s);
void kickright(simstate &s);
void kickup(simstate &s);
void kickdown(simstate &s);
void kickupleft(simstate &s);
void kickupright(simstate &s);
void kickdownleft(simstate &s);
void kickdownright(simstate &s);
void stopprobe(simstate &s);
