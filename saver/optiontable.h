// The screensaver's options, once: its parser walks this table, --help is
// made from it and tools/manoptions writes it into flyby(6)'s SCREENSAVER
// section.
#pragma once

#include "script/option.h"

enum class saveropt {
    screensaver,
    root,
    windowid,
    display,
    pace,
    minplanets,
    maxplanets,
    galleryshare,
    fieldtime,
    marker,
    nomarker,
    gallery,
    clock,
    help,
    version
};

inline constexpr option<saveropt> savertable[] = {
    {saveropt::screensaver, "--screensaver", "", "",
     "run as the screensaver (flyby's own word for it: changes\n"
     "nothing here)",
     R"(runs the screensaver instead of the window:
.B flyby
hands the rest of its command line over to the screensaver's own program,
which XScreenSaver runs by itself.)"},
    {saveropt::root, "--root", "", "",
     "draw on the root window, or in the window XSCREENSAVER_WINDOW\n"
     "names (as the XScreenSaver daemon sets it)",
     R"(draws on the root window or, when
.B XSCREENSAVER_WINDOW
names a window (as the XScreenSaver daemon sets it), in that window.)"},
    {saveropt::windowid, "--window-id", "", "ID",
     "draw in the window ID (decimal or 0x hex) that another program\n"
     "made, such as a settings program's preview",
     R"(draws in the window
.IR ID ,
decimal or hexadecimal after
.BR 0x ,
that another program made, such as a settings program's preview.)"},
    {saveropt::display, "--display", "", "NAME", "the X display to draw on (default: $DISPLAY)",
     R"(draws on the X display
.I NAME
instead of the one
.B DISPLAY
names.)"},
    {saveropt::pace, "--pace", "", "N", "N flight steps a second, 1 to 1000000 (default 10000)",
     R"(flies
.I N
steps a second, 1 to 1000000 (default 10000, the window's pace).)"},
    {saveropt::minplanets, "--min-planets", "", "N",
     "the fewest planets of a fresh field, 1 to 20 (default 3)",
     R"(the fewest planets of a fresh field, 1 to 20 (default 3).)"},
    {saveropt::maxplanets, "--max-planets", "", "N",
     "the most planets of a fresh field, 1 to 20 (default 8)",
     R"(the most planets of a fresh field, 1 to 20 (default 8); each fresh field takes
a count between the two at random.)"},
    {saveropt::galleryshare, "--gallery-share", "", "PERCENT",
     "how many of the fields shown are gallery entries, 0 to 100\n"
     "(default 50: one, then a fresh field, in turn)",
     R"(how many in a hundred of the fields shown are gallery entries, 0 to 100
(default 50: an entry, then a fresh field, in turn); the rest are fresh
random fields.)"},
    {saveropt::fieldtime, "--field-time", "", "SECONDS",
     "the longest a field shows, 1 to 3600 (default 60); one\n"
     "whose picture has filled goes sooner",
     R"(the longest a field shows, 1 to 3600 seconds (default 60); a field whose
picture has filled (a third of it lit) goes sooner.)"},
    {saveropt::marker, "--marker", "", "", "ring the probe (the default)",
     "rings the probe as the window's marker does (the default)."},
    {saveropt::nomarker, "--no-marker", "", "", "no ring round the probe",
     "shows the picture alone, without the ring round the probe."},
    {saveropt::gallery, "--gallery", "", "DIR",
     "the gallery to show (default: $FLYBY_GALLERY, else the one\n"
     "installed with flyby)",
     R"(the gallery to show, a directory holding
.B gallery.txt
and its replay files (default: the folder
.B FLYBY_GALLERY
names, else the one installed with flyby). Without one, fresh fields only,
after one line saying where it looked.)"},
    {saveropt::clock, "--clock", "", "S",
     "the calendar time in seconds that seeds the choice of fields\n"
     "(default: now), so a showing can be watched again",
     R"(seeds the choice of fields with the calendar time
.I S
in seconds instead of the time now, so that a showing can be watched again.)"},
    {saveropt::help, "--help", "-h", "", "show this help and exit",
     "prints a usage summary and exits."},
    {saveropt::version, "--version", "", "", "show the version and exit",
     "prints the version and exits."},
};

inline constexpr char saverhelphead[] =
    "Usage: flyby --screensaver [OPTION...]\n"
    "Shows gallery flights and fresh random fields in turn, each flown at a\n"
    "watchable pace, as an XScreenSaver hack: in a window of its own, on the\n"
    "root window, or in a window another program made. It reads no keys;\n"
    "SIGTERM ends it. Every option may also be written with one dash (-root).\n"
    "\n";

// What --help prints.
inline constexpr auto saverhelp = helptext<saverhelphead, savertable>();
