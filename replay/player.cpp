// Plays a replay log into the key buffer: each key after its recorded
// number of failed key tests, each line's codes when the line is read, each
// load and save from its record. Once the log is played, every call goes to
// the live driver.
#include "replay/player.h"

#include "screen/driver.h"
#include "screen/screen.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using kind = replayevent::kind;
using clocktype = std::chrono::steady_clock;

struct replayplayer {
    const replaylog *log;
    std::string name;
    const char *program; // what the messages start with
    const screendriver *live;
    replaypace pace;
    std::optional<replayevents::iterator> next; // event to play
    std::size_t played;                         // events before it
    bool armed;                                 // owed holds the tests before it
    long long owed;                             // failed key tests still to hand out before it
    std::size_t offset;                         // codes of a line already typed
    long long lastms;                           // time of the latest timed event played
    bool diverged;
    clocktype::time_point start;
    double notedms;  // when the live driver was last told that the replay plays
    bool holdend;    // the last event ended the recorded run: the run goes on live instead
    bool cut;        // the log stops where the recording was cut short
    bool servedsave; // the latest save came from the log: its note says no file was written
};

replayplayer player;

bool playing() {
    return !player.diverged && *player.next != player.log->events.end();
}

const replayevent &current() {
    return **player.next;
}

// What the replay holds at its place, in the words of a divergence message.
std::string holds(const replayevent &e) {
    switch (e.what) {
    case kind::key:
        return "has key " + std::to_string(e.code);
    case kind::line:
        return "reads a line";
    case kind::file:
        return "loads a file of " + std::to_string(e.bytes.size()) + " bytes";
    case kind::nofile:
        return "fails a load";
    case kind::save:
        return "saves " + replayword(e.bytes);
    case kind::close:
        return "is closed";
    }
    return "has a record";
}

// The run asked for something the log does not hold here: say what differs
// and end the run, since nothing after this point could follow the
// recording. asked is what the run does, as "saves orbisavA".
void diverge(const std::string &asked) {
    if (playing()) {
        std::fprintf(stderr, "%s: %s: line %d: the run %s where the replay %s\n", player.program,
                     player.name.c_str(), current().lineno, asked.c_str(),
                     holds(current()).c_str());
    } else {
        std::fprintf(stderr, "%s: %s: the run ended before the replay did\n", player.program,
                     player.name.c_str());
    }
    player.diverged = true;
    closerun();
}

double elapsedms() {
    return std::chrono::duration<double, std::milli>(clocktype::now() - player.start).count();
}

// A window says in its title that a replay plays, and when the keyboard
// takes over: until then, what the user types goes nowhere. The note is
// said again before the window's own notes expire.
constexpr double noteagainms = 3000;

void notelive(const char *text) {
    if (player.live->status) {
        player.live->status(text);
    }
    player.notedms = elapsedms();
}

void noteplaying() {
    const std::string text = "replaying " + player.name;
    notelive(text.c_str());
}

void advance() {
    const replayevent &e = current();
    if (e.what == kind::key || e.what == kind::line || e.what == kind::close) {
        player.lastms = e.ms;
    }
    ++*player.next;
    ++player.played;
    player.armed = false;
    player.offset = 0;
    if (!playing() && !player.diverged) {
        notelive(player.cut ? "the replay was cut short here: the keyboard is live"
                            : "the replay has played: the keyboard is live");
    }
}

// At the recorded pace: the failed tests due by now within the current
// event's span of time, at least one (after a sleep until it is due).
long long timedtests(const replayevent &e) {
    const double span = static_cast<double>(e.ms - player.lastms);
    const double steps = static_cast<double>(e.steps);
    const double done = steps - static_cast<double>(player.owed);
    if (span <= 0) {
        return player.owed;
    }
    const double perms = steps / span;
    const double now = elapsedms() - static_cast<double>(player.lastms);
    const double want = std::min(steps, std::floor(perms * std::max(0.0, now))) - done;
    if (want >= 1) {
        // A late replay catches up a few milliseconds at a time, so the
        // window still looks at its events often.
        return static_cast<long long>(std::min(want, std::max(1.0, perms * 5)));
    }
    const double due = (done + 1) / perms - now;
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::min(due, 20.0)));
    return 1;
}

