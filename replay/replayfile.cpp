// Reading and writing replay files. Every record is one line of
// space-separated words; text (arguments, typed codes, names) is escaped so
// that it is always one word, and every number is read in full or refused.
#include "replay/replayfile.h"

#include "files/packednumber.h"
#include "files/quoted.h"

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <sstream>

namespace {

constexpr long long maxsteps = 1LL << 62;
constexpr int maxerrno = 4095;

int hexdigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool unescape(const std::string &word, std::string &text) {
    text.clear();
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c <= 0x20 || c >= 0x7f) {
            return false; // the writer escapes these
        }
        if (word[i] != '\\') {
            text += word[i];
        } else if (i + 1 < word.size() && word[i + 1] == '\\') {
            text += '\\';
            ++i;
        } else if (i + 3 < word.size() && word[i + 1] == 'x' && hexdigit(word[i + 2]) >= 0 &&
                   hexdigit(word[i + 3]) >= 0) {
            text += static_cast<char>(hexdigit(word[i + 2]) * 16 + hexdigit(word[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool readnumber(const std::string &word, long long low, long long high, long long &value) {
    const char *end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return !word.empty() && result.ec == std::errc() && result.ptr == end && value >= low &&
           value <= high;
}

bool readcrc(const std::string &word, long long &crc) {
    const char *end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, crc, 16);
    return word.size() == 8 && hexdigit(word[0]) >= 0 && result.ec == std::errc() &&
           result.ptr == end;
}

bool readhex(const std::string &word, std::size_t size, std::string &bytes) {
    bytes.clear();
    if (word == "-") {
        return size == 0;
    }
    if (word.size() != 2 * size) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); i += 2) {
        const int high = hexdigit(word[i]);
        const int low = hexdigit(word[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// The reader's place in the file, and what it has read so far.
struct reading {
    replaylog &log;
    std::string &error;
    int lineno;
    replayevent previous{}; // the latest event read, when there is one
    long long lastms = 0;   // the time of the latest key, line or close
    bool fail(const std::string &why) {
        error = "line " + std::to_string(lineno) + ": " + why;
        return false;
    }
    const replayevent *last() const { return log.events.empty() ? nullptr : &previous; }
    bool after(replayevent::kind what) const { return last() && last()->what == what; }
    void add(replayevent &&e) {
        using kind = replayevent::kind;
        if (e.what == kind::key || e.what == kind::line || e.what == kind::close) {
            lastms = e.ms;
        }
        previous = std::move(e);
        log.events.add(previous);
    }
};

// The words of one record of kind name, checked against the records before.
bool readevent(reading &r, const std::string &name, const std::vector<std::string> &words) {
    using kind = replayevent::kind;
    replayevent e{};
    e.lineno = r.lineno;
    long long number = 0;
    const long long lastms = r.lastms;
    if (r.after(kind::close)) {
        return r.fail("a record after the run was closed");
    }
    if (name == "key" || name == "close") {
        const std::size_t want = name == "key" ? 4 : 3;
        if (words.size() != want || !readnumber(words[1], 0, maxsteps, e.steps) ||
            (name == "key" && !readnumber(words[2], 0, 255, number)) ||
            !readnumber(words.back(), lastms, maxsteps, e.ms)) {
            return r.fail(name == "key" ? "a key record is 'key STEPS CODE MS' (CODE 0-255, MS "
                                          "not before the record before)"
                                        : "a close record is 'close STEPS MS'");
        }
        e.what = name == "key" ? kind::key : kind::close;
        e.code = static_cast<int>(number);
    } else if (name == "line") {
        if (words.size() < 2 || words.size() > 3 || !readnumber(words[1], lastms, maxsteps, e.ms) ||
            (words.size() == 3 && !unescape(words[2], e.bytes))) {
            return r.fail("a line record is 'line MS CODES' (CODES escaped)");
        }
        if (!r.after(kind::key)) {
            return r.fail("a line is read only after a key");
        }
        e.what = kind::line;
    } else if (name == "file" || name == "nofile") {
        if (!r.after(kind::line) || r.last()->bytes.empty() || r.last()->bytes.back() != '\r') {
            return r.fail("a file is read only after a line ended with Enter");
        }
        if (name == "nofile") {
            if (words.size() != 2 || !readnumber(words[1], -1, maxerrno, number) || number == 0) {
                return r.fail("a nofile record is 'nofile ERRNO'");
            }
            e.what = kind::nofile;
            e.error = static_cast<int>(number);
        } else {
            long long crc = 0;
            if (words.size() != 4 ||
                !readnumber(words[1], 0, static_cast<long long>(replaymaxfile), number) ||
                !readcrc(words[2], crc) ||
                !readhex(words[3], static_cast<std::size_t>(number), e.bytes)) {
                return r.fail("a file record is 'file SIZE CRC32 HEX' with SIZE bytes of HEX");
            }
            const auto *data = reinterpret_cast<const unsigned char *>(e.bytes.data());
            if (replaycrc(data, e.bytes.size()) != static_cast<unsigned long>(crc)) {
                return r.fail("the file's bytes do not match their checksum");
            }
            e.what = kind::file;
        }
    } else if (name == "save") {
        if (words.size() != 3 || !unescape(words[1], e.bytes) || e.bytes.empty() ||
            !readnumber(words[2], -1, maxerrno, number)) {
            return r.fail("a save record is 'save NAME ERRNO'");
        }
        // A save that finds its name held by a directory or the like tries
        // the next name at once.
        if (!r.after(kind::key) && !(r.after(kind::save) && r.last()->error != 0)) {
            return r.fail("a save follows its key, or a save that failed");
        }
        e.what = kind::save;
        e.error = static_cast<int>(number);
    } else {
        return r.fail("unknown record '" + quotedbytes(name) + "'");
    }
    r.add(std::move(e));
    return true;
}

bool readheader(reading &r, const std::string &line) {
    std::istringstream in(line);
    std::string magic, version, rest;
    in >> magic >> version;
    if (magic != replaymagic || line != magic + " " + version) {
        return r.fail("not a flyby replay (the first line is not 'flyby-replay VERSION')");
    }
    if (version != std::to_string(replayversion)) {
        return r.fail("replay version " + quotedbytes(version) +
                      " is not known (this flyby reads " + std::to_string(replayversion) + ")");
    }
    return true;
}

// A signed number folded so that small numbers of either sign are short
// (files/packednumber.h).
void putsigned(std::string &bytes, long long value) {
    const auto bits = static_cast<unsigned long long>(value);
    putnumber(bytes, value < 0 ? ~(bits << 1) : bits << 1);
}

long long getsigned(const std::string &bytes, std::size_t &at) {
    const unsigned long long folded = getnumber(bytes, at);
    return static_cast<long long>(folded & 1 ? ~(folded >> 1) : folded >> 1);
}

bool hasbytes(replayevent::kind what) {
    using kind = replayevent::kind;
    return what == kind::line || what == kind::file || what == kind::save;
}

} // namespace

// Each event: its kind; its line and time as differences from the event
// before (a key after a key is a byte or two each); its steps; then what
// its kind holds: a key's code, a failure's errno, a line's, file's or
// save's bytes after their count.
void replaycoder::put(std::string &bytes, const replayevent &e) {
    using kind = replayevent::kind;
    bytes += static_cast<char>(e.what);
    putsigned(bytes, static_cast<long long>(e.lineno) - lineno);
    putsigned(bytes, static_cast<long long>(static_cast<unsigned long long>(e.ms) -
                                            static_cast<unsigned long long>(ms)));
    putnumber(bytes, static_cast<unsigned long long>(e.steps));
    if (e.what == kind::key) {
        bytes += static_cast<char>(e.code);
    }
    if (e.what == kind::nofile || e.what == kind::save) {
        putsigned(bytes, e.error);
    }
    if (hasbytes(e.what)) {
        putnumber(bytes, e.bytes.size());
        bytes += e.bytes;
    }
    lineno = e.lineno;
    ms = e.ms;
}

void replaycoder::get(const std::string &b, std::size_t &p, replayevent &event) {
    using kind = replayevent::kind;
    replayevent e{};
    e.what = static_cast<kind>(b[p++]);
    e.lineno = static_cast<int>(event.lineno + getsigned(b, p));
    e.ms = static_cast<long long>(static_cast<unsigned long long>(event.ms) +
                                  static_cast<unsigned long long>(getsigned(b, p)));
    e.steps = static_cast<long long>(getnumber(b, p));
    if (e.what == kind::key) {
        e.code = static_cast<unsigned char>(b[p++]);
    }
    if (e.what == kind::nofile || e.what == kind::save) {
        e.error = static_cast<int>(getsigned(b, p));
    }
    if (hasbytes(e.what)) {
        const auto size = static_cast<std::size_t>(getnumber(b, p));
        e.bytes.assign(b, p, size);
        p += size;
    }
    event = std::move(e);
}

bool readreplay(const std::string &text, replaylog &log, std::string &error) {
    log = replaylog{};
    reading r{log, error, 0};
    bool clock = false;
    std::size_t start = 0;
    while (start < text.size()) {
        ++r.lineno;
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (clock && !log.events.empty()) {
                log.cut = true;
                break;
            }
            return r.fail("the line is cut short (the file was truncated)");
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (r.lineno == 1) {
            if (!readheader(r, line)) {
                return false;
            }
            continue;
        }
        std::vector<std::string> words;
        std::size_t at = 0;
        while (at <= line.size()) {
            const std::size_t space = line.find(' ', at);
            words.push_back(
                line.substr(at, space == std::string::npos ? std::string::npos : space - at));
            at = space == std::string::npos ? line.size() + 1 : space + 1;
        }
        for (const std::string &word : words) {
            if (word.empty() && !(words[0] == "arg" && words.size() == 2)) {
                return r.fail("words are separated by one space, with none at either end");
            }
        }
        const std::string &name = words[0];
        if (name == "clock") {
            if (clock || words.size() != 2 ||
                !readnumber(words[1], -(1LL << 62), 1LL << 62, log.clock)) {
                return r.fail("one clock record, 'clock SECONDS', follows the first line");
            }
            clock = true;
        } else if (!clock) {
            return r.fail("the clock record comes right after the first line");
        } else if (name == "arg") {
            std::string arg;
            if (words.size() != 2 || !log.events.empty() || !unescape(words[1], arg) ||
                arg.find('\0') != std::string::npos) {
                return r.fail("an arg record is 'arg TEXT' (escaped), before every event");
            }
            log.args.push_back(arg);
        } else if (!readevent(r, name, words)) {
            return false;
        }
    }
    if (!clock) {
        r.lineno = r.lineno < 1 ? 1 : r.lineno + 1;
        return r.fail(r.lineno == 1 ? "the file is empty" : "no clock record");
    }
    return true;
}

void writereplayheader(std::FILE *out, std::time_t clock, int argc, const char *const *argv) {
    std::fprintf(out, "%s %d\nclock %lld\n", replaymagic, replayversion,
                 static_cast<long long>(clock));
    for (int i = 1; i < argc; ++i) {
        std::fprintf(out, "arg %s\n", quotedbytes(argv[i]).c_str());
    }
}

void writereplayevent(std::FILE *out, const replayevent &e) {
    using kind = replayevent::kind;
    switch (e.what) {
    case kind::key:
        std::fprintf(out, "key %lld %d %lld\n", e.steps, e.code, e.ms);
        break;
    case kind::close:
        std::fprintf(out, "close %lld %lld\n", e.steps, e.ms);
        break;
    case kind::line:
        std::fprintf(out, e.bytes.empty() ? "line %lld\n" : "line %lld %s\n", e.ms,
                     quotedbytes(e.bytes).c_str());
        break;
    case kind::file: {
        const auto *data = reinterpret_cast<const unsigned char *>(e.bytes.data());
        std::fprintf(out, "file %zu %08lx ", e.bytes.size(), replaycrc(data, e.bytes.size()));
        if (e.bytes.empty()) {
            std::fputc('-', out);
        }
        for (std::size_t i = 0; i < e.bytes.size(); ++i) {
            std::fprintf(out, "%02x", data[i]);
        }
        std::fputc('\n', out);
        break;
    }
    case kind::nofile:
        std::fprintf(out, "nofile %d\n", e.error);
        break;
    case kind::save:
        std::fprintf(out, "save %s %d\n", quotedbytes(e.bytes).c_str(), e.error);
        break;
    }
}

std::string replayword(const std::string &text) {
    return quotedbytes(text);
}

unsigned long replaycrc(const unsigned char *bytes, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc & 0xffffffffu;
}
