// What a command line asks of a run's files: the replay it plays and the
// outputs it writes, with the GIF's framing. flyby-headless's options and
// the page's hold it as parsed; the run module opens what it names
// (run/runfiles.h), whose record holds it too.
#pragma once

#include <optional>
#include <string>

struct runrequest {
    std::optional<std::string> replay; // a recorded run, played before the key script
    std::optional<std::string> record, trace, png, gif;
    long long framesteps = 20000; // flight steps between two frames of the GIF
    long long framems = 40;       // how long each frame shows
    bool bytime = false;          // frames by the replay's clock, not by steps
};
