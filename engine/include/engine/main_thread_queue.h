#pragma once
// Work handed to the main thread from any thread (network answers, socket messages). The
// director runs the queue at the start of every step, in the order the work was queued.
#include <functional>

namespace engine {

void runOnMainThread(std::function<void()> work);
// Runs what is queued now; work queued by the running work waits for the next drain.
void drainMainThreadQueue();

} // namespace engine
