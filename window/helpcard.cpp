// The help card's text.
#include "window/helpcard.h"

std::vector<std::string> helpcard(const helpfacts &f) {
    const std::string pace =
        f.pace > 0 ? std::to_string(f.pace) + " steps a second" : std::string("unpaced");
    std::vector<std::string> card = {
        "flyby: keys and controls                         (right click: away)",
        "",
        " 7 8 9   Keypad, with Num Lock on or off, or the top-row digits:",
        "  \\|/    kick the probe the way the digit lies from 5; 5 stops it.",
        " 4-5-6   Space  relaunch from a new point       Enter  go on",
        "  /|\\    S s    save the field                  L l    load a file",
        " 1 2 3   Every other key ends the run (Escape quietly).",
        "",
        " Wheel           the pace, now " + pace + ";",
        "                 slow it down (3000, 1000, 300, 100) to steer",
        " Pause key, middle click   pause; the next key only goes on",
        " Scroll Lock     the probe marker on or off",
        " Alt+Enter       full screen, filling it (--whole-scale: whole factors)",
        " Pointer         moved: a strip of buttons for the same, and Save PNG",
        " Gamepad         d-pad, stick kick; A 5, B space, X Enter; Start pause;",
        "                 the shoulders the pace",
        " Print Screen    the picture to flyby-YYYYMMDD-HHMMSS.png",
        "",
        " Planets         " + std::to_string(f.planets),
    };
    if (f.seed) {
        card.push_back(" Seed            " + std::to_string(*f.seed) + ": this field again with");
        card.push_back("                 " + f.again);
    }
    std::string dir = f.savedir;
    constexpr std::size_t room = 76 - 17;
    if (dir.size() > room) {
        dir = "..." + dir.substr(dir.size() - (room - 3));
    }
    card.push_back(" Saves           orbisavA, orbisavB, ... in");
    card.push_back("                 " + dir);
    return card;
}
