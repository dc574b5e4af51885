// A second login on one server process must reach the process holding the first session; the
// notifications between connections are how it travels.
#include <gtest/gtest.h>

#include <thread>

#include "test_database.h"

namespace server::testing {
namespace {

class StorageNotifications : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        listener = store.connect();
        ASSERT_TRUE(listener);
        ASSERT_TRUE(listener->listen("kick", [this](const std::string& payload) { received.push_back(payload); }));
    }

    // Polls until count notifications arrived or nothing more comes for a long while; a
    // notification is asynchronous on PostgreSQL, so one short poll could miss it.
    void receive(std::size_t wanted) {
        while (received.size() < wanted && listener->poll(5000) > 0) {
        }
    }

    std::unique_ptr<Database> listener;
    std::vector<std::string> received;
};

TEST_P(StorageNotifications, APayloadReachesAListenerOnAnotherConnection) {
    ASSERT_TRUE(db->notify("kick", "player 'tomte' logged in elsewhere"));
    receive(1);
    EXPECT_EQ(received, (std::vector<std::string>{"player 'tomte' logged in elsewhere"}));
}

TEST_P(StorageNotifications, NothingArrivesBeforePollAndPollReturnsNothingWhenQuiet) {
    ASSERT_TRUE(db->notify("kick", "a"));
    EXPECT_TRUE(received.empty());
    receive(1);
    EXPECT_EQ(listener->poll(0), 0);
    EXPECT_EQ(received.size(), 1u);
}

TEST_P(StorageNotifications, OnlyTheListenedChannelIsDelivered) {
    ASSERT_TRUE(db->notify("scores", "ignored"));
    ASSERT_TRUE(db->notify("kick", "wanted"));
    receive(1);
    EXPECT_EQ(listener->poll(50), 0);
    EXPECT_EQ(received, (std::vector<std::string>{"wanted"}));
}

TEST_P(StorageNotifications, PayloadsArriveInTheOrderSent) {
    for (const char* payload : {"1", "2", "3"}) ASSERT_TRUE(db->notify("kick", payload));
    receive(3);
    EXPECT_EQ(received, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_P(StorageNotifications, ANotificationInATransactionLeavesOnlyWhenItCommits) {
    run("CREATE TABLE sessions (name TEXT)");
    EXPECT_FALSE(db->transaction([&] {
        db->notify("kick", "rolled back");
        return false;
    }));
    EXPECT_TRUE(db->transaction([&] {
        db->notify("kick", "committed");
        EXPECT_EQ(listener->poll(50), 0);
        return true;
    }));
    receive(1);
    EXPECT_EQ(listener->poll(50), 0);
    EXPECT_EQ(received, (std::vector<std::string>{"committed"}));
}

TEST_P(StorageNotifications, PollWaitsForANotificationSentMeanwhile) {
    std::thread sender([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        db->notify("kick", "late");
    });
    receive(1);
    sender.join();
    EXPECT_EQ(received, (std::vector<std::string>{"late"}));
}

TEST_P(StorageNotifications, EveryListeningConnectionHearsIt) {
    auto second = store.connect();
    ASSERT_TRUE(second);
    std::vector<std::string> heard;
    ASSERT_TRUE(second->listen("kick", [&](const std::string& payload) { heard.push_back(payload); }));
    ASSERT_TRUE(db->notify("kick", "everyone"));
    receive(1);
    while (heard.empty() && second->poll(5000) > 0) {
    }
    EXPECT_EQ(received, (std::vector<std::string>{"everyone"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"everyone"}));
}

TEST_P(StorageNotifications, AConnectionHearsItsOwnNotifications) {
    ASSERT_TRUE(listener->notify("kick", "self"));
    receive(1);
    EXPECT_EQ(received, (std::vector<std::string>{"self"}));
}

TEST_P(StorageNotifications, AnotherDatabaseDoesNotHearIt) {
    TestDatabase elsewhere(GetParam());
    auto stranger = elsewhere.connect();
    ASSERT_TRUE(stranger);
    bool heard = false;
    ASSERT_TRUE(stranger->listen("kick", [&](const std::string&) { heard = true; }));
    ASSERT_TRUE(db->notify("kick", "only here"));
    receive(1);
    EXPECT_EQ(stranger->poll(50), 0);
    EXPECT_FALSE(heard);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageNotifications, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
