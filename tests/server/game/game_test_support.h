#pragma once
// What the game store and web API tests share: a fresh migrated database of each kind, a clock
// the test moves, and a Facebook token check that knows a few tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "../storage/test_database.h"
#include "facebook/token_verifier.h"
#include "game/game_store.h"

namespace server::testing {

class FakeTokenVerifier : public FacebookTokenVerifier {
public:
    std::optional<FacebookIdentity> verify(const std::string& accessToken, std::string& error) override {
        ++checks;
        const auto found = owners.find(accessToken);
        if (found == owners.end()) {
            error = "refused";
            return std::nullopt;
        }
        return found->second;
    }

    std::map<std::string, FacebookIdentity> owners;
    int checks = 0;
};

class GameDatabaseTest : public ::testing::TestWithParam<DatabaseKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(db);
        std::string error;
        ASSERT_TRUE(db->migrate(GameStore::migrations(), error)) << error;
    }

    Clock clock() {
        return [this] { return now.load(); };
    }

    TestDatabase database{GetParam()};
    // Opened at construction, so fixtures can build their stores on it as members.
    std::unique_ptr<Database> db = database.connect();
    std::atomic<std::int64_t> now{1'800'000'000};
};

}  // namespace server::testing
