// The per-thread deadline wheel: each watched object is asked at its time, not before and not
// much after, again when it asks for it, and never once it is gone.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <vector>

#include "net/deadline_wheel.h"

namespace {

using namespace std::chrono_literals;
using Clock = server::DeadlineWheel::Clock;

class Recorder : public server::DeadlineWheel::Watched {
public:
    explicit Recorder(std::vector<Clock::duration> again) : again_(std::move(again)) {}
    std::optional<Clock::time_point> deadlineDue(Clock::time_point now) override
    {
        asked.push_back(now);
        if (asked.size() > again_.size()) return std::nullopt;
        return now + again_[asked.size() - 1];
    }
    std::vector<Clock::time_point> asked;

private:
    std::vector<Clock::duration> again_;
};

TEST(DeadlineWheel, AsksEachAtItsTimeAgainWhenItWantsAndStopsWhenToldNothing)
{
    boost::asio::io_context context;
    server::DeadlineWheel wheel(context, 10ms);
    const auto start = Clock::now();
    auto soon = std::make_shared<Recorder>(std::vector<Clock::duration>{30ms});
    auto later = std::make_shared<Recorder>(std::vector<Clock::duration>{});
    wheel.watch(soon, start + 20ms);
    wheel.watch(later, start + 120ms);
    context.run_for(400ms);
    ASSERT_EQ(soon->asked.size(), 2u);
    EXPECT_GE(soon->asked[0] - start, 20ms);
    EXPECT_LT(soon->asked[0] - start, 120ms);
    EXPECT_GE(soon->asked[1] - soon->asked[0], 30ms);
    ASSERT_EQ(later->asked.size(), 1u);
    EXPECT_GE(later->asked[0] - start, 120ms);
    // With nothing left to watch the timer stops, so the context runs out of work.
    EXPECT_EQ(wheel.watchedCount(), 0u);
    EXPECT_TRUE(context.stopped());
}

TEST(DeadlineWheel, ForgetsWhatIsGoneAndReachesPastOneTurnOfItsSlots)
{
    boost::asio::io_context context;
    server::DeadlineWheel wheel(context, 1ms);
    const auto start = Clock::now();
    auto gone = std::make_shared<Recorder>(std::vector<Clock::duration>{});
    auto far = std::make_shared<Recorder>(std::vector<Clock::duration>{});
    wheel.watch(gone, start + 5ms);
    // Beyond the 256 slots of 1 ms: it waits out the turns it is not due in.
    wheel.watch(far, start + 300ms);
    gone.reset();
    context.run_for(600ms);
    ASSERT_EQ(far->asked.size(), 1u);
    EXPECT_GE(far->asked[0] - start, 300ms);
    EXPECT_EQ(wheel.watchedCount(), 0u);
}

} // namespace
