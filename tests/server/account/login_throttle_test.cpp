// The login throttle: free first failures, doubling waits and forgiving.
#include "account/login_throttle.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using namespace std::chrono_literals;

class LoginThrottleTest : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point now_{};
    LoginThrottle throttle_{LoginThrottlePolicy{3, 2s, 16s, 1h}, [this] { return now_; }};

    void fail(int times) {
        for (int i = 0; i < times; ++i) throttle_.failed("holly");
    }
};

TEST_F(LoginThrottleTest, TheFirstFailuresCostNothing) {
    fail(2);
    EXPECT_EQ(throttle_.waitFor("holly"), 0s);
}

TEST_F(LoginThrottleTest, EveryFurtherFailureDoublesTheWaitUpToTheCeiling) {
    const std::pair<int, std::chrono::seconds> expected[] = {{3, 2s}, {4, 4s}, {5, 8s}, {6, 16s}, {7, 16s}, {12, 16s}};
    int failures = 0;
    for (const auto& [after, wait] : expected) {
        fail(after - failures);
        failures = after;
        EXPECT_EQ(throttle_.waitFor("holly"), wait) << after << " failures";
    }
}

TEST_F(LoginThrottleTest, TheWaitRunsDownWithTime) {
    fail(4);
    now_ += 1500ms;
    EXPECT_EQ(throttle_.waitFor("holly"), 3s);  // rounded up: never "wait 0 seconds"
    now_ += 2500ms;
    EXPECT_EQ(throttle_.waitFor("holly"), 0s);
}

TEST_F(LoginThrottleTest, ASuccessOrALongQuietForgives) {
    fail(5);
    throttle_.succeeded("holly");
    EXPECT_EQ(throttle_.waitFor("holly"), 0s);
    fail(5);
    now_ += 1h;
    EXPECT_EQ(throttle_.waitFor("holly"), 0s);
    throttle_.failed("holly");
    EXPECT_EQ(throttle_.waitFor("holly"), 0s);  // counting starts over
}

TEST_F(LoginThrottleTest, KeysAreCountedApart) {
    fail(5);
    EXPECT_EQ(throttle_.waitFor("ivy"), 0s);
}

}  // namespace
}  // namespace server
