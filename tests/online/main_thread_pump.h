#pragma once
// Waiting for a real server's answers: they arrive on the network thread and reach the game
// only through the main-thread queue.
#include <chrono>
#include <thread>

#include "platform/main_thread_queue.h"

// Runs the main-thread queue until done() holds; the bound only keeps a broken exchange from
// hanging the run.
template <typename Done>
bool pumpUntil(Done done)
{
    for (int i = 0; i < 1000 && !done(); ++i) {
        engine::drainMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}
