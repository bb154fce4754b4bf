#include "sim/keytable.h"

#include "scenario/scenario.h"
#include "sim/steering.h"

#include <array>

namespace {

struct entry {
    int code;
    keycommand command;
};

constexpr entry entries[] = {
    {' ', {nullptr, outcome::relaunch}},     {'4', {kickleft, outcome::resume}},
    {'6', {kickright, outcome::resume}},     {'8', {kickup, outcome::resume}},
    {'2', {kickdown, outcome::resume}},      {'7', {kickupleft, outcome::resume}},
    {'9', {kickupright, outcome::resume}},   {'1', {kickdownleft, outcome::resume}},
    {'3', {kickdownright, outcome::resume}}, {'5', {stopprobe, outcome::resume}},
    {'\r', {nullptr, outcome::resume}},      {'S', {savescenario, outcome::resume}},
    {'s', {savescenario, outcome::resume}},  {'L', {loadscenario, outcome::resume}},
    {'l', {loadscenario, outcome::resume}},
};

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
