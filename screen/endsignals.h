// The signals that end a run, and the threads beside the flight that leave
// them to it.
#pragma once

#include <csignal>
#include <pthread.h>

// SIGTERM, SIGHUP and SIGINT: the run catches them (run/endsignal.h).
inline constexpr int endsignals[] = {SIGTERM, SIGHUP, SIGINT};

// What a thread beside the flight (the GIF's encoder, the trace's writer)
// does first: the signals that end a run are left to the flight's thread,
// whose key tests look for them.
inline void leaveendsignals() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : endsignals) {
        sigaddset(&blocked, signal);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}
