// flyby's options, once: the parser walks this table, --help is made from it
// and tools/manoptions writes it into the man page's OPTIONS section.
#pragma once

#include "script/option.h"

enum class flybyopt {
    pace,
    fullscreen,
    wholescale,
    scale,
    clock,
    record,
    replay,
    trace,
    gallery,
    help,
    version
};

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
    {flybyopt::wholescale, "--whole-scale", "", "",
     "in full screen too, scale by whole factors only (smaller,\n"
     "centred on black) instead of filling the screen",
     R"(scales the picture in full screen by the largest whole factor that fits, centred
on black, as in a window, instead of filling the screen's height (or width) with
its shape kept.)"},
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
loaded file. It is made at its own name before the window opens, so that a
name that cannot be written fails at once with one line, such as
.B "flyby: DIR: Is a directory"
(status 1), and it never replaces a file: a name that holds one is refused as
.BR "flyby: FILE: already exists (a recording never replaces a file)\&" .
A symbolic link is followed (a dangling one to the file it names) and stays;
a device or a pipe at the name is written in place, and a FIFO that no
process reads is refused rather than waited on. Each record is flushed as it
is made and the file synced about once a second, so a run killed in any way
(SIGKILL, a crash, the machine losing power) leaves the recording at its own
name up to its last whole record, where no later run removes it;
.B \-\-replay
plays it to there and says that it was cut.)"},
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
Loads are served from the replay and saves are not written again. The replay
is read before the window opens, from a regular file of at most 64 MiB, and
never waited on: a FIFO, a device or a directory is refused at once as
.BR "flyby: NAME: not a regular file" ,
a larger file as
.BR "flyby: NAME: larger than 64 MiB" ,
a missing one as
.B "flyby: NAME: No such file or directory"
(status 1). A file that is not a replay this version reads is refused with the
line it stopped at (status 2), and so is a file record longer than a load reads
(126 bytes); one the run does not follow ends the run with a line saying what
the run did where the replay did what. However long the stretch between two
keys, the window keeps drawing and its close button and a signal end the replay
at once.)"},
    {flybyopt::trace, "--trace", "", "FILE",
     "write every display call, one a line, as flyby-headless does",
     R"(writes every display call, one a line, as
.B flyby-headless \-\-trace
does: written to a temporary name beside the file the name leads to and
renamed over it at the end, once every output is finished.
The replay and an output, or the record and the trace file, leading to one
file is a usage error, such as
.B "flyby: \-\-replay and \-\-trace name the same file"
(status 2, nothing written), whatever the spelling: every name is followed as
the system will follow it, through links (dangling ones too), chains of
them, relative ones,
.I /proc/self/fd/N
and hard links.)"},
    {flybyopt::gallery, "--gallery", "", "[NAME]",
     "play the gallery's first entry (or NAME) as a replay, then\n"
     "go on with the keyboard; the strip's Next plays the next",
     R"(plays the gallery's first entry, or the entry called
.IR NAME ,
as
.B \-\-replay
plays a recording: at its recorded pace, with its name and caption over the
picture, then live with the keyboard. The control strip's
.B Next
button, or a click on the help card's Next line, plays the next entry (after the
last, the first). It takes no
.IR N ,
.BR \-\-clock ,
.BR \-\-replay ,
.B \-\-record
or
.BR \-\-trace ;
a name the gallery does not hold is a usage error (status 2) naming the
closest ones, and no gallery found says where it looked (status 1).
.B "flyby-headless \-\-gallery"
lists the entries.)"},
    {flybyopt::help, "--help", "-h", "", "show this help and exit",
     "prints a usage summary and exits, wherever it stands among the options."},
    {flybyopt::version, "--version", "", "", "show the version and exit",
     "prints the version and exits, wherever it stands among the options."},
};

inline constexpr char flybyhelphead[] =
    "Usage: flyby [OPTION...] [N]\n"
    "Flies a massless probe among N fixed planets (default 5, at most 20) in a window.\n"
    "\n"
    "Keys: keypad 1-4 and 6-9 (Num Lock on or off) kick the probe, 5 stops it,\n"
    "space relaunches it, Enter goes on; S or s saves the planets and the launch\n"
    "point to orbisavA, orbisavB, ... in the current directory; L or l asks for a\n"
    "file name and loads it. Every other key (arrows, Escape, F-keys and the rest)\n"
    "ends the run, with a line naming it and the seed (Escape quietly).\n"
    "The mouse wheel steps the pace through unpaced, 100000, 10000, 3000, 1000, 300\n"
    "and 100 steps a second (slower to steer); Alt+Enter toggles full screen, which\n"
    "the picture fills with its shape kept (--whole-scale: by whole factors only).\n"
    "Pause or the middle button pauses until the next key, which is not read;\n"
    "Scroll Lock turns the probe marker off and on; the right button shows help.\n"
    "Moving the pointer shows a strip of buttons for the same: Save PNG, Pause,\n"
    "Pace - and +, Marker, Help and Full screen.\n"
    "A gamepad plays too: the d-pad or the left stick kicks the probe, A is 5 (stop),\n"
    "B is space (relaunch), X is Enter, Start pauses and the shoulders set the pace.\n"
    "\n"
    "Print Screen writes the picture to flyby-YYYYMMDD-HHMMSS.png and is not a key.\n"
    "\n";

// What --help prints.
inline constexpr auto flybyhelp = helptext<flybyhelphead, flybytable>();
