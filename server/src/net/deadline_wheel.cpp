#include "net/deadline_wheel.h"

#include <algorithm>

namespace server {
namespace {

// Deadlines further out than the slots reach wait in their slot for a later round.
constexpr std::size_t kSlots = 256;

} // namespace

DeadlineWheel::DeadlineWheel(boost::asio::io_context& context, std::chrono::milliseconds tick)
        : timer_(context), tick_(std::max<Clock::duration>(tick, std::chrono::milliseconds(1))), origin_(Clock::now()),
          slots_(kSlots)
{}

std::int64_t DeadlineWheel::tickOf(Clock::time_point at) const { return (at - origin_) / tick_; }

void DeadlineWheel::watch(std::weak_ptr<Watched> watched, Clock::time_point due)
{
    place(Entry{std::move(watched), due});
    arm();
}

void DeadlineWheel::place(Entry entry)
{
    // Rounded up, so nothing is asked before its time; never into a slot already passed.
    const std::int64_t tick = std::max(tickOf(entry.due) + 1, done_ + 1);
    slots_[std::size_t(tick) % kSlots].push_back(std::move(entry));
    ++count_;
}

void DeadlineWheel::arm()
{
    if (armed_ || count_ == 0) return;
    armed_ = true;
    timer_.expires_at(origin_ + (done_ + 1) * tick_);
    timer_.async_wait([this](const boost::system::error_code& error) {
        armed_ = false;
        if (!error) turn();
    });
}

void DeadlineWheel::turn()
{
    const Clock::time_point now = Clock::now();
    const std::int64_t upTo = tickOf(now);
    // After a long stall every slot is looked at once, not once per missed tick.
    const std::int64_t from = std::max(done_ + 1, upTo - std::int64_t(kSlots) + 1);
    std::vector<Entry> due;
    for (std::int64_t tick = from; tick <= upTo; ++tick) {
        std::vector<Entry> slot;
        slot.swap(slots_[std::size_t(tick) % kSlots]);
        count_ -= slot.size();
        for (auto& entry : slot) due.push_back(std::move(entry));
    }
    done_ = std::max(done_, upTo);
    for (auto& entry : due) {
        if (entry.due > now) {
            place(std::move(entry));
            continue;
        }
        auto watched = entry.watched.lock();
        if (!watched) continue;
        if (auto next = watched->deadlineDue(now)) place(Entry{std::move(entry.watched), *next});
    }
    arm();
}

void DeadlineWheel::clear()
{
    for (auto& slot : slots_) slot.clear();
    count_ = 0;
    timer_.cancel();
}

} // namespace server
