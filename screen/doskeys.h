// What a DOS keyboard read gives for the keys that have no character, and
// its typematic's timing: pure tables that every driver maps its platform's
// key events onto (the character set is code page 437, in driver.h).
#pragma once

#include <cstdint>

// The keys that give 0 and then a scan code.
enum class scankeyname : std::uint8_t {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    pageup,
    left,
    right,
    end,
    down,
    pagedown,
    insert,
    del,
    // The keypad's cursor keys, which it gives when Num Lock is off.
    kp7,
    kp8,
    kp9,
    kp4,
    kp5,
    kp6,
    kp1,
    kp2,
    kp3,
    kp0,
    kpperiod,
};

// A key's scan code alone and with Shift, Ctrl or Alt held, as the BIOS
// gives them; 0 where the BIOS gives none.
struct scancoderow {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr scancoderow scancoderows[] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},   {75, 75, 115, 155},
    {77, 77, 116, 157}, {79, 79, 117, 159}, {80, 80, 145, 154},   {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163}, {71, 71, 119, 0},     {72, 72, 141, 0},
    {73, 73, 132, 0},   {75, 75, 115, 0},   {76, 76, 143, 0},     {77, 77, 116, 0},
    {79, 79, 117, 0},   {80, 80, 145, 0},   {81, 81, 118, 0},     {82, 82, 146, 0},
    {83, 83, 147, 0},
};

constexpr const scancoderow &scancodes(scankeyname key) {
    return scancoderows[static_cast<int>(key)];
}

// The typematic's timing, as the DOS keyboard starts: half a second to the
// first repeat, then 10.9 repeats a second.
constexpr double typematicdelay = 0.5;
constexpr double typematicrate = 10.9;
