// Every account action against a database that gives way at each of its statements in turn:
// the answer is always the storage error (503, "STORAGE"), never a refusal of the player's,
// and nothing the action meant to write is left half written.
#include <string>
#include <vector>

#include "../storage/failing_database.h"
#include "account_fixture.h"

namespace server::testing {
namespace {

const std::vector<std::string> kAccountTables = {"account_users", "account_sessions", "account_oauth",
                                                 "account_progress"};

class AccountStorageFailure : public AccountTest {};

TEST_P(AccountStorageFailure, EveryActionAnswersTheStorageErrorAndLeavesNothingHalfWritten)
{
    const Answer holly = registerAs("holly", "mistletoe");
    ASSERT_TRUE(holly.success);
    verifier_->add("token-holly", {"2001", "Holly"});
    verifier_->add("token-new", {"2002", "New"});
    ASSERT_TRUE(connectFacebook(holly.session, "token-holly").success);
    ASSERT_TRUE(call("game/save-progress", {{"session", holly.session}, {"data", "AAEC"}}).success);
    const Answer ivy = registerAs("ivy", "mistletoe");
    ASSERT_TRUE(ivy.success);

    const std::vector<std::pair<std::string, RequestFields>> actions = {
        {"account/register", {{"username", "elf"}, {"password", "mistletoe"}, {"gender", "female"}}},
        {"account/login-password", {{"username", "holly"}, {"password", "mistletoe"}}},
        {"account/login-oauth", {{"service", "facebook"}, {"token", "token-holly"}}},
        {"account/connect-oauth", {{"session", ivy.session}, {"service", "facebook"}, {"token", "token-new"}}},
        {"game/get-progress", {{"session", holly.session}, {"send_data", "True"}}},
        {"game/save-progress", {{"session", holly.session}, {"data", "BBCC"}}},
        {"account/logout", {{"session", ivy.session}}},
    };
    auto db = database_.connect();
    for (auto [action, fields] : actions) {
        fields.emplace("game_id", kAppId);
        for (int failAt = 1;; ++failAt) {
            const std::string before = contentsOf(*db, kAccountTables);
            FailingDatabase* failing = nullptr;
            DatabasePool pool([&](std::string& error) -> std::unique_ptr<Database> {
                auto made = std::make_unique<OwnedFailingDatabase>(
                    openDatabase(database_.url(), database_.dataDir().string(), error), failAt);
                failing = made.get();
                return made;
            });
            AccountApi api(pool, kAppId, verifier_, options());
            const AccountAnswer answer = api.handle(action, fields, "192.0.2.40");
            if (!failing->failedOne()) {
                EXPECT_EQ(answer.status, 200) << action;
                EXPECT_TRUE(readAnswer(answer.body).success) << action << ": " << answer.body;
                break;
            }
            EXPECT_EQ(answer.status, 503) << action << " failing at statement " << failAt;
            EXPECT_EQ(readAnswer(answer.body).errorCode, "STORAGE") << action << " failing at statement " << failAt;
            EXPECT_GT(answer.retryAfterSeconds, 0) << action;
            EXPECT_EQ(contentsOf(*db, kAccountTables), before) << action << " failing at statement " << failAt;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, AccountStorageFailure, ::testing::ValuesIn(allKinds()), kindName);

} // namespace
} // namespace server::testing
