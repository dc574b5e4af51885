#pragma once
// SIGTERM and SIGINT end the server cleanly. They are blocked in every thread (construct this
// before any thread starts, so the threads inherit the mask) and taken by wait() on the main
// thread, which then stops the services in order.
#include <csignal>

namespace server {

class StopSignals {
public:
    StopSignals();
    // Returns the signal that asked the server to stop.
    int wait();

private:
    sigset_t signals_;
};

}  // namespace server
