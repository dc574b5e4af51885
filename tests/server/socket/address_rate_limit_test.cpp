/*
 * Checks how long an address that calls too often is told to wait, at time points the tests make
 * up, so nothing sleeps. A parameterised test spends a burst and then asks once more a little
 * later. Two plain tests check that addresses are counted apart and that a crowd of quiet ones
 * does not wipe out the count of a busy one.
 */
#include "socket/address_rate_limit.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using namespace std::chrono_literals;

struct RateCase {
    const char* name;
    int perMinute;
    int burstTaken;                  // calls made at once from a quiet start
    std::chrono::seconds laterBy;    // then one more call this much later
    std::chrono::seconds expected;   // what that call is told to wait
};

class AddressRateLimitTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(AddressRateLimitTest, AQuietAddressMayBurstThenWaitsForTheRefill) {
    const RateCase& c = GetParam();
    AddressRateLimit limit(c.perMinute);
    const auto start = AddressRateLimit::Clock::time_point{} + 1h;
    for (int i = 0; i < c.burstTaken; ++i) ASSERT_EQ(limit.retryAfter("192.0.2.7", start), 0s) << i;
    EXPECT_EQ(limit.retryAfter("192.0.2.7", start + c.laterBy), c.expected);
}

// At 3 a minute one call comes back every 20 s. After a burst of 3 the next waits 20 s; asked 15 s
// later it waits 5 s, and at 20 s it passes.
INSTANTIATE_TEST_SUITE_P(
    Rates, AddressRateLimitTest,
    ::testing::Values(RateCase{"WithinTheBurst", 3, 2, 0s, 0s},
                      RateCase{"PastTheBurstWaitsForOneRefill", 3, 3, 0s, 20s},
                      RateCase{"PartOfTheRefillCounts", 3, 3, 15s, 5s},
                      RateCase{"AFullRefillLetsItThrough", 3, 3, 20s, 0s},
                      RateCase{"AShortWaitIsRoundedUpNotDown", 60, 60, 0s, 1s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressRateLimit, OneAddressPastItsCapLeavesTheOthersAlone) {
    AddressRateLimit limit(1);
    const auto now = AddressRateLimit::Clock::time_point{} + 1h;
    EXPECT_EQ(limit.retryAfter("192.0.2.7", now), 0s);
    EXPECT_GT(limit.retryAfter("192.0.2.7", now), 0s);
    EXPECT_EQ(limit.retryAfter("192.0.2.8", now), 0s);
    EXPECT_EQ(limit.retryAfter("::1", now), 0s);
}

TEST(AddressRateLimit, ForgettingQuietAddressesKeepsTheBusyOnesCapped) {
    AddressRateLimit limit(1);
    const auto now = AddressRateLimit::Clock::time_point{} + 1h;
    EXPECT_EQ(limit.retryAfter("busy", now), 0s);
    // Two minutes back, at 1 a minute, these have refilled by now, so dropping them loses nothing;
    // busy has just spent its call and must still wait.
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(limit.retryAfter("quiet-" + std::to_string(i), now - 2min), 0s);
    EXPECT_GT(limit.retryAfter("busy", now), 0s);
}

}  // namespace
}  // namespace server
