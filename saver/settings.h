// What the screensaver is asked to do: where it draws and how it shows
// fields, read from its command line.
#pragma once

#include "run/pace.h"

#include <optional>
#include <string>

// Where the pictures go.
enum class savertarget {
    own,      // a window of its own, which the window manager can close
    root,     // the root window, or the one XSCREENSAVER_WINDOW names
    windowid, // a window another program made
};

struct saversettings {
    savertarget target = savertarget::own;
    unsigned long windowid = 0;         // with savertarget::windowid
    std::optional<std::string> display; // unset: $DISPLAY
    long long pace = defaultpace;
    int minplanets = 3, maxplanets = 8;
    int galleryshare = 50; // in a hundred
    int fieldtime = 60;    // seconds
    bool marker = true;
    std::optional<std::string> gallery; // the directory; unset: the installed one
    std::optional<long long> clock;
    bool help = false, version = false;
};

// A window id as X programs take it: decimal, or hexadecimal after 0x,
// all of text, not 0.
bool readwindowid(const char *text, unsigned long &id);

// The command line (argv[0] first) into s. False with a one-line message
// for a usage error. Every option may be spelt with one dash too.
bool readsettings(int argc, const char *const *argv, saversettings &s, std::string &error);
