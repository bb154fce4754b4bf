// flyby-headless's options, once: the parser walks this table, --help is made
// from it and tools/manoptions writes it into the man page's OPTIONS section.
#pragma once

#include "script/option.h"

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
    bytime,
    gallery,
    search,
    clocks,
    jobs,
    top,
    steps,
    shard,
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
     "(key code C, 0-255), text:STRING (STRING, then Enter),\n"
     "pack:DATA (steps and keys packed, as the page's links give\n"
     "them); when it is used up, Escape ends the run",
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
is \('e);
.BI pack: DATA
stands for steps and keys packed into the URL-safe base-64 alphabet, a few
characters a key, as the page's "copy link" writes them.
When the script is used up, the next key test finds Escape, which ends the
run; SIGTERM, SIGHUP and SIGINT end it the same way, the picture
and trace written, with exit status 0.)"},
    {headlessopt::keysfile, "--keys-file", "", "FILE",
     "the key script from a regular file of at most 64 MiB",
     R"(the key script from a regular file of at most 64 MiB; a directory, a device or
a pipe is refused at once as
.BR "flyby-headless: FILE: not a regular file" ,
a larger file as
.BR "flyby-headless: FILE: larger than 64 MiB" .)"},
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
.IR ARG .
Without a key script the whole file plays, and the trace and the picture are
those of the recorded run; a key script goes on from where the window's
replay turns live: after the steps before the key or close that ended the
recorded run, in place of that end. A recording cut short (its run killed,
or the machine stopped) plays to its last whole record, and one line says
so:
.BR "flyby-headless: FILE: the recording was cut short after line N (killed or crashed): it plays to there" . A file that is not a replay this version reads is refused
with the line it stopped at, before anything is written; so is a file record
longer than a load reads (126 bytes). A file the run does not follow (edited
by hand) ends the run at that record with one line saying what differs, for
instance
.IP
.EX
flyby\-headless: run.replay: line 7: the run saves orbisavA where the replay saves orbisavQ
.EE
.IP
and status 2. However long the stretch between two keys, a signal ends the
replay at once. It is read as a key
file is: a regular file of at most 64 MiB, never waited on, so that a FIFO, a
device or a directory is refused at once as
.BR "flyby-headless: FILE: not a regular file" ,
and a larger file as
.BR "flyby-headless: FILE: larger than 64 MiB" .)"},
    {headlessopt::record, "--record", "", "FILE", "records the run as a replay file",
     R"(records the run as a replay file. It is made at its own name before the run
starts (a directory fails at once as
.BR "flyby-headless: DIR: Is a directory" ),
and never replaces a file: a name that holds one is refused before the run as
.BR "flyby-headless: FILE: already exists (a recording never replaces a file)\&" ,
with status 1. A link at the name is followed (a dangling one to the file it
names) and stays; a device or a pipe is written in place. Each record is
flushed as it is made and the file synced about once a second, so a run
killed in any way (SIGKILL, SIGPIPE, a file-size limit, the machine losing
power) leaves the recording at its name, up to its last whole record, and
no later run removes it.)"},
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
the animation starts again. A GIF counts time in hundredths of a second: each
delay is rounded to the nearest (5 ms up), and none is shorter than 20 ms, the
shortest that browsers show as written (they show a shorter one as 100 ms). A
delay longer than the format holds (655.35 s) goes on in frames of one
unchanged pixel. Each frame holds only the rectangle that changed
since the one before, and within it leaves the pixels that did not change
transparent; a frame that changes nothing lengthens the one before. The
colours are the 16 of the palette, in a colour table of 32 whose 17th entry is
the transparent one. The frames come from the flight steps, so a key script
and a replay both render. On a terminal, a progress line on standard error
gives the steps, the frames and the time left.
.IP
The picture, the trace and the GIF are written to temporary files beside
the files their names lead to and renamed over them at the end of the run: a
failed write leaves the old files. Two outputs, or an output and the replay
or the key file, that lead to one file are a usage error, such as
.BR "flyby-headless: \-\-replay and \-\-png name the same file" ,
with status 2 and nothing written: every name is followed as the system
will follow it (links, dangling ones too, chains of them, relative ones,
.IR /proc/self/fd/N ,
hard links).)"},
    {headlessopt::framesteps, "--frame-steps", "", "N",
     "flight steps between two frames (default 20000)",
     R"(flight steps between two GIF frames, 1 to 2\(ha40 (default 20000).)"},
    {headlessopt::framems, "--frame-ms", "", "M",
     "how long each frame shows, in milliseconds (default 40)",
     R"(how long each GIF frame shows, in milliseconds, 1 to 655350 (default 40).)"},
    {headlessopt::bytime, "--by-time", "", "",
     "with --replay: a frame every --frame-ms of the recorded\n"
     "session's own clock, not every --frame-steps",
     R"(takes the GIF's frames by the recorded session's own clock, not by steps: a
frame every
.B \-\-frame\-ms
of the time the replay's records give (the steps before a record are spread
evenly over the time since the one before), so the GIF plays as the user
watched, at its pace; a stretch in which nothing moves is one frame shown the
longer.
.B \-\-frame\-steps
is then not used. Past the replay's last record (a key script going on from
there) no frames are taken but the last one, when the run ends. It needs
.B \-\-replay
and
.BR \-\-gif ;
without them it is a usage error with status 2.)"},
    {headlessopt::gallery, "--gallery", "", "[NAME]",
     "lists the gallery's entries; with NAME, plays that entry\n"
     "as --replay plays a file (every output option applies)",
     R"(without
.IR NAME ,
lists the gallery's entries, one a line: the name, then the caption. With
.IR NAME ,
plays that entry, a replay file that ships with flyby, as
.B \-\-replay
plays a file: every output option
.RB ( \-\-png ,
.BR \-\-gif ,
.BR \-\-trace ,
.BR \-\-record ,
\&...) applies, and it takes no
.BR \-\-replay ,
no
.B \-\-clock
and no
.IR ARG .
A name the gallery does not hold is a usage error (status 2) that names
the closest ones. The gallery is the folder named by the environment variable
.B FLYBY_GALLERY
when it is set; else
.I gallery
beside the program (as a build tree has it), then
.I ../share/games/flyby/gallery
from the program's folder, then
.IR /usr/share/games/flyby/gallery .
Where none holds a
.IR gallery.txt ,
the message says where it looked, with status 1.)"},
    {headlessopt::search, "--search", "", "",
     "flies every clock of --clocks with each planet count ARG\n"
     "(N or FROM-TO, default 5) and prints the best runs, ranked",
     R"(flies, for every clock of
.B \-\-clocks
and every planet count among the operands (each
.I N
or
.IR FROM \- TO ,
1 to 20; 5 when none is given), the run that
.B \-\-clock
.I CLOCK
.B \-\-keys
.BI steps: S
.B \-\-
.I N
flies, or the one that
.B \-\-keys
steers (steps and the flight keys: the keypad, 5, space, Enter; a key
without a command ends the run as there; no text, no save or load), and
scores it exactly. It prints the best runs on standard output, best first,
one a line: the score, the clock, the planet count, the longest flight, the
lit pixels, the flights, and the command that flies it again and writes its
picture. The longest flight is the most steps from one launch to its escape
or relaunch (the escaping step counted) or to the end of the run; the lit
pixels are those not black in the picture at the end (planets included); the
score is lit pixels \(mu longest flight / steps flown, rounded down: a
picture full of trails made by a flight that lasted. Equal scores rank by
the clock, then the planet count. The table is the same, byte for byte, for
any
.BR \-\-jobs .
The runs fly on all the processors the process may use, each on a raster
of its own; memory stays that of the
.B \-\-top
rows however long the range. On a terminal a progress line on standard
error gives the runs done of all, the rate and the time left. SIGINT,
SIGTERM or SIGHUP stops the search: the best rows so far are printed and
the status is 128 plus the signal's number (130 for SIGINT). Only the low 16
bits of a clock seed the random source, so clocks 65536 apart fly alike.)"},
    {headlessopt::clocks, "--clocks", "", "FROM-TO",
     "the clocks --search flies, both included (0 to 2^40)",
     R"(the clocks
.B \-\-search
flies, from
.I FROM
to
.I TO
both included, or a single clock; whole numbers from 0 to 2\(ha40.)"},
    {headlessopt::jobs, "--jobs", "", "J", "runs flown at once (default: one a processor)",
     R"(how many runs
.B \-\-search
flies at once, 1 to 1024 (default: one for each processor the process may
use).)"},
    {headlessopt::top, "--top", "", "K", "the rows --search prints (default 20)",
     R"(how many rows
.B \-\-search
prints, 1 to 10000000 (default 20).)"},
    {headlessopt::steps, "--steps", "", "S",
     "steps each --search run flies with no key (default 200000)",
     R"(the steps each run of
.B \-\-search
flies with no key, 1 to 2\(ha40 (default 200000); with
.B \-\-keys
the script says instead.)"},
    {headlessopt::shard, "--shard", "", "I/N", "flies only the I-th of N equal parts of --clocks",
     R"(flies only the
.IR I th
of
.I N
equal parts of the clocks (1 to
.IR N ,
in order), so that a job runner spreads one search over many machines, as
GNU parallel does over ssh:
.IP
.EX
parallel \-S host1,host2 flyby\-headless \-\-search \-\-clocks 1\-60000 \-\-shard {}/8 \-\- 3 \e
  ::: 1 2 3 4 5 6 7 8 | LC_ALL=C sort \-k1,1nr \-k2,2n \-k3,3n | head \-n 20
.EE
.IP
Each part prints its own best
.B \-\-top
rows; sorted on the score (highest first), then the clock and the planet
count, and cut to
.B \-\-top
rows, the parts' tables make the table of one run over the whole range, byte
for byte.)"},
    {headlessopt::help, "--help", "-h", "", "show this help and exit",
     "prints a usage summary and exits."},
    {headlessopt::version, "--version", "", "", "show the version and exit",
     R"(prints the version, and on a second line the way the flight step is
worked here
.RB ( "flight step: x87" ,
.BR soft ,
.BR fused ,
.B lanes
or
.BR wide ,
with those this build and processor have), and exits; like
.BR \-\-help ,
it fails with status 1 and
.B "flyby-headless: write error: REASON"
when that cannot be written (a full disk, a closed standard output).)"},
    {headlessopt::operands, "", "", "ARG ...",
     "the program's own arguments: one is the planet count",
     R"(the program's own arguments: one is the planet count, read as
.BR flyby (6)
reads it.)"},
};

inline constexpr char headlessusage[] =
    "usage: flyby-headless [--clock SECONDS] [--keys SCRIPT | --keys-file FILE] [--replay FILE] "
    "[--record FILE] [--png FILE] [--trace FILE] [--gif FILE [--frame-steps N | --by-time] "
    "[--frame-ms M]] "
    "[--gallery [NAME]] [--search --clocks FROM-TO [--jobs J] [--top K] [--steps S] "
    "[--shard I/N]] [--] [ARG ...]";

inline constexpr char headlesshelphead[] =
    "Runs flyby against a scripted keyboard and an in-memory 640x480 raster.\n"
    "\n";

// What --help prints after the usage line.
inline constexpr auto headlesshelptext = helptext<headlesshelphead, headlesstable>();
inline constexpr const char *headlesshelp = headlesshelptext.data();
