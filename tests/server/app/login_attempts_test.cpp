// The login counts every server process shares: free turns, then a doubling wait; a turn per
// address and per name at once; counted before the check, so racing guesses cannot outrun it;
// forgiven only by a quiet spell.
#include "app/login_attempts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../storage/test_database.h"

namespace server::testing {
namespace {

using std::chrono::milliseconds;

class LoginAttemptsTest : public ::testing::TestWithParam<DatabaseKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db);
        std::string error;
        ASSERT_TRUE(db->migrate(LoginAttempts::migrations(), error)) << error;
    }

    LoginAttempts attempts(Database& connection)
    {
        return LoginAttempts(connection, policy, [this] { return now.load(); });
    }

    LoginAttemptPolicy policy{3, milliseconds(500), milliseconds(4000), milliseconds(60000)};
    TestDatabase database{GetParam()};
    std::unique_ptr<Database> db = database.connect();
    std::atomic<std::int64_t> now{1'800'000'000'000};
};

TEST_P(LoginAttemptsTest, FreeTurnsThenAWaitThatDoublesUpToItsCeiling)
{
    auto guard = attempts(*db);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guard.take({"game-address:192.0.2.7"}), milliseconds(0)) << i;
    const milliseconds expected[] = {milliseconds(500), milliseconds(1000), milliseconds(2000), milliseconds(4000),
                                     milliseconds(4000)};
    for (const milliseconds wait : expected) {
        EXPECT_EQ(guard.take({"game-address:192.0.2.7"}), wait);
        now += 100;
        EXPECT_EQ(guard.take({"game-address:192.0.2.7"}), wait - milliseconds(100)) << "a refused try counts nothing";
        now += wait.count() - 100;
        EXPECT_EQ(guard.take({"game-address:192.0.2.7"}), milliseconds(0));
    }
    EXPECT_EQ(guard.take({"game-address:192.0.2.8"}), milliseconds(0)) << "another address has its own turns";
}

TEST_P(LoginAttemptsTest, OnlyAQuietSpellForgives)
{
    auto guard = attempts(*db);
    const std::vector<std::string> keys = {"game-address:192.0.2.7", "game-name:17"};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(guard.take(keys), milliseconds(0));
    // The guesser's own right ticket gives its own turn back, not the failures before it.
    ASSERT_EQ(guard.take(keys), milliseconds(500));
    now += 500;
    ASSERT_EQ(guard.take(keys), milliseconds(0));
    ASSERT_TRUE(guard.giveBack(keys));
    EXPECT_EQ(guard.take(keys), milliseconds(500));
    now += policy.forgetAfter.count();
    EXPECT_EQ(guard.take(keys), milliseconds(0));
    EXPECT_EQ(guard.take(keys), milliseconds(0));
}

TEST_P(LoginAttemptsTest, TheAddressAndTheNameTakeTheirTurnsTogetherOrNotAtAll)
{
    auto guard = attempts(*db);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(guard.take({"account-name:ann"}), milliseconds(0));
    // From a fresh address the name still waits; and the address's turn is not spent on it.
    EXPECT_EQ(guard.take({"account-address:192.0.2.9", "account-name:ann"}), milliseconds(500));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guard.take({"account-address:192.0.2.9"}), milliseconds(0)) << i;
    EXPECT_EQ(guard.take({"account-address:192.0.2.9"}), milliseconds(500));
}

TEST_P(LoginAttemptsTest, ParallelGuessesFromManyConnectionsGetOnlyTheFreeTurns)
{
    constexpr int kThreads = 8;
    constexpr int kGuessesEach = 25; // 200 guesses in all
    std::atomic<int> checked{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> guessers;
    for (int t = 0; t < kThreads; ++t) {
        guessers.emplace_back([&] {
            auto connection = database.connect();
            auto guard = attempts(*connection);
            for (int i = 0; i < kGuessesEach; ++i) {
                const auto wait = guard.take({"account-address:192.0.2.7", "account-name:ann"});
                if (!wait) ++failures;
                else if (wait->count() == 0) ++checked;
            }
        });
    }
    for (auto& guesser : guessers) guesser.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(checked.load(), policy.freeTurns);
}

INSTANTIATE_TEST_SUITE_P(Storage, LoginAttemptsTest, ::testing::ValuesIn(allKinds()), kindName);

} // namespace
} // namespace server::testing
