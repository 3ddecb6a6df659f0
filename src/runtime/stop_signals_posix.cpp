/*
 * Keeps stop signals pending by blocking them, then restores the saved mask.
 */
#include "runtime/stop_signals.h"

#include <csignal>

namespace {

sigset_t before_hold;
bool holding = false;

}  // namespace

void hold_stop_signals() {
    // A second block would save the already blocked mask, and release would then unblock nothing.
    if (holding) return;
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    holding = sigprocmask(SIG_BLOCK, &stops, &before_hold) == 0;
}

void release_stop_signals() {
    if (!holding) return;
    holding = false;
    static_cast<void>(sigprocmask(SIG_SETMASK, &before_hold, nullptr));
}
