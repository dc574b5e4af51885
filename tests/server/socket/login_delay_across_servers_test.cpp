// Two real server processes on one database, as two would run behind one address: a guesser
// who takes turns between them still meets the growing wait, on either back end.
#include <string>

#include "../../support/server_process.h"
#include "../storage/test_database.h"
#include "socket_test_support.h"

namespace socket_test {
namespace {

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

    EXPECT_NE(second.log().find("login from 127.0.0.1 waits 500 ms"), std::string::npos) << second.log();
    // The free failures were free on the first server too.
    EXPECT_EQ(first.log().find("waits"), std::string::npos) << first.log();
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
    // Six failures in all: each server's own turns alone would have earned half the wait.
    EXPECT_NE(second.log().find("login from 127.0.0.1 waits 1000 ms"), std::string::npos) << second.log();
    EXPECT_NE(first.log().find("login from 127.0.0.1 waits 500 ms"), std::string::npos) << first.log();
    EXPECT_TRUE(second.stop());
    EXPECT_TRUE(first.stop());
}

INSTANTIATE_TEST_SUITE_P(Storage, LoginDelayAcrossServers, ::testing::ValuesIn(server::testing::allKinds()),
                         server::testing::kindName);

}  // namespace
}  // namespace socket_test
