// Argon2id hashes one per slot at a time, a few waiting, the rest told to come back.
#include "account/hashing_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace server {
namespace {

TEST(HashingGate, RunsAtMostItsSlotsAtOnceAndTurnsAwayWhatTheQueueCannotHold)
{
    HashingGate gate(2, 3);
    std::atomic<int> running{0}, most{0}, ran{0}, turnedAway{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 12; ++i)
        callers.emplace_back([&] {
            const bool taken = gate.run([&] {
                most = std::max(most.load(), ++running);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                --running;
                ++ran;
            });
            if (!taken) ++turnedAway;
        });
    for (auto& caller : callers) caller.join();
    EXPECT_LE(most.load(), 2);
    EXPECT_GE(ran.load(), 5) << "two running and three waiting were all served";
    EXPECT_EQ(ran.load() + turnedAway.load(), 12);
    EXPECT_GT(turnedAway.load(), 0);
    EXPECT_EQ(gate.queued(), 0u);
}

} // namespace
} // namespace server
