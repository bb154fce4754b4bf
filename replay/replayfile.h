// The replay file: a run as its keyboard and its files gave it, in a small
// versioned text format (docs/replay.md). Pure text in and out, so the
// reader can be fuzzed and the writer checked without a run.
#pragma once

#include "files/packedlist.h"
#include "scenario/scenariofile.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

constexpr const char *replaymagic = "flyby-replay";
constexpr int replayversion = 1;

// The most bytes a file record holds: what a load reads at most, a scenario
// file of a full planet table. A longer record could never
// be served to the run, so the reader refuses it before the run.
constexpr std::size_t replaymaxfile = scenariomaxbytes;

struct replayevent {
    enum class kind { key, line, file, nofile, save, close } what;
    long long steps = 0; // key, close: key tests that found no key first
    int code = 0;        // key: the code read
    long long ms = 0;    // key, line, close: milliseconds since the screen opened
    std::string bytes;   // line: the codes read; file: its bytes; save: the name
    int error = 0;       // nofile, save: the errno of the failure, 0 for none, -1 for a
                         // name held by something other than a regular file
    int lineno = 0;      // where the record stands in the file
};

// How an event is kept: its line and time told from the event before.
struct replaycoder {
    int lineno = 0;
    long long ms = 0;
    void put(std::string &bytes, const replayevent &event);
    static void get(const std::string &bytes, std::size_t &at, replayevent &event);
};

// The events in a compact form, read back one after another.
using replayevents = packedlist<replayevent, replaycoder>;

struct replaylog {
    long long clock = 0;           // the calendar time that seeded the random source
    std::vector<std::string> args; // the program's own arguments
    replayevents events;
    bool cut = false; // the last line was cut short (a recording killed as it wrote): dropped
};

// Reads a whole replay file. False, with "line N: why" in error, when the
// text is not a replay this version reads: unknown format or version,
// malformed or out-of-order records, file bytes that do not match their
// size or checksum, a file cut short before its first event. A last line
// cut short after that (a recording killed as it wrote) is dropped, and
// log.cut says so: the replay holds the records up to it.
bool readreplay(const std::string &text, replaylog &log, std::string &error);

// The header: format and version, clock, one line per argument.
void writereplayheader(std::FILE *out, std::time_t clock, int argc, const char *const *argv);

// One record, as readreplay reads it back.
void writereplayevent(std::FILE *out, const replayevent &event);

// text as a record's word holds it: printable ASCII as it is, the rest
// escaped (\xNN), so that a message quoting a hostile file stays one line.
std::string replayword(const std::string &text);

// CRC-32 (the zlib polynomial) of size bytes: what a file record's bytes
// are checked against.
unsigned long replaycrc(const unsigned char *bytes, std::size_t size);
