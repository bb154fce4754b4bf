// The signals that end a run, noted for the key reads.
#include "run/endsignal.h"

#include "screen/driver.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t signalled;

void onendsignal(int) {
    signalled = 1;
    askclose();
}

} // namespace

void catchendsignals() {
    struct sigaction action {};
    action.sa_handler = onendsignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    constexpr int signals[] = {SIGTERM, SIGHUP, SIGINT};
    for (const int signal : signals) {
        sigaction(signal, &action, nullptr);
    }
}

bool endsignalled() {
    return signalled != 0;
}
