#pragma once
// Deadlines for the many connections of one I/O thread without a timer each: one timer ticks
// while anything is watched, and a tick looks only at what fell due in its slot. A watched
// object is asked when its time comes; it checks itself (when it last heard from its peer,
// whether it said hello) and answers when to ask again, or nothing once it is done. So a
// connection that talks costs nothing until its deadline, and an idle one a look per deadline.
//
// Used on the thread that runs its context only.
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace server {

class DeadlineWheel {
public:
    using Clock = std::chrono::steady_clock;

    class Watched {
    public:
        virtual ~Watched() = default;
        // Called at or up to a tick after the time it asked for; the next time to be asked.
        virtual std::optional<Clock::time_point> deadlineDue(Clock::time_point now) = 0;
    };

    // tick: how late a deadline may be seen.
    DeadlineWheel(boost::asio::io_context& context, std::chrono::milliseconds tick);
    DeadlineWheel(const DeadlineWheel&) = delete;
    DeadlineWheel& operator=(const DeadlineWheel&) = delete;

    void watch(std::weak_ptr<Watched> watched, Clock::time_point due);
    std::size_t watchedCount() const { return count_; }
    // Forgets everything and stops the timer.
    void clear();

private:
    struct Entry {
        std::weak_ptr<Watched> watched;
        Clock::time_point due;
    };

    std::int64_t tickOf(Clock::time_point at) const;
    void place(Entry entry);
    void arm();
    void turn();

    boost::asio::steady_timer timer_;
    Clock::duration tick_;
    Clock::time_point origin_;
    std::vector<std::vector<Entry>> slots_;
    // The last tick whose slot was looked at.
    std::int64_t done_ = 0;
    std::size_t count_ = 0;
    bool armed_ = false;
};

} // namespace server