// The live driver keeps the window alive while the replay plays; what the
// user types meanwhile is not part of the run, and neither is the countdown
// it sets: the replay's own stands, or a line read would be followed by the
// live driver's key tests on top of the recorded ones.
// Returns the key tests the live driver would have handed out.
long long looklive() {
    if (player.pace == replaypace::asfast) {
        return 0;
    }
    if (elapsedms() - player.notedms >= noteagainms) {
        noteplaying();
    }
    const long long left = pollcountdownleft();
    const clocktype::time_point before = clocktype::now();
    player.live->poll();
    // A look that held the run (the user paused it) holds the replay's
    // clock too, or the replay would race to catch up afterwards.
    if (const auto held = clocktype::now() - before; held > std::chrono::milliseconds(100)) {
        player.start += held;
    }
    dropkeys();
    const long long live = pollcountdownleft();
    setpollcountdown(left);
    return live;
}

// Said before the window shows, so that its first title says it.
void openreplay() {
    player.start = clocktype::now();
    if (playing()) {
        noteplaying();
    }
    player.live->open();
}

void pollreplay() {
    if (runclosed()) {
        return;
    }
    if (!playing()) {
        player.live->poll();
        return;
    }
    const long long livetests = looklive();
    if (runclosed()) {
        return;
    }
    const replayevent &e = current();
    if (e.what != kind::key && e.what != kind::close) {
        diverge("tests for a key");
        return;
    }
    if (!player.armed) {
        player.owed = e.steps;
        player.armed = true;
    }
    if (player.owed == 0) {
        if (player.holdend && player.played + 1 == player.log->events.size()) {
            // The end of the recorded run is not played: this very key
            // test is the live driver's, so the run goes on from the last
            // picture with no step of its own in between.
            advance();
            player.live->poll();
            return;
        }
        if (e.what == kind::key) {
            pushkey(e.code);
        } else {
            closerun();
        }
        advance();
        setpollcountdown(1); // the first test after the key asks again
        return;
    }
    long long hand = player.owed;
    if (player.pace == replaypace::live) {
        hand = std::min(hand, std::max(1LL, livetests));
    } else if (player.pace == replaypace::recorded) {
        hand = std::min(hand, timedtests(e));
    }
    hand = std::min(hand, pollslice);
    player.owed -= hand;
    setpollcountdown(hand); // this test is the first of them
}

void waitreplay(bool inlinput) {
    if (runclosed()) {
        return;
    }
    if (!playing()) {
        player.live->waitkey(inlinput);
        return;
    }
    if (!inlinput || current().what != kind::line) {
        diverge(inlinput ? "reads a line" : "waits for a key");
        return;
    }
    const replayevent &e = current();
    if (player.pace == replaypace::recorded) {
        for (double left = 0; (left = static_cast<double>(e.ms) - elapsedms()) > 0;) {
            looklive();
            if (runclosed()) {
                return;
            }
            std::this_thread::sleep_for(
                std::chrono::duration<double, std::milli>(std::min(left, 20.0)));
        }
    }
    looklive();
    if (player.offset < e.bytes.size()) {
        while (player.offset < e.bytes.size() && keybufferroom()) {
            pushkey(static_cast<unsigned char>(e.bytes[player.offset++]));
        }
        if (player.offset == e.bytes.size() && e.bytes.back() == '\r') {
            advance(); // Enter ends the line read: it will not wait again
        }
        return;
    }
    // Every code of the line was read and it still waits: the window was
    // closed during it, and the run went on to its next key test.
    advance();
    if (!playing()) {
        closerun();
        return;
    }
    if (current().what != kind::close) {
        diverge("is closed");
        return;
    }
    if (player.holdend && player.played + 1 == player.log->events.size()) {
        advance(); // the line goes on live, where the recorded run was closed
        player.live->waitkey(inlinput);
        return;
    }
    const long long steps = current().steps;
    advance();
    closerun();
    setpollcountdown(steps + 1);
}

