// The game's own account client against a real norrik-server on loopback, over HTTPS that is
// verified against the certificate the server made, named by the game's CA-file setting.
#include <gtest/gtest.h>

#include "../support/server_process.h"
#include "core/game_settings.h"
#include "data/dictionary.h"
#include "engine/net/http_client.h"
#include "main_thread_pump.h"
#include "menus/account_progress_store.h"
#include "services/account_client.h"

namespace {

// The server's default application id is the game's compiled one.
const std::string kGameId = "00000000-0000-0000-0000-000000000000";

// Holds copies, so a test can read them after the wait is over. While arrived is false the other
// fields are only defaults, and NO_ERROR says nothing about the call.
struct Outcome {
    bool arrived = false;
    bool success = false;
    account::Error error = account::Error::NO_ERROR;
    std::string message;
    std::string raw;
};

// The handler writes through a reference, so the outcome must live for as long as the handler can
// still be called.
account::AccountClient::Handler keep(Outcome& outcome)
{
    return [&outcome](account::IResult* result) {
        outcome.arrived = true;
        outcome.success = result->success;
        outcome.error = result->error;
        outcome.message = result->message;
        outcome.raw = result->rawText();
    };
}

class AccountServiceOnline : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server_.start(error)) << error;
        engine::HttpClient::install(engine::createCurlHttpClient());
        // The client is shared through GetInstance(), so a session or handler of an earlier test
        // could otherwise carry over into this one.
        account::AccountClient::destroyForTests();
        trustServer();
    }

    void TearDown() override
    {
        engine::HttpClient::install(nullptr);
        account::AccountClient::destroyForTests();
        // The overrides sit in the shared settings, which outlive the fixture; the reload keeps
        // this server's port and certificate path away from later tests.
        GameSettings::shared().reload();
        EXPECT_TRUE(server_.stop());
    }

    // Needs a started server, because it asks for the port. A test that restarts the server has to
    // call it again.
    void trustServer()
    {
        GameSettings::shared().overrideForTests(
            setting::kAccountServiceBaseUrl,
            "https://localhost:" + std::to_string(server_.port("account")) + "/api/1/");
        GameSettings::shared().overrideForTests(setting::kAccountServiceCaFile, server_.dataDir() + "/tls/cert.pem");
    }

    static account::AccountClient* sdk() { return account::AccountClient::GetInstance(); }

    // Sets the handler before sending and returns once the answer is in. If none comes, the wait
    // fails the test and the default outcome is returned; EXPECT is used because an ASSERT cannot
    // stand in a function that returns a value.
    Outcome registerAs(const std::string& name, const std::string& password)
    {
        Outcome outcome;
        sdk()->onRegister = keep(outcome);
        sdk()->registerWith(name, password, kGameId, "", "", account::Gender::OTHER, "");
        EXPECT_TRUE(pumpUntil([&] { return outcome.arrived; }));
        return outcome;
    }

    Outcome logIn(const std::string& name, const std::string& password)
    {
        Outcome outcome;
        sdk()->onLogin = keep(outcome);
        sdk()->login(name, password, kGameId);
        EXPECT_TRUE(pumpUntil([&] { return outcome.arrived; }));
        return outcome;
    }

    test_support::ServerProcess server_{{{}, {"http", "account"}}};
};

// Registers in mixed case and logs in with lower case, so it also holds that neither the name nor
// the password depends on case.
TEST_F(AccountServiceOnline, RegisterLogInAndKeepTheRoundProgress)
{
    const Outcome registered = registerAs("Holly", "Mistletoe");
    ASSERT_TRUE(registered.success) << registered.message << registered.raw;
    // Without this the hasSession() check below could be met by a session from the registration.
    sdk()->clearSession();

    const Outcome loggedIn = logIn("holly", "mistletoe");
    ASSERT_TRUE(loggedIn.success) << loggedIn.message;
    ASSERT_TRUE(sdk()->hasSession());

    base::Dictionary progress;
    progress.setIntegerForKey("round", 7);
    progress.setStringForKey("best_7", "01:23.45");
    // A new account has no progress; the store saves only once it has read that.
    AccountProgressStore store(kGameId);
    // Null means no answer yet, so load() has to hand over a dictionary even for an account
    // without progress.
    std::unique_ptr<base::Dictionary> before;
    store.load([&](std::unique_ptr<base::Dictionary> answer) { before = std::move(answer); });
    ASSERT_TRUE(pumpUntil([&] { return before != nullptr; }));
    ASSERT_TRUE(store.hasRead());
    store.save(progress);

    // The round map's own loading, with a new session of the same account.
    sdk()->clearSession();
    ASSERT_TRUE(logIn("holly", "mistletoe").success);
    std::unique_ptr<base::Dictionary> loaded;
    store.load([&](std::unique_ptr<base::Dictionary> answer) { loaded = std::move(answer); });
    ASSERT_TRUE(pumpUntil([&] { return loaded != nullptr; }));
    // The defaults 0 and "" differ from what was saved, so a missing key fails the check.
    EXPECT_EQ(loaded->getIntegerForKey("round", 0), 7);
    EXPECT_EQ(loaded->getStringForKey("best_7", ""), "01:23.45");
}

TEST_F(AccountServiceOnline, AWrongPasswordIsRefusedWithInvalidUsnPwd)
{
    ASSERT_TRUE(registerAs("holly", "mistletoe").success);
    // The account exists and no session is left, so the refusal can only come from the password
    // and the last check only from this login.
    sdk()->clearSession();
    const Outcome refused = logIn("holly", "evergreen");
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, account::Error::INVALID_USN_PWD);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_FALSE(sdk()->hasSession());
}

TEST_F(AccountServiceOnline, ItsCertificateOutlivesARestart)
{
    ASSERT_TRUE(registerAs("holly", "mistletoe").success);
    std::string error;
    ASSERT_TRUE(server_.restart(error)) << error;
    // Reads the port again, since the restarted server may listen on another one.
    trustServer();
    sdk()->clearSession();
    EXPECT_TRUE(logIn("holly", "mistletoe").success);
}

TEST_F(AccountServiceOnline, WithoutTheCaFileTheSelfSignedServerIsNotTrusted)
{
    // Replaces the path that SetUp() set, while the address stays right, so only the missing trust
    // can make the call fail.
    GameSettings::shared().overrideForTests(setting::kAccountServiceCaFile, "");
    const Outcome outcome = registerAs("holly", "mistletoe");
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.raw.empty());  // no answer was read at all
}

} // namespace
