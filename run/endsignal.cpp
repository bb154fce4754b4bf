// The signals that end a run, noted for the key reads.
#include "run/endsignal.h"

#include "screen/driver.h"
#include "screen/endsignals.h"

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
    for (const int signal : endsignals) {
        sigaction(signal, &action, nullptr);
    }
}

bool endsignalled() {
    return signalled != 0;
}
