// The socket login's growing delay per address: the doubling, forgiving, and a crowd of
// addresses that must not make it forget one that still counts.
#include "socket/login_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace server {
namespace {

using namespace std::chrono_literals;

TEST(LoginGuard, DoublesAfterTheFreeFailuresAndForgivesAfterAQuietSpell) {
    LoginGuard guard(LoginGuard::Limits{});
    const auto start = LoginGuard::Clock::time_point{} + 1h;
    for (int i = 0; i < 3; ++i) guard.recordFailure("192.0.2.7", start);
    EXPECT_EQ(guard.delayFor("192.0.2.7", start), 500ms);
    guard.recordFailure("192.0.2.7", start);
    EXPECT_EQ(guard.delayFor("192.0.2.7", start), 1000ms);
    EXPECT_EQ(guard.delayFor("192.0.2.7", start + 10min), 1000ms) << "the spell is not over yet";
    EXPECT_EQ(guard.delayFor("192.0.2.7", start + 10min + 1ms), 0ms);
}

TEST(LoginGuard, ACrowdOfLongQuietAddressesDoesNotMakeItForgetABusyOne) {
    LoginGuard guard(LoginGuard::Limits{});
    const auto now = LoginGuard::Clock::time_point{} + 1h;
    for (int i = 0; i < 5000; ++i) guard.recordFailure("quiet-" + std::to_string(i), now - 20min);
    for (int i = 0; i < 4; ++i) guard.recordFailure("busy", now);
    for (int i = 0; i < 5000; ++i) guard.recordFailure("crowd-" + std::to_string(i), now);
    EXPECT_EQ(guard.delayFor("busy", now), 1000ms);
    EXPECT_EQ(guard.delayFor("quiet-0", now), 0ms);
}

}  // namespace
}  // namespace server
