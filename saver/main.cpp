// flyby's screensaver: gallery flights and fresh random fields in turn, in
// an X window of its own, on the root window or in one another program made.
#include "files/finishstdout.h"
#include "replay/player.h"
#include "run/endsignal.h"
#include "run/gallery.h"
#include "run/runfiles.h"
#include "saver/optiontable.h"
#include "saver/saver.h"
#include "saver/settings.h"
#include "saver/shows.h"
#include "saver/xtarget.h"
#include "sim/state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The folder above this program's: where the other programs lie in the
// build tree (saver/flyby beside flyby), and the prefix's libexec folder
// when installed, so that the gallery is found beside them, or under the
// same prefix's share.
std::string programsdir() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    for (int up = 0; up < 2 && !dir.empty(); ++up) {
        dir.erase(dir.rfind('/'));
    }
    return dir;
}

// The gallery settings name, or the one found as the other programs find
// theirs. Without one, fresh fields only, after a line saying why when
// entries were asked for.
showlist readshows(const saversettings &s) {
    showlist l;
    gallery g;
    std::string error;
    const bool found =
        s.gallery ? readgallery({*s.gallery}, g, error)
                  : readgallery(gallerydirs(std::getenv(galleryenv), programsdir()), g, error);
    if (!found && s.galleryshare > 0) {
        std::fprintf(stderr, "flyby: %s: fresh fields only\n", error.c_str());
    }
    for (const galleryentry &e : g.entries) {
        l.files.push_back(galleryfile(g, e));
    }
    l.broken.assign(l.files.size(), false);
    return l;
}

// The place of the next entry that can be played, or the list's size when
// none can.
std::size_t nextentry(showlist &l) {
    for (std::size_t tried = 0; tried < l.files.size(); ++tried) {
        const std::size_t at = l.next;
        l.next = (l.next + 1) % l.files.size();
        if (!l.broken[at]) {
            return at;
        }
    }
    return l.files.size();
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
    // Before the display opens: a signal during the connect ends it too.
    catchendsignals();
    if (!openxtarget(s, error)) {
        std::fprintf(stderr, "flyby: %s\n", error.c_str());
        return 1;
    }
    showlist gallery = readshows(s);
    std::uint64_t seed = static_cast<std::uint64_t>(s.clock ? *s.clock : std::time(nullptr)) ^
                         (s.clock ? 0 : static_cast<std::uint64_t>(getpid()) << 32);
    showturns turns = startturns(gallery.files.empty() ? 0 : s.galleryshare);
    static simstate state; // the one run state, for every field in turn
    std::string gone;
    while (!endsignalled() && xtargetthere(gone) && !xtargetclosed()) {
        runfiles files;
        files.args = {"flyby"};
        const std::size_t entry = galleryturn(turns) ? nextentry(gallery) : gallery.files.size();
        if (entry < gallery.files.size()) {
            files.replay = gallery.files[entry];
        } else {
            const freshfield f = nextfresh(seed, s.minplanets, s.maxplanets);
            files.args.push_back(std::to_string(f.planets));
            files.clock = static_cast<std::time_t>(f.clock);
        }
        if (!show(state, files, s) && files.replay) {
            gallery.broken[entry] = true; // it said why once, and is not tried again
        }
    }
    const bool there = xtargetthere(gone);
    closextarget();
    if (!there) {
        std::fprintf(stderr, "flyby: %s\n", gone.c_str());
    }
    return 0;
}
