// flyby's screensaver: gallery flights and fresh random fields in turn, in
// an X window of its own, on the root window or in one another program made.
#include "files/finishstdout.h"
#include "replay/player.h"
#include "run/endsignal.h"
#include "run/runfiles.h"
#include "saver/optiontable.h"
#include "saver/saver.h"
#include "saver/settings.h"
#include "saver/shows.h"
#include "saver/xtarget.h"
#include "sim/state.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The gallery's replay files in showing order; an entry that cannot be
// played is left out of later turns.
struct showlist {
    std::vector<std::string> files;
    std::vector<bool> broken;
    std::size_t next = 0;
};

// The next entry that can be played, or null when none can.
const std::string *nextentry(showlist &l) {
    for (std::size_t tried = 0; tried < l.files.size(); ++tried) {
        const std::size_t at = l.next;
        l.next = (l.next + 1) % l.files.size();
        if (!l.broken[at]) {
            return &l.files[at];
        }
    }
    return nullptr;
}

// One field shown; false when it could not be (a broken gallery entry).
bool show(simstate &state, runfiles &files, const saversettings &s) {
    if (openrunfiles(files) != 0) {
        return false; // openrunfiles said why
    }
    runwithfiles(state, files, saverdriver(s), replaypace::live);
    return !(files.replay && replaydiverged());
}

} // namespace

int main(int argc, char **argv) {
    saversettings s;
    std::string error;
    if (!readsettings(argc, argv, s, error)) {
        std::fprintf(stderr, "flyby: %s (see flyby --screensaver --help)\n", error.c_str());
        return 2;
    }
    if (s.help) {
        std::fputs(saverhelp.data(), stdout);
        return finishstdout("flyby");
    }
    if (s.version) {
        std::printf("flyby %s\n", FLYBY_VERSION);
        return finishstdout("flyby");
    }
    showlist gallery;
    gallery.broken.assign(gallery.files.size(), false);
    // Before the display opens: a signal during the connect ends it too.
    catchendsignals();
    if (!openxtarget(s, error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    std::uint64_t seed = static_cast<std::uint64_t>(s.clock ? *s.clock : std::time(nullptr)) ^
                         (s.clock ? 0 : static_cast<std::uint64_t>(getpid()) << 32);
    showturns turns = startturns(gallery.files.empty() ? 0 : s.galleryshare);
    static simstate state; // the one run state, for every field in turn
    while (!endsignalled() && !xtargetgone() && !xtargetclosed()) {
        runfiles files;
        files.args = {"flyby"};
        const std::string *entry = galleryturn(turns) ? nextentry(gallery) : nullptr;
        if (entry) {
            files.replay = *entry;
        } else {
            const freshfield f = nextfresh(seed, s.minplanets, s.maxplanets);
            files.args.push_back(std::to_string(f.planets));
            files.clock = static_cast<std::time_t>(f.clock);
        }
        if (!show(state, files, s) && entry) {
            gallery.broken[gallery.next == 0 ? gallery.files.size() - 1 : gallery.next - 1] = true;
        }
    }
    const char *gone = xtargetgone();
    closextarget();
    if (gone) {
        std::fprintf(stderr, "flyby: %s\n", gone);
    }
    return 0;
}
