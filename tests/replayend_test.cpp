// A replay in a window: it stops short of the recorded run's end and hands
// the run to the live driver, says how far it has played, and notes a save
// it served as one that wrote nothing.
#include "replay/player.h"
#include "scenario/scenario.h"
#include "screen/driver.h"
#include "sim/runloop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The live driver: ends the run with Escape at its first ask, and keeps
// the notes it is given.
struct livestub {
    int asks = 0;
    bool progressafter = true; // what replayprogress said once the replay had played
    std::vector<std::string> notes;
};
livestub live;

void liveopen() {}
void livepoll() {
    std::size_t played = 0, total = 0;
    live.progressafter = replayprogress(played, total);
    if (live.asks++ == 0) {
        pushkey(27);
    }
    setpollcountdown(1);
}
void livewait(bool) {
    pushkey(27);
}
void liveclose() {}
void livenote(const char *text) {
    live.notes.emplace_back(text);
}
constexpr screendriver livedriver = {liveopen, livepoll, livewait, liveclose, livenote};

replayevent key(long long steps, int code, long long ms) {
    replayevent e{};
    e.what = replayevent::kind::key;
    e.steps = steps;
    e.code = code;
    e.ms = ms;
    return e;
}

replaylog recorded(const replayevent &last) {
    replaylog log;
    log.clock = 1000;
    log.args = {"5"};
    log.events.add(key(100, '6', 10));
    log.events.add(key(50, 's', 20));
    replayevent save{};
    save.what = replayevent::kind::save;
    save.bytes = "orbisavA";
    log.events.add(save);
    log.events.add(last);
    return log;
}

// Runs the replay of log; with hold, as a window plays it.
void play(const replaylog &log, const replayevent &last, bool hold) {
    live = livestub{};
    static simstate state;
    const screendriver *driver = replaydriver(log, "run.replay", &livedriver, replaypace::asfast);
    if (hold) {
        holdreplayend();
    }
    std::size_t played = 9, total = 9;
    EXPECT_TRUE(replayprogress(played, total));
    EXPECT_EQ(played, 0u);
    EXPECT_EQ(total, last.what == replayevent::kind::key ? 3u : 2u);
    const char *argv[] = {"flyby", "5"};
    installscenariokeys();
    EXPECT_EQ(runflyby(state, 2, argv, driver, static_cast<std::time_t>(log.clock)), 0);
    servefiles(nullptr);
}

} // namespace

TEST(ReplayEnd, AWindowReplayStopsShortOfTheRecordedEndAndGoesOnLive) {
    replayevent close{};
    close.what = replayevent::kind::close;
    close.steps = 30;
    close.ms = 40;
    for (const replayevent &end : {key(30, 'q', 40), close}) {
        play(recorded(end), end, true);
        EXPECT_FALSE(replaydiverged());
        EXPECT_GE(live.asks, 1) << "the live driver never took over";
        EXPECT_FALSE(live.progressafter) << "no progress once the replay has played";
        ASSERT_FALSE(live.notes.empty());
        EXPECT_EQ(live.notes.back(), "the replay has played: the keyboard is live");
    }
    // Played whole, as flyby-headless plays it: the recorded end ends it.
    play(recorded(key(30, 'q', 40)), key(30, 'q', 40), false);
    EXPECT_FALSE(replaydiverged());
    EXPECT_EQ(live.asks, 0);
}

TEST(ReplayEnd, AReplayedSaveSaysItWroteNothing) {
    play(recorded(key(30, 'q', 40)), key(30, 'q', 40), true);
    bool said = false;
    for (const std::string &note : live.notes) {
        said |= note == "replayed save orbisavA (no file written)";
        EXPECT_NE(note, "saved orbisavA");
    }
    EXPECT_TRUE(said);
}
