/*
 * Runs the account API directly, with no network, and turns its JSON answers into plain structs
 * that tests can compare. The helpers fill in request fields and pass through call, which adds the
 * game id, hands the request to the API and reads the answer. Both clocks are plain numbers that
 * the API reads through callbacks, so a test moves time by adding to them. SetUp must have
 * prepared the API before the first request, so a derived fixture with its own SetUp has to call
 * this one.
 */
#pragma once
// The account actions over a fresh database of either kind, with clocks the test moves.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "../storage/test_database.h"
#include "account/account_api.h"
#include "fake_token_verifier.h"

namespace server::testing {

inline constexpr const char* kAppId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// An answer's members, as the game reads them.
struct Answer {
    bool success = false;
    std::string errorCode, message, session, data, meta;
    // Stays -1 when the answer has no whole-number timestamp.
    std::int64_t timestamp = -1;
};

inline Answer readAnswer(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    Answer answer;
    EXPECT_TRUE(!document.HasParseError() && document.IsObject()) << json;
    // EXPECT only records the failure, so the function must leave by itself before touching
    // members; the caller gets an unsuccessful, empty answer.
    if (document.HasParseError() || !document.IsObject()) return answer;
    // A member that is missing or not a string reads as empty.
    auto text = [&](const char* name) {
        return document.HasMember(name) && document[name].IsString() ? std::string(document[name].GetString()) : "";
    };
    answer.success = document.HasMember("success") && document["success"].IsBool() && document["success"].GetBool();
    answer.errorCode = text("error_code");
    answer.message = text("message");
    answer.session = text("session");
    answer.data = text("data");
    answer.meta = text("meta");
    if (document.HasMember("timestamp") && document["timestamp"].IsInt64())
        answer.timestamp = document["timestamp"].GetInt64();
    return answer;
}

class AccountTest : public ::testing::TestWithParam<DatabaseKind> {
protected:
    AccountTest()
        : pool_([this](std::string& error) {
              return openDatabase(database_.url(), database_.dataDir().string(), error);
          }),
          api_(pool_, kAppId, verifier_, options()) {}

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(api_.prepare(error)) << error;
    }

    AccountApiOptions options() {
        AccountApiOptions options;
        // Keeps hashing cheap, as nearly every test registers or logs in.
        options.passwordCost = PasswordCost::Minimum;
        options.sessionLifetime = std::chrono::hours(1);
        options.unixNow = [this] { return unixNow_; };
        options.attemptClock = [this] { return attemptMs_; };
        return options;
    }

    Answer call(const std::string& action, RequestFields fields, const std::string& peer = "127.0.0.1") {
        // Emplace leaves a field that is already there, so a test can send its own game id.
        fields.emplace("game_id", kAppId);
        return readAnswer(api_.handle(action, fields, peer).body);
    }

    Answer registerAs(const std::string& name, const std::string& password, RequestFields more = {}) {
        more.emplace("username", name);
        more.emplace("password", password);
        more.emplace("gender", "other");
        return call("account/register", std::move(more));
    }

    Answer logIn(const std::string& name, const std::string& password, const std::string& peer = "127.0.0.1") {
        return call("account/login-password", {{"username", name}, {"password", password}}, peer);
    }

    Answer logInWithFacebook(const std::string& token, const std::string& peer = "127.0.0.1")
    {
        return call("account/login-oauth", {{"service", "facebook"}, {"token", token}}, peer);
    }

    Answer connectFacebook(const std::string& session, const std::string& token) {
        return call("account/connect-oauth", {{"session", session}, {"service", "facebook"}, {"token", token}});
    }

    // Seconds here, milliseconds below: one clock dates saves and sessions, the other only paces
    // attempts.
    std::int64_t unixNow_ = 1'800'000'000;
    std::int64_t attemptMs_ = 1'800'000'000'000;
    // Declared before the pool, whose callback uses it, so it is built first and destroyed last.
    TestDatabase database_{GetParam()};
    std::shared_ptr<FakeTokenVerifier> verifier_ = std::make_shared<FakeTokenVerifier>();
    DatabasePool pool_;
    AccountApi api_;
};

}  // namespace server::testing
