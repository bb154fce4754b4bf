// The help card's text.
#include "window/helpcard.h"

#include "screen/overlay.h"

std::vector<std::string> helpcard(const helpfacts &f) {
    std::vector<std::string> card = {
        "flyby: keys and controls                         (right click: away)",
        "",
    };
    const std::vector<std::string> keys =
        helpcardkeys("Every other key ends the run (Escape quietly).", f.pace);
    card.insert(card.end(), keys.begin(), keys.end());
    card.insert(card.end(),
                {
                    " Pause key, middle click   pause; the next key only goes on",
                    " Scroll Lock     the probe marker on or off",
                    " Alt+Enter       full screen, filling it (--whole-scale: whole factors)",
                    " Pointer         moved: a strip of buttons for the same, and Save PNG",
                    " Gamepad         d-pad, stick kick; A 5, B space, X Enter; Start pause;",
                    "                 the shoulders the pace",
                    " Print Screen    the picture to flyby-YYYYMMDD-HHMMSS.png",
                    "",
                    " Planets         " + std::to_string(f.planets),
                });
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
