/*
 * Blocks SIGTERM and SIGINT in the constructing thread, so that they stay pending until wait()
 * takes one with sigwait.
 */
#include "app/stop_signals.h"

#include <pthread.h>

namespace server {

StopSignals::StopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

int StopSignals::wait() {
    int received = 0;
    while (sigwait(&signals_, &received) != 0) {
    }
    return received;
}

}  // namespace server
