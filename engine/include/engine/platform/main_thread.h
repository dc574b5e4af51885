#pragma once
// Work handed to the main thread from any thread (network answers, socket messages). It runs at
// the start of the director's next step, in the order it was queued.
#include <functional>

namespace engine {

void runOnMainThread(std::function<void()> work);

} // namespace engine
