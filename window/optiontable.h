// flyby's options, once: the parser walks this table, --help is made from it
// and tools/manoptions writes it into the man page's OPTIONS section.
#pragma once

#include "run/option.h"

enum class flybyopt { pace, fullscreen, scale, clock, record, replay, trace, help, version };

// An option whose value is a FILE "needs a file" when it is missing, any
// other "needs a value".
inline constexpr option<flybyopt> flybytable[] = {
    {flybyopt::pace, "--pace", "", "N|max",
     "N steps a second, or max: as fast as the machine goes\n"
     "(default 10000; a replay plays at its recorded pace)",
     R"(flies
.I N
steps a second (default 10000), or with
.B max
as fast as the machine goes.)"},
    {flybyopt::fullscreen, "--fullscreen", "", "", "start full screen", "starts full screen."},
    {flybyopt::scale, "--scale", "", "N",
     "start with the picture N times its size (default 2 where\n"
     "the desktop has room, else 1)",
     R"(starts with the picture
.I N
times its size (1 to 16; default 2 where the desktop has room, else 1).)"},
    {flybyopt::clock, "--clock", "", "S",
     "the calendar time in seconds that seeds the random source\n"
     "(default: now), so a flight can be flown again",
     R"(seeds the random source with the calendar time
.I S
in seconds instead of the time now, so that a flight can be flown again.)"},
    {flybyopt::record, "--record", "", "FILE",
     "record the run (keys, typed lines, loaded files) as a replay",
     R"(records the run as a replay file: the seeding second, the arguments, every key
read with the flight steps before it, every typed line and the bytes of every
loaded file. It is written to a temporary name as the run goes and renamed at
the end.)"},
    {flybyopt::replay, "--replay", "", "FILE",
     "replay a recorded run, then go on with the keyboard; takes\n"
     "no N and no --clock",
     R"(replays a recorded run in the window at the pace it was recorded at (or at
.BR \-\-pace ),
with its own clock and planet count, then goes on with the keyboard; the title
says when. It takes no
.I N
and no
.BR \-\-clock .
Loads are served from the replay and saves are not written again. A file that is not a replay this
version reads is refused with the line it stopped at.)"},
    {flybyopt::trace, "--trace", "", "FILE",
     "write every display call, one a line, as flyby-headless does",
     R"(writes every display call, one a line, as
.B flyby-headless \-\-trace
does.
A record and a trace file that are one file (under any spelling) are a usage
error.)"},
    {flybyopt::help, "--help", "-h", "", "show this help and exit",
     "prints a usage summary and exits."},
    {flybyopt::version, "--version", "", "", "show the version and exit",
     "prints the version and exits."},
};

inline constexpr char flybyhelphead[] =
    "Usage: flyby [OPTION...] [N]\n"
    "Flies a massless probe among N fixed planets (default 5, at most 20) in a window.\n"
    "\n"
    "Keys: keypad 1-4 and 6-9 kick the probe, 5 stops it, space relaunches it,\n"
    "Enter goes on; S or s saves the planets and the launch point to orbisavA,\n"
    "orbisavB, ... in the current directory; L or l asks for a file name and loads\n"
    "it. Every other key (arrows, Escape, F-keys and the rest) ends the run.\n"
    "The mouse wheel steps the pace through unpaced, 100000, 10000, 1000 and 100\n"
    "steps a second; Alt+Enter toggles full screen.\n"
    "\n"
    "Print Screen writes the picture to flyby-YYYYMMDD-HHMMSS.png and is not a key.\n"
    "\n";

// What --help prints.
inline constexpr auto flybyhelp = helptext<flybyhelphead, flybytable>();