void closereplay() {
    if (playing() && !runclosed()) {
        player.next = player.log->events.end();
        player.played = player.log->events.size();
        player.diverged = true;
        std::fprintf(stderr, "%s: %s: the run ended before the replay did\n", player.program,
                     player.name.c_str());
    }
    player.live->close();
}

// The run's own notes (a save, a load) show as they would live, but a
// save the log served wrote nothing, and its note says so.
void statusreplay(const char *text) {
    if (!player.servedsave) {
        notelive(text);
        return;
    }
    player.servedsave = false;
    constexpr const char saved[] = "saved ";
    const std::string note =
        std::strncmp(text, saved, sizeof saved - 1) == 0
            ? "replayed save " + std::string(text + sizeof saved - 1) + " (no file written)"
            : "replayed: " + std::string(text);
    notelive(note.c_str());
}

bool loadreplay(const char *name, unsigned char *bytes, std::size_t capacity, std::size_t &size,
                bool &read, int &error) {
    if (!playing()) {
        return false;
    }
    const replayevent &e = current();
    read = false;
    if (e.what == kind::nofile) {
        error = e.error;
        advance();
        return true;
    }
    if (e.what != kind::file) {
        diverge("loads " + replayword(name));
        error = runstopped;
        return true;
    }
    if (e.bytes.size() > capacity) {
        diverge("reads at most " + std::to_string(capacity) + " bytes of " + replayword(name));
        error = runstopped;
        return true;
    }
    std::copy(e.bytes.begin(), e.bytes.end(), bytes);
    size = e.bytes.size();
    read = true;
    advance();
    return true;
}

bool savereplay(const char *name, bool &saved, int &error) {
    if (!playing()) {
        return false;
    }
    const replayevent &e = current();
    saved = false;
    if (e.what != kind::save || e.bytes != name) {
        diverge("saves " + replayword(name));
        error = runstopped;
        return true;
    }
    error = e.error;
    saved = e.error == 0;
    player.servedsave = true;
    advance();
    return true;
}

constexpr screendriver replay = {openreplay, pollreplay, waitreplay, closereplay, statusreplay};
constexpr fileserver replayfiles = {loadreplay, savereplay};

} // namespace

const screendriver *replaydriver(const replaylog &log, const std::string &name,
                                 const screendriver *live, replaypace pace, const char *program) {
    player = replayplayer{};
    player.program = program;
    player.log = &log;
    player.next = log.events.begin();
    player.name = name;
    player.live = live;
    player.pace = pace;
    servefiles(&replayfiles);
    return &replay;
}

bool replaydiverged() {
    return player.diverged;
}

void holdreplayend() {
    player.holdend = true;
}

void replaycutshort() {
    player.cut = true;
}

void followlivepace() {
    if (player.pace == replaypace::recorded) {
        player.pace = replaypace::live;
    }
}

bool replayrate(double &stepsasecond) {
    if (!player.log || !playing() || player.pace != replaypace::recorded) {
        return false;
    }
    const replayevent &e = current();
    const long long span = e.ms - player.lastms;
    stepsasecond = span > 0 ? static_cast<double>(e.steps) * 1000 / static_cast<double>(span) : 0;
    return true;
}

bool replayprogress(std::size_t &played, std::size_t &total) {
    if (!player.log || !playing()) {
        return false;
    }
    played = total = 0;
    std::size_t i = 0;
    for (const replayevent &e : player.log->events) {
        if (e.what == kind::key) {
            ++total;
            played += i < player.played;
        }
        ++i;
    }
    return true;
}
