/*
 * Changes the probe's velocity in place, one unit per axis; a diagonal is its two straight kicks
 * applied in turn, and stopping leaves the position alone.
 */
#include "sim/steering.h"

void kickleft(simstate &s) {
    s.vx -= 1;
}
void kickright(simstate &s) {
    s.vx += 1;
}
void kickup(simstate &s) {
    s.vy -= 1;
}
void kickdown(simstate &s) {
    s.vy += 1;
}

void kickupleft(simstate &s) {
    kickleft(s);
    kickup(s);
}

void kickupright(simstate &s) {
    kickright(s);
    kickup(s);
}

void kickdownleft(simstate &s) {
    kickleft(s);
    kickdown(s);
}

void kickdownright(simstate &s) {
    kickright(s);
    kickdown(s);
}

void stopprobe(simstate &s) {
    s.vx = 0;
    s.vy = 0;
}
