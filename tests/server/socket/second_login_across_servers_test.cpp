// Two game servers on one database, as two processes would run behind one address: a player
// who logs in on the second is pushed off the first, on either back end.
#include "../storage/test_database.h"
#include "socket_test_support.h"

namespace socket_test {
namespace {

class SecondLoginAcrossServers : public ::testing::TestWithParam<server::DatabaseKind> {
protected:
    std::unique_ptr<server::SocketServer> startOn(server::testing::TestDatabase& shared)
    {
        auto started = std::make_unique<server::SocketServer>(
            [this] { return std::make_unique<FakeServices>(store); }, testLimits(),
            [](const std::string&) {});
        std::string error;
        EXPECT_TRUE(started->start("127.0.0.1", 0, error, shared.connect())) << error;
        return started;
    }

    FakeStore store;
    server::testing::TestDatabase database{GetParam()};
};

TEST_P(SecondLoginAcrossServers, PushesLoggedOnElsewhereToTheOtherServersSession)
{
    store.tickets["norrik"] = "ticket-of-norrik";
    auto first = startOn(database);
    auto second = startOn(database);
    RawClient onFirst(first->port());
    ASSERT_EQ(onFirst.login("norrik", "ticket-of-norrik"), 1);
    RawClient onSecond(second->port());
    ASSERT_EQ(onSecond.login("norrik", "ticket-of-norrik"), 1);
    EXPECT_TRUE(onFirst.receiveCommand(15));
    EXPECT_TRUE(onFirst.closedByServer());
    // The server the player came to keeps it.
    onSecond.send(2);
    EXPECT_TRUE(onSecond.receiveCommand(2));
    EXPECT_EQ(second->onlineCount(), 1u);
    second->stop();
    first->stop();
}

TEST_P(SecondLoginAcrossServers, LeavesOtherPlayersAlone)
{
    store.tickets["norrik"] = "ticket-of-norrik";
    store.tickets["holly"] = "ticket-of-holly";
    auto first = startOn(database);
    auto second = startOn(database);
    RawClient holly(first->port());
    ASSERT_EQ(holly.login("holly", "ticket-of-holly"), 1);
    RawClient norrik(second->port());
    ASSERT_EQ(norrik.login("norrik", "ticket-of-norrik"), 1);
    holly.send(2);
    auto answer = holly.receiveCommand(2);
    EXPECT_TRUE(answer);
    EXPECT_EQ(first->onlineCount(), 1u);
    second->stop();
    first->stop();
}

INSTANTIATE_TEST_SUITE_P(Storage, SecondLoginAcrossServers, ::testing::ValuesIn(server::testing::allKinds()),
                         server::testing::kindName);

}  // namespace
}  // namespace socket_test
