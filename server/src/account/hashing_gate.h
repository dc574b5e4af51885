#pragma once
// Argon2id takes a core and 64 MiB for each password it hashes: at most one hash per core runs
// at a time, a few more wait their turn, and the rest are told to come back rather than pile up
// threads and memory (a registration storm is answered 503, not with a full machine).
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace server {

class HashingGate {
public:
    // slots 0: one per core; waiting: how many may queue behind them.
    explicit HashingGate(std::size_t slots = 0, std::size_t waiting = 0);

    // Runs work once a slot is free; false, without running it, when the queue is full.
    bool run(const std::function<void()>& work);
    // Hashes queued behind the running ones now.
    std::size_t queued() const;

private:
    std::size_t slots_;
    std::size_t mostWaiting_;
    mutable std::mutex lock_;
    std::condition_variable freed_;
    std::size_t running_ = 0;
    std::size_t waiting_ = 0;
};

} // namespace server
