// The server opens one connection per worker thread; their writes must neither collide into
// errors nor lose each other.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_database.h"

namespace server::testing {
namespace {

class StorageConcurrency : public StorageTest {};

TEST_P(StorageConcurrency, WritersOnSeveralThreadsAllLand) {
    run("CREATE TABLE scores (player BIGINT NOT NULL, score BIGINT NOT NULL)");
    run("CREATE TABLE totals (id BIGINT PRIMARY KEY, submitted BIGINT NOT NULL)");
    run("INSERT INTO totals (id, submitted) VALUES (1, 0)");

    constexpr int kThreads = 8;
    constexpr int kWritesEach = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            auto connection = store.connect();
            if (!connection) {
                ++failures;
                return;
            }
            for (int i = 0; i < kWritesEach; ++i) {
                const bool written = connection->transaction([&] {
                    return connection->query("INSERT INTO scores (player, score) VALUES (?, ?)",
                                             {std::int64_t{t}, std::int64_t{i}})
                               .ok &&
                           connection->query("UPDATE totals SET submitted = submitted + 1 WHERE id = 1").ok;
                });
                if (!written) ++failures;
                // Plain statements outside a transaction must wait their turn too.
                if (!connection->query("SELECT COUNT(*) FROM scores WHERE player = ?", {std::int64_t{t}})) ++failures;
            }
        });
    }
    for (auto& writer : writers) writer.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count("scores"), kThreads * kWritesEach);
    EXPECT_EQ(run("SELECT submitted FROM totals").rows.at(0).integer(0), kThreads * kWritesEach);
}

TEST_P(StorageConcurrency, ConnectionsOpeningTogetherAllGetTheSchema) {
    constexpr int kThreads = 6;
    const std::vector<Migration> steps = {
        {100, "CREATE TABLE players (name TEXT PRIMARY KEY)", ""},
        {101, "INSERT INTO players (name) VALUES ('first')", ""},
    };
    std::atomic<int> failures{0};
    std::vector<std::thread> starters;
    for (int t = 0; t < kThreads; ++t) {
        starters.emplace_back([&] {
            auto connection = store.connect();
            std::string error;
            if (!connection || !connection->migrate(steps, error)) ++failures;
        });
    }
    for (auto& starter : starters) starter.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count("players"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageConcurrency, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
