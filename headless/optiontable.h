// flyby-headless's options, once: the parser walks this table, --help is made
// from it and tools/manoptions writes it into the man page's OPTIONS section.
#pragma once

#include "run/option.h"

enum class headlessopt {
    clock,
    keys,
    keysfile,
    replay,
    record,
    png,
    trace,
    gif,
    framesteps,
    framems,
    help,
    version,
    operands
};

inline constexpr option<headlessopt> headlesstable[] = {
    {headlessopt::clock, "--clock", "", "SECONDS",
     "calendar time that seeds the random source (default: now)",
     "the calendar time that seeds the random source (default: now)."},
    {headlessopt::keys, "--keys", "", "SCRIPT",
     "key script: steps:N (N flight steps with no key), key:C\n"
     "(key code C, 0-255), text:STRING (STRING, then Enter);\n"
     "when it is used up, Escape ends the run",
     R"(the key script, words separated by spaces:
.BI steps: N
flies
.I N
steps with no key (the next
.I N
key tests find none),
.BI key: C
types key code
.I C
(0 to 255),
.BI text: STRING
types
.I STRING
and then Enter; each byte is one key code, so a name outside ASCII is typed in
code page 437, as the window's keyboard gives it
.RB ( key:130
is \('e).
When the script is used up, the next key test finds Escape, which ends the
run; SIGTERM, SIGHUP and SIGINT end it the same way, the picture
and trace written, with exit status 0.)"},
    {headlessopt::keysfile, "--keys-file", "", "FILE",
     "the key script from a regular file of at most 64 MiB",
     R"(the key script from a regular file of at most 64 MiB; a directory, a device or
a pipe is refused.)"},
    {headlessopt::replay, "--replay", "", "FILE",
     "plays a recorded run (its clock, arguments, keys and loaded\n"
     "files) before the key script; takes no --clock and no ARG",
     R"(plays a replay file that
.B flyby \-\-record
or
.B \-\-record
wrote: its clock, its arguments, its keys, its typed lines and the files its
loads read (so they need not exist here); saves are not written again. It
takes no
.B \-\-clock
and no
.IR ARG ;
a key script goes on from where it ends. The trace and the picture are those
of the recorded run. A file that is not a replay this version reads is refused
with the line it stopped at, before anything is written.)"},
    {headlessopt::record, "--record", "", "FILE", "records the run as a replay file",
     R"(records the run as a replay file, written to a temporary name as the run goes
and renamed at the end.)"},
    {headlessopt::png, "--png", "", "FILE", "the picture at the end of the run, as PNG",
     R"(writes the picture as it stands at the end of the run as a PNG file,
640\(mu480 and 16-colour indexed.)"},
    {headlessopt::trace, "--trace", "", "FILE", "every display call, one a line",
     R"(writes every display call, one a line, with the integers as passed:
.BR "initgraph 9 2" ,
.BI "setcolor " C\fR,
.BI "circle " "X Y R"\fR,
.BI "putpixel " "X Y C"\fR,
.BR cleardevice ,
.BR closegraph ,
.BR restorecrtmode ,
and
.BI "text " ...
for console text.)"},
    {headlessopt::gif, "--gif", "", "FILE",
     "the flight as an animated GIF, one frame every N steps",
     R"(writes the flight as an animated GIF: a frame every
.B \-\-frame\-steps
.I N
flight steps (default 20000), each shown
.B \-\-frame\-ms
.I M
milliseconds (default 40), the picture at the end held for 4 seconds before
the animation starts again. Each frame holds only the rectangle that changed
since the one before, and within it leaves the pixels that did not change
transparent; a frame that changes nothing lengthens the one before. The
colours are the 16 of the palette, in a colour table of 32 whose 17th entry is
the transparent one. The frames come from the flight steps, so a key script
and a replay both render. On a terminal, a progress line on standard error
gives the steps, the frames and the time left.
.IP
The picture, the trace and the GIF are written to temporary files beside
their names and renamed over them at the end of the run: a failed write
leaves the old files. Two of them, or one and the recording, naming the same
file is a usage error.)"},
    {headlessopt::framesteps, "--frame-steps", "", "N",
     "flight steps between two frames (default 20000)",
     R"(flight steps between two GIF frames, 1 to 2\(ha40 (default 20000).)"},
    {headlessopt::framems, "--frame-ms", "", "M",
     "how long each frame shows, in milliseconds (default 40)",
     R"(how long each GIF frame shows, in milliseconds, 1 to 655350 (default 40).)"},
    {headlessopt::help, "--help", "-h", "", "show this help and exit",
     "prints a usage summary and exits."},
    {headlessopt::version, "--version", "", "", "show the version and exit",
     "prints the version and exits."},
    {headlessopt::operands, "", "", "ARG ...",
     "the program's own arguments: one is the planet count",
     R"(the program's own arguments: one is the planet count, read as
.BR flyby (6)
reads it.)"},
};

inline constexpr char headlessusage[] =
    "usage: flyby-headless [--clock SECONDS] [--keys SCRIPT | --keys-file FILE] [--replay FILE] "
    "[--record FILE] [--png FILE] [--trace FILE] [--gif FILE [--frame-steps N] [--frame-ms M]] "
    "[--] [ARG ...]";

inline constexpr char headlesshelphead[] =
    "Runs flyby against a scripted keyboard and an in-memory 640x480 raster.\n"
    "\n";

// What --help prints after the usage line.
inline constexpr auto headlesshelptext = helptext<headlesshelphead, headlesstable>();
inline constexpr const char *headlesshelp = headlesshelptext.data();
