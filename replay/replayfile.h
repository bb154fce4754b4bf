// The replay file: a run as its keyboard and its files gave it, in a small
// versioned text format (docs/replay.md). Pure text in and out, so the
// reader can be fuzzed and the writer checked without a run.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

constexpr const char *replaymagic = "flyby-replay";
constexpr int replayversion = 1;

// The most bytes a file record holds: what a load reads at most, a scenario
// file of 6 bytes and 20 planet records of 6. A longer record could never
// be served to the run, so the reader refuses it before the run.
constexpr std::size_t replaymaxfile = 126;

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

// The events in a compact form, a few bytes a key (a replay of 64 MiB
// holds millions), read back one after another.
class replayevents {
  public:
    class iterator {
      public:
        const replayevent &operator*() const { return event; }
        const replayevent *operator->() const { return &event; }
        iterator &operator++();
        bool operator==(const iterator &other) const { return at == other.at; }

      private:
        friend class replayevents;
        iterator(const std::string *bytes, std::size_t at);
        const std::string *bytes;
        std::size_t at;   // where the event starts
        std::size_t next; // where the one after it starts
        replayevent event;
    };

    void add(const replayevent &event);
    iterator begin() const { return {&bytes, 0}; }
    iterator end() const { return {&bytes, bytes.size()}; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

  private:
    std::string bytes;
    std::size_t count = 0;
    replayevent last; // what the next event's numbers are told from
};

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
