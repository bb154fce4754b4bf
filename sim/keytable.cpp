// The key command table: one row for each key code that has a command.
#include "sim/keytable.h"

#include <array>

namespace {

filekeys installed = {nullptr, nullptr};

void savekey(simstate &s) {
    if (installed.save) {
        installed.save(s);
    }
}

void loadkey(simstate &s) {
    if (installed.load) {
        installed.load(s);
    }
}

void stopprobe(simstate &s) {
    s.vx = 0;
    s.vy = 0;
}

struct entry {
    int code;
    keycommand command;
};

// The kicks lie like a compass on the numeric keypad, 5 in the middle stops
// the probe. Screen y grows downward, so a kick upward lowers vy.
// clang-format off
constexpr entry entries[] = {
    // code   dvx dvy  action        then
    {'4',  {-1,  0, nullptr,      outcome::resume}},
    {'6',  { 1,  0, nullptr,      outcome::resume}},
    {'8',  { 0, -1, nullptr,      outcome::resume}},
    {'2',  { 0,  1, nullptr,      outcome::resume}},
    {'7',  {-1, -1, nullptr,      outcome::resume}},
    {'9',  { 1, -1, nullptr,      outcome::resume}},
    {'1',  {-1,  1, nullptr,      outcome::resume}},
    {'3',  { 1,  1, nullptr,      outcome::resume}},
    {'5',  { 0,  0, stopprobe,    outcome::resume}},
    {' ',  { 0,  0, nullptr,      outcome::relaunch}},
    {'\r', { 0,  0, nullptr,      outcome::resume}},
    {'S',  { 0,  0, savekey,      outcome::resume}},
    {'s',  { 0,  0, savekey,      outcome::resume}},
    {'L',  { 0,  0, loadkey,      outcome::resume}},
    {'l',  { 0,  0, loadkey,      outcome::resume}},
};
// clang-format on

struct slot {
    bool used;
    keycommand command;
};

constexpr std::array<slot, 256> buildtable() {
    std::array<slot, 256> table{};
    for (const entry &e : entries) {
        table[e.code] = {true, e.command};
    }
    return table;
}

constexpr std::array<slot, 256> table = buildtable();

} // namespace

const keycommand *lookupkey(int code) {
    if (code < 0 || code >= 256 || !table[code].used) {
        return nullptr;
    }
    return &table[code].command;
}

void obeykey(const keycommand &command, simstate &s) {
    // Only the kick's own axes are touched: a velocity no key steers keeps
    // its bits.
    if (command.dvx != 0) {
        s.vx += command.dvx;
    }
    if (command.dvy != 0) {
        s.vy += command.dvy;
    }
    if (command.action) {
        command.action(s);
    }
}

void setfilekeys(const filekeys &keys) {
    installed = keys;
}
