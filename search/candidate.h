// One run of the search, flown as flyby-headless --clock CLOCK --keys SCRIPT
// -- PLANETS flies it, on a raster of its own, and what it scores.
#pragma once

#include "screen/driver.h"
#include "script/keyscript.h"

#include <atomic>
#include <cstdint>
#include <string>

// What a run is scored by. The score favours pictures that fill the screen
// and flights that last: the lit pixels weighted by the share of the run
// the longest flight took, lit x longest / steps, in whole numbers.
struct candidatescore {
    long long score;
    long long longest; // steps of the longest flight, from its launch to its escape
                       // or relaunch (the escaping step counted) or the run's end
    long long lit;     // pixels not black in the picture at the end
    long long flights; // launches
    long long steps;   // steps flown
};

// The picture of a run under way, kept apart from the screen's so that
// runs fly side by side.
struct candidateraster {
    std::uint8_t pixel[screenheight][screenwidth];
    long long lit;
};

// The key scripts a search can fly: steps and key codes, a key without a
// command ending the run as it does there. Typed text, and the save and
// load keys (which would touch the disk), are refused with a message.
bool searchablescript(const keyscript &script, std::string &error);

// Flies the run of clock with planets planets (1 to 20) under script and
// scores it, in raster. False, with no score, once stop is set: it is
// looked at every few thousand steps.
bool flycandidate(long long clock, int planets, const keyscript &script,
                  const std::atomic<bool> &stop, candidateraster &raster, candidatescore &score);
