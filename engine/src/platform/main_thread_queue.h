#pragma once
// Running the queued work is the director's job at the start of every step; only tests that
// stand in for the director drain the queue themselves.
#include "engine/platform/main_thread.h"

namespace engine {

// Runs what is queued now; work queued by the running work waits for the next drain.
void drainMainThreadQueue();

} // namespace engine
