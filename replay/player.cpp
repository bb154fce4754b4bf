// Plays a replay log into the key buffer: each key after its recorded
// number of failed key tests, each line's codes when the line is read, each
// load and save from its record. Once the log is played, every call goes to
// the live driver.
#include "replay/player.h"

#include "screen/driver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using kind = replayevent::kind;
using clocktype = std::chrono::steady_clock;

struct replayplayer {
    const replaylog *log;
    std::string name;
    const screendriver *live;
    replaypace pace;
    std::size_t next;   // event to play
    bool armed;         // owed holds the tests before events[next]
    long long owed;     // failed key tests still to hand out before it
    std::size_t offset; // codes of a line already typed
    long long lastms;   // time of the latest timed event played
    bool diverged;
    clocktype::time_point start;
    double notedms;  // when the live driver was last told that the replay plays
    bool holdend;    // the last event ended the recorded run: the run goes on live instead
    bool servedsave; // the latest save came from the log: its note says no file was written
};

replayplayer player;

bool playing() {
    return !player.diverged && player.next < player.log->events.size();
}

const replayevent &current() {
    return player.log->events[player.next];
}

const char *kindname(kind what) {
    switch (what) {
    case kind::key:
        return "key";
    case kind::line:
        return "line";
    case kind::file:
        return "file";
    case kind::nofile:
        return "nofile";
    case kind::save:
        return "save";
    case kind::close:
        return "close";
    }
    return "record";
}

// The run asked for something the log does not hold here: say so and end
// the run, since nothing after this point could follow the recording.
void diverge(const char *asked) {
    const int lineno = playing() ? current().lineno : 0;
    if (playing()) {
        std::fprintf(stderr,
                     "flyby: %s: line %d: the run asks for a %s where the replay has a %s\n",
                     player.name.c_str(), lineno, asked, kindname(current().what));
    } else {
        std::fprintf(stderr, "flyby: %s: the run ended before the replay did\n",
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
    ++player.next;
    player.armed = false;
    player.offset = 0;
    if (!playing() && !player.diverged) {
        notelive("the replay has played: the keyboard is live");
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
        diverge("key");
        return;
    }
    if (!player.armed) {
        player.owed = e.steps;
        player.armed = true;
    }
    if (player.owed == 0) {
        if (player.holdend && player.next + 1 == player.log->events.size()) {
            advance(); // the end of the recorded run is not played
            setpollcountdown(1);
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
        diverge(inlinput ? "line" : "key");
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
        diverge("close");
        return;
    }
    if (player.holdend && player.next + 1 == player.log->events.size()) {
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
        player.next = player.log->events.size();
        player.diverged = true;
        std::fprintf(stderr, "flyby: %s: the run ended before the replay did\n",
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
                int &error, bool &read) {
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
    if (e.what != kind::file || e.bytes.size() > capacity) {
        diverge("file");
        error = ECANCELED;
        return true;
    }
    static_cast<void>(name); // the line before it named the file, and was checked then
    std::copy(e.bytes.begin(), e.bytes.end(), bytes);
    size = e.bytes.size();
    read = true;
    advance();
    return true;
}

bool savereplay(const char *name, int &error, bool &saved) {
    if (!playing()) {
        return false;
    }
    const replayevent &e = current();
    saved = false;
    if (e.what != kind::save || e.bytes != name) {
        diverge("save");
        error = ECANCELED;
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
                                 const screendriver *live, replaypace pace) {
    player = replayplayer{};
    player.log = &log;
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

void followlivepace() {
    if (player.pace == replaypace::recorded) {
        player.pace = replaypace::live;
    }
}

bool replayprogress(std::size_t &played, std::size_t &total) {
    if (!player.log || !playing()) {
        return false;
    }
    played = total = 0;
    const std::vector<replayevent> &events = player.log->events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].what == kind::key) {
            ++total;
            played += i < player.next;
        }
    }
    return true;
}
