// Two real server processes on one database, as two would run behind one address: a guesser
// who takes turns between them still meets the growing wait, on either back end.
#include <algorithm>
#include <regex>
#include <string>

#include "../../support/server_process.h"
#include "../storage/test_database.h"
#include "socket_test_support.h"

namespace socket_test {
namespace {

// The longest wait a server's log tells of, in milliseconds; -1 when it tells of none.
long longestWait(const std::string& log)
{
    static const std::regex wait("waits ([0-9]+) ms");
    long longest = -1;
    for (auto found = std::sregex_iterator(log.begin(), log.end(), wait); found != std::sregex_iterator(); ++found)
        longest = std::max(longest, std::stol((*found)[1]));
    return longest;
}

class LoginDelayAcrossServers : public ::testing::TestWithParam<server::DatabaseKind> {
protected:
    test_support::ServerProcess::Options onTheSharedDatabase() const
    {
        return {{"--database", database.url()}, {"game"}, true};
    }

    server::testing::TestDatabase database{GetParam()};
};

TEST_P(LoginDelayAcrossServers, FailuresOnOneServerSlowTheNextLoginOnTheOther)
{
    test_support::ServerProcess first(onTheSharedDatabase());
    test_support::ServerProcess second(onTheSharedDatabase());
    std::string error;
    ASSERT_TRUE(first.start(error)) << error;
    ASSERT_TRUE(second.start(error)) << error;

    RawClient onFirst(first.port("game"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(onFirst.login("1", "guessed-ticket"), 3);
    RawClient onSecond(second.port("game"));
    EXPECT_EQ(onSecond.login("1", "guessed-ticket"), 3);

    // What is left of the half second after the third failure.
    EXPECT_GT(longestWait(second.log()), 300) << second.log() << "\n----\n" << first.log();
    EXPECT_LE(longestWait(second.log()), 500) << second.log();
    // The free failures were free on the first server too.
    EXPECT_EQ(longestWait(first.log()), -1) << first.log();
    EXPECT_TRUE(second.stop());
    EXPECT_TRUE(first.stop());
}

TEST_P(LoginDelayAcrossServers, TakingTurnsBetweenServersStillDoublesTheWait)
{
    test_support::ServerProcess first(onTheSharedDatabase());
    test_support::ServerProcess second(onTheSharedDatabase());
    std::string error;
    ASSERT_TRUE(first.start(error)) << error;
    ASSERT_TRUE(second.start(error)) << error;

    RawClient onFirst(first.port("game"));
    RawClient onSecond(second.port("game"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(onFirst.login("1", "guessed-ticket"), 3);
        EXPECT_EQ(onSecond.login("1", "guessed-ticket"), 3);
    }
    // Six failures in all, the last three each waiting twice as long as the one before
    // (0.5, 1 and 2 s): each server's own turns alone would have earned far less.
    EXPECT_GT(longestWait(second.log()), 1500) << second.log();
    EXPECT_LE(longestWait(second.log()), 2000) << second.log();
    EXPECT_GT(longestWait(first.log()), 700) << first.log();
    EXPECT_LE(longestWait(first.log()), 1000) << first.log();
    EXPECT_TRUE(second.stop());
    EXPECT_TRUE(first.stop());
}

INSTANTIATE_TEST_SUITE_P(Storage, LoginDelayAcrossServers, ::testing::ValuesIn(server::testing::allKinds()),
                         server::testing::kindName);

}  // namespace
}  // namespace socket_test
