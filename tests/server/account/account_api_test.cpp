// The account service's API: registering, logging in, Facebook identities and progress.
#include "account_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace server::testing {
namespace {

using namespace std::chrono_literals;

// Adds nothing to the fixture, but its own name lets the suite be instantiated for its own choice
// of databases.
class AccountLogin : public AccountTest {};

TEST_P(AccountLogin, ARegisteredPlayerLogsInWithTheSamePassword) {
    const Answer registered = registerAs("holly", "mistletoe");
    ASSERT_TRUE(registered.success) << registered.message;
    EXPECT_EQ(registered.session.size(), 64u);

    const Answer loggedIn = logIn("holly", "mistletoe");
    ASSERT_TRUE(loggedIn.success) << loggedIn.message;
    EXPECT_EQ(loggedIn.session.size(), 64u);
    // A login opens a session of its own and does not hand back the one from registering.
    EXPECT_NE(loggedIn.session, registered.session);
}

TEST_P(AccountLogin, NamesAreKeptInSmallLetters) {
    ASSERT_TRUE(registerAs("Holly.Berry", "mistletoe").success);
    EXPECT_TRUE(logIn("holly.berry", "mistletoe").success);
    // The password differs on purpose: the name alone, once in small letters, makes the clash.
    EXPECT_EQ(registerAs("HOLLY.BERRY", "other").errorCode, "EXISTING_USERNAME_EMAIL");
}

// Code and message must both match, or the answer would tell a caller which names are registered.
TEST_P(AccountLogin, AWrongPasswordAndAnUnknownNameAreRefusedAlike) {
    ASSERT_TRUE(registerAs("holly", "mistletoe").success);
    const Answer wrong = logIn("holly", "holly");
    const Answer unknown = logIn("ivy", "mistletoe");
    EXPECT_FALSE(wrong.success);
    EXPECT_EQ(wrong.errorCode, "INVALID_USN_PWD");
    EXPECT_EQ(unknown.errorCode, "INVALID_USN_PWD");
    EXPECT_EQ(wrong.message, unknown.message);
    EXPECT_TRUE(wrong.session.empty());
}

TEST_P(AccountLogin, TakenNamesAndEmailsAreRefused) {
    ASSERT_TRUE(registerAs("holly", "mistletoe", {{"email", "holly@example.com"}}).success);
    // The email is new here, so only the name can clash; in the next line the name is new and only
    // the email can, which also shows that emails are compared without regard to case.
    EXPECT_EQ(registerAs("holly", "other", {{"email", "another@example.com"}}).errorCode, "EXISTING_USERNAME_EMAIL");
    EXPECT_EQ(registerAs("ivy", "other", {{"email", "Holly@Example.com"}}).errorCode, "EXISTING_EMAIL");
    // Accounts without an email do not collide over the missing one.
    EXPECT_TRUE(registerAs("ivy", "other").success);
    // The second account without an email is the one that matters: a missing email stored as an
    // ordinary unique value would refuse it.
    EXPECT_TRUE(registerAs("jack", "other").success);
}

TEST_P(AccountLogin, PasswordsAndSessionsAreStoredOnlyAsHashes) {
    const Answer registered = registerAs("holly", "mistletoe");
    ASSERT_TRUE(registered.success);
    auto database = database_.connect();
    const auto users = database->query("SELECT password_hash FROM account_users");
    ASSERT_EQ(users.rows.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix of an encoded Argon2id hash.
    EXPECT_EQ(users.rows[0].text(0).rfind("$argon2id$", 0), 0u) << users.rows[0].text(0);
    EXPECT_EQ(users.rows[0].text(0).find("mistletoe"), std::string::npos);

    const auto sessions = database->query("SELECT token_digest FROM account_sessions");
    ASSERT_EQ(sessions.rows.size(), 1u);
    EXPECT_NE(sessions.rows[0].text(0), registered.session);
    // Looking the session up as the client holds it finds no row, so the service has to digest a
    // session before it searches for it.
    EXPECT_TRUE(
        database->query("SELECT 1 FROM account_sessions WHERE token_digest = ?", {registered.session}).rows.empty());
}

// Five failures are free for a name, and after that a turn comes back with time. The attempt clock
// moves only when the test moves it, so the waits are exact and nothing sleeps.
TEST_P(AccountLogin, RepeatedFailuresSlowTheNameDown) {
    ASSERT_TRUE(registerAs("holly", "mistletoe").success);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(logIn("holly", "guess").errorCode, "INVALID_USN_PWD");
    // Even the right password waits its turn, so a guesser learns nothing from it either.
    const Answer refused = logIn("holly", "mistletoe");
    EXPECT_EQ(refused.errorCode, "TOO_MANY_ATTEMPTS");
    // The wait is told in whole seconds, and the clock has not moved since the fifth failure, so
    // it is exactly one.
    EXPECT_NE(refused.message.find("1 seconds"), std::string::npos) << refused.message;
    // Moves the attempt clock alone, by 1000 milliseconds; the clock that ends sessions stays
    // where it is.
    attemptMs_ += 1000;
    EXPECT_TRUE(logIn("holly", "mistletoe").success);
    // The success cost no turn but forgave nothing: the next guess still waits.
    EXPECT_EQ(logIn("holly", "guess").errorCode, "TOO_MANY_ATTEMPTS");
    // One more second is enough again, so the guess refused just above did not lengthen the wait.
    attemptMs_ += 1000;
    EXPECT_TRUE(logIn("holly", "mistletoe").success);
}

// Checking a turn and taking it must be one step. If they were apart, several threads could all
// see the same free turn before any of them had used it, and more than five guesses would reach
// the password check.
TEST_P(AccountLogin, ParallelGuessesAreCheckedNoMoreThanTheFreeTurns)
{
    ASSERT_TRUE(registerAs("holly", "mistletoe").success);
    std::atomic<int> checked{0};
    std::vector<std::thread> guessers;
    for (int t = 0; t < 8; ++t)
        guessers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) // 200 guesses in all
                if (readAnswer(api_.handle("account/login-password",
                                           {{"username", "holly"}, {"password", "guess"}, {"game_id", kAppId}},
                                           "192.0.2.7")
                                   .body)
                        .errorCode == "INVALID_USN_PWD")
                    ++checked;
        });
    // The threads hold references to locals of this test, so all of them must end before the count
    // is read and the locals go.
    for (auto& guesser : guessers) guesser.join();
    // The clock stands still and no turn comes back: 5 of the 200 guesses are checked, the same
    // five that are free when they come one by one.
    EXPECT_EQ(checked.load(), 5);
}

TEST_P(AccountLogin, ALoggedOutSessionNoLongerWorks)
{
    const Answer registered = registerAs("holly", "mistletoe");
    // A second session of the same account shows that logging out ends one session and not the
    // whole account's.
    const Answer other = logIn("holly", "mistletoe");
    ASSERT_TRUE(registered.success && other.success);
    EXPECT_TRUE(call("account/logout", {{"session", registered.session}}).success);
    EXPECT_EQ(call("game/get-progress", {{"session", registered.session}}).errorCode, "INVALID_SESSION");
    // Logging out twice is refused like an unknown session, not passed over as a success.
    EXPECT_EQ(call("account/logout", {{"session", registered.session}}).errorCode, "INVALID_SESSION");
    // Within its thirty days, only the ended one stops.
    EXPECT_TRUE(call("game/get-progress", {{"session", other.session}}).success);
}

TEST_P(AccountLogin, OneAddressOpensOnlyAFewAccountsAMinute)
{
    // All ten come from the fixture's default address with the attempt clock at rest, so none of
    // the turns they use comes back before the eleventh.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(registerAs("elf" + std::to_string(i), "mistletoe").success) << i;
    const Answer refused = registerAs("elf10", "mistletoe");
    EXPECT_EQ(refused.errorCode, "TOO_MANY_ATTEMPTS");
    // An unknown name gets this code, so the refused registration left no account. It also shows
    // that the used-up registrations do not stop logins from the same address.
    EXPECT_EQ(call("account/login-password", {{"username", "elf10"}, {"password", "mistletoe"}}).errorCode,
              "INVALID_USN_PWD")
        << "nothing was made";
    // Goes to the API directly because registerAs has no parameter for the address. A second
    // address still has its own turns.
    EXPECT_TRUE(
        readAnswer(api_.handle("account/register",
                               {{"username", "elf11"}, {"password", "mistletoe"}, {"game_id", kAppId}}, "192.0.2.9")
                       .body)
            .success);
}

TEST_P(AccountLogin, FacebookChecksShareTheCapOfEveryOtherWayIn)
{
    verifier_->add("token-holly", {"2001", "Holly"});
    // The token is good but belongs to no account, so each of the sixty is really checked and
    // still counts towards the cap.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(logInWithFacebook("token-holly", "192.0.2.5").errorCode, "NON_EXISTING_OAUTH");
    const Answer capped = logInWithFacebook("token-holly", "192.0.2.5");
    EXPECT_EQ(capped.errorCode, "TOO_MANY_ATTEMPTS");
    // The same token from another address is checked again: the cap belongs to the address, not to
    // the token.
    EXPECT_EQ(logInWithFacebook("token-holly", "192.0.2.6").errorCode, "NON_EXISTING_OAUTH");
}

TEST_P(AccountLogin, StoredTextIsUtf8AndNicknamesHideNothing)
{
    // The bytes FF and FE occur nowhere in UTF-8, so the text is refused before its characters are
    // looked at.
    EXPECT_EQ(registerAs("holly", "mistletoe", {{"nickname", "\xff\xfe"}}).errorCode, "INVALID_TEXT");
    // U+202E turns the direction of the text after it, so a name could be shown as something other
    // than what is stored.
    EXPECT_EQ(registerAs("holly", "mistletoe", {{"nickname", "Holly\u202Eylloh"}}).errorCode, "INVALID_NICKNAME");
    // U+200B has no width, so this name would look just like Holly while being a different string.
    EXPECT_EQ(registerAs("holly", "mistletoe", {{"nickname", "Hol\u200Bly"}}).errorCode, "INVALID_NICKNAME");
    // Letters beyond ASCII and symbols are allowed. That the name holly is still free also shows
    // that the three refusals above made no account.
    const Answer holly = registerAs("holly", "mistletoe", {{"nickname", "Hölly ❄"}});
    ASSERT_TRUE(holly.success);
    // Progress data goes through the same UTF-8 check as the fields of an account.
    EXPECT_EQ(call("game/save-progress", {{"session", holly.session}, {"data", "\xff\xfe"}}).errorCode, "INVALID_TEXT");
}

TEST_P(AccountLogin, RepeatedFailuresFromOneAddressSlowItDown) {
    ASSERT_TRUE(registerAs("holly", "mistletoe").success);
    // Each guess uses another name, so no name comes near its own five failures, and only the
    // count kept for the address can cause the refusal below.
    for (int i = 0; i < 20; ++i) logIn("guess" + std::to_string(i), "guess", "192.0.2.7");
    EXPECT_EQ(logIn("holly", "mistletoe", "192.0.2.7").errorCode, "TOO_MANY_ATTEMPTS");
    // The same name and password pass from a neighbouring address, so holly's account itself was
    // not slowed.
    EXPECT_TRUE(logIn("holly", "mistletoe", "192.0.2.8").success);
}

INSTANTIATE_TEST_SUITE_P(Storage, AccountLogin, ::testing::ValuesIn(allKinds()), kindName);

// One refused registration: name labels a failure, and fields go to call, which adds the game id.
struct RegistrationCase {
    const char* name;
    RequestFields fields;
    const char* errorCode;
};

class AccountRegistrationRefusal : public AccountTest {
public:
    // Each case breaks one rule and keeps the others, so its code can come only from that rule. An
    // empty name counts as missing, not as too short. Two letters are too few for a name, while
    // ivy in the other tests shows that three are enough. A new case should leave its other fields
    // valid too.
    static const std::vector<RegistrationCase>& cases() {
        // Built on the first call and kept until the program ends, so the reference handed out
        // stays valid.
        static const std::vector<RegistrationCase> all = {
            {"NoPassword", {{"username", "holly"}}, "MISSING_FIELDS"},
            {"EmptyName", {{"username", ""}, {"password", "mistletoe"}}, "MISSING_FIELDS"},
            {"NameOfTwo", {{"username", "ho"}, {"password", "mistletoe"}}, "USERNAME_LENGTH"},
            {"NameOfTwentyOne", {{"username", std::string(21, 'h')}, {"password", "mistletoe"}}, "USERNAME_LENGTH"},
            {"NameWithSpace", {{"username", "holly berry"}, {"password", "mistletoe"}}, "INVALID_USERNAME"},
            {"NameWithQuote", {{"username", "holly'--"}, {"password", "mistletoe"}}, "INVALID_USERNAME"},
            {"PasswordOfTwo", {{"username", "holly"}, {"password", "mi"}}, "PASSWORD_LENGTH"},
            {"PasswordTooLong", {{"username", "holly"}, {"password", std::string(129, 'm')}}, "PASSWORD_LENGTH"},
            {"EmailWithoutAt", {{"username", "holly"}, {"password", "mistletoe"}, {"email", "holly"}}, "INVALID_EMAIL"},
            {"NicknameTooLong",
             {{"username", "holly"}, {"password", "mistletoe"}, {"nickname", std::string(65, 'n')}},
             "FIELD_TOO_LONG"},
        };
        return all;
    }
};

TEST_P(AccountRegistrationRefusal, EveryBadFieldHasItsCode) {
    // The checks are EXPECT and carry the case's name, so one failing case does not hide the ones
    // after it.
    for (const auto& refused : cases()) {
        const Answer answer = call("account/register", refused.fields);
        EXPECT_FALSE(answer.success) << refused.name;
        EXPECT_EQ(answer.errorCode, refused.errorCode) << refused.name;
        EXPECT_FALSE(answer.message.empty()) << refused.name;
    }
    // Looks at the table after all the cases: a refusal that still wrote its user would show here.
    EXPECT_TRUE(database_.connect()->query("SELECT 1 FROM account_users").rows.empty());
}

// Runs on SQLite alone, unlike the suites that take their databases from allKinds.
INSTANTIATE_TEST_SUITE_P(Storage, AccountRegistrationRefusal, ::testing::Values(DatabaseKind::SQLite), kindName);

class AccountAppId : public AccountTest {};

TEST_P(AccountAppId, EveryActionChecksTheGameId) {
    ASSERT_TRUE(registerAs("holly", "mistletoe").success);
    for (const char* action : {"account/register", "account/login-password", "account/login-oauth",
                               "account/connect-oauth", "game/get-progress", "game/save-progress"}) {
        // The session is not a real one, and the service and token are left out, yet a wrong game
        // id gets its own code: the id is judged before the other fields.
        const RequestFields fields = {{"username", "holly"}, {"password", "mistletoe"}, {"session", "x"}};
        RequestFields wrong = fields;
        wrong["game_id"] = "00000000-0000-0000-0000-000000000000";
        // Calls handle directly, since the fixture's call would add the right game id to fields
        // that lack one.
        EXPECT_EQ(readAnswer(api_.handle(action, wrong, "127.0.0.1").body).errorCode, "INVALID_GAME_ID") << action;
        EXPECT_EQ(readAnswer(api_.handle(action, fields, "127.0.0.1").body).errorCode, "MISSING_FIELDS") << action;
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, AccountAppId, ::testing::Values(DatabaseKind::SQLite), kindName);

class AccountProgress : public AccountTest {};

TEST_P(AccountProgress, SavedProgressComesBackToItsAccountOnly) {
    const std::string holly = registerAs("holly", "mistletoe").session;
    const std::string ivy = registerAs("ivy", "evergreen").session;

    const Answer empty = call("game/get-progress", {{"session", holly}, {"send_data", "True"}});
    ASSERT_TRUE(empty.success);
    // An account that has never saved gets a success with empty data, not an error.
    EXPECT_EQ(empty.data, "");

    const Answer saved = call("game/save-progress", {{"session", holly}, {"data", "AAECAw=="}, {"meta", "drimo"}});
    ASSERT_TRUE(saved.success) << saved.message;
    // The time of a save is the server's clock in Unix seconds, not something the client sends.
    EXPECT_EQ(saved.timestamp, unixNow_);
    // Gives the second save a time of its own, 1,800,000,060, so the load below can tell which
    // save it got. A minute is well within the session's hour.
    unixNow_ += 60;
    ASSERT_TRUE(call("game/save-progress", {{"session", holly}, {"data", "BAUGBw=="}, {"meta", "drimo"}}).success);

    // A new session of the same account sees the latest save.
    const std::string again = logIn("holly", "mistletoe").session;
    const Answer loaded = call("game/get-progress", {{"session", again}, {"send_data", "True"}});
    EXPECT_EQ(loaded.data, "BAUGBw==");
    EXPECT_EQ(loaded.meta, "drimo");
    EXPECT_EQ(loaded.timestamp, unixNow_);

    const Answer others = call("game/get-progress", {{"session", ivy}, {"send_data", "True"}});
    EXPECT_TRUE(others.success);
    // Ivy has saved nothing, so anything here would be holly's progress.
    EXPECT_EQ(others.data, "");
}

TEST_P(AccountProgress, WithoutSendDataOnlyTheMetaAndTimeComeBack) {
    const std::string holly = registerAs("holly", "mistletoe").session;
    ASSERT_TRUE(call("game/save-progress", {{"session", holly}, {"data", "AAECAw=="}, {"meta", "drimo"}}).success);
    const Answer answer = call("game/get-progress", {{"session", holly}, {"send_data", "False"}});
    EXPECT_TRUE(answer.success);
    // A data member left out and an empty one look the same here, because the fixture reads both
    // as an empty string.
    EXPECT_EQ(answer.data, "");
    EXPECT_EQ(answer.meta, "drimo");
    EXPECT_EQ(answer.timestamp, unixNow_);
}

TEST_P(AccountProgress, UnknownAndExpiredSessionsAreRefused) {
    const std::string holly = registerAs("holly", "mistletoe").session;
    // An empty session, one of the right length that was never given out, and a real one with a
    // character added. The last would pass if only the first 64 characters were compared.
    for (const std::string& session : {std::string(), std::string(64, '0'), holly + "0"}) {
        EXPECT_EQ(call("game/get-progress", {{"session", session}}).errorCode, "INVALID_SESSION");
        EXPECT_EQ(call("game/save-progress", {{"session", session}, {"data", "x"}}).errorCode, "INVALID_SESSION");
    }
    EXPECT_TRUE(call("game/get-progress", {{"session", holly}}).success);
    // The fixture's sessions live 3600 seconds, so this lands exactly on the end: a session is
    // already over at that second, not one later.
    unixNow_ += 3600;
    EXPECT_EQ(call("game/get-progress", {{"session", holly}}).errorCode, "INVALID_SESSION");
    EXPECT_EQ(call("game/save-progress", {{"session", holly}, {"data", "x"}}).errorCode, "INVALID_SESSION");
}

TEST_P(AccountProgress, ASaveWithoutDataIsRefused) {
    const std::string holly = registerAs("holly", "mistletoe").session;
    // The meta text alone does not make a save; data has to be there.
    EXPECT_EQ(call("game/save-progress", {{"session", holly}, {"meta", "drimo"}}).errorCode, "MISSING_FIELDS");
}

INSTANTIATE_TEST_SUITE_P(Storage, AccountProgress, ::testing::ValuesIn(allKinds()), kindName);

class AccountFacebook : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // The API was built with this same verifier object, so identities added now are known to
        // it.
        verifier_->add("holly-token", {"1000000000000001", "Holly"});
        verifier_->add("ivy-token", {"1000000000000002", "Ivy"});
    }
};

TEST_P(AccountFacebook, AnUnconnectedIdentityIsNamedSoTheGameOffersRegistration) {
    const Answer answer = logInWithFacebook("holly-token");
    EXPECT_FALSE(answer.success);
    // The token itself is good. A code other than that for a bad token lets the game tell an
    // unconnected player from a failed check.
    EXPECT_EQ(answer.errorCode, "NON_EXISTING_OAUTH");
}

TEST_P(AccountFacebook, AConnectedIdentityLogsIntoItsAccount) {
    const std::string holly = registerAs("holly", "mistletoe").session;
    ASSERT_TRUE(call("game/save-progress", {{"session", holly}, {"data", "AAECAw=="}}).success);
    ASSERT_TRUE(connectFacebook(holly, "holly-token").success);
    EXPECT_TRUE(connectFacebook(holly, "holly-token").success);  // connecting twice is harmless

    const Answer viaFacebook = logInWithFacebook("holly-token");
    ASSERT_TRUE(viaFacebook.success) << viaFacebook.message;
    // Reading back what the password session saved proves that both ways in reach the same
    // account, not merely that some session was opened.
    EXPECT_EQ(call("game/get-progress", {{"session", viaFacebook.session}, {"send_data", "True"}}).data, "AAECAw==");
}

TEST_P(AccountFacebook, OneIdentityPerAccountAndOneAccountPerIdentity) {
    const std::string holly = registerAs("holly", "mistletoe").session;
    const std::string ivy = registerAs("ivy", "evergreen").session;
    ASSERT_TRUE(connectFacebook(holly, "holly-token").success);
    // Here the identity is taken by another account; in the next line the identity is free but the
    // account already has one. The two codes tell these apart.
    EXPECT_EQ(connectFacebook(ivy, "holly-token").errorCode, "EXISTING_OAUTH");
    EXPECT_EQ(connectFacebook(holly, "ivy-token").errorCode, "OAUTH_ALREADY_CONNECTED");
}

TEST_P(AccountFacebook, TokensFacebookRefusesAndOtherServicesAreRefused) {
    const std::string holly = registerAs("holly", "mistletoe").session;
    // This token was never added to the verifier, which is what makes it a refused one.
    EXPECT_EQ(logInWithFacebook("forged").errorCode, "INVALID_OAUTH_TOKEN");
    EXPECT_EQ(connectFacebook(holly, "forged").errorCode, "INVALID_OAUTH_TOKEN");
    // The token would be good for Facebook, so only the name of the service can cause the refusal.
    EXPECT_EQ(call("account/login-oauth", {{"service", "elsewhere"}, {"token", "holly-token"}}).errorCode,
              "NOT_SUPPORTED_OAUTH_PROVIDER");
    EXPECT_EQ(call("account/login-oauth", {{"service", "facebook"}}).errorCode, "MISSING_FIELDS");
    // The token is good here, so the code is about the session.
    EXPECT_EQ(connectFacebook("not-a-session", "holly-token").errorCode, "INVALID_SESSION");
}

INSTANTIATE_TEST_SUITE_P(Storage, AccountFacebook, ::testing::ValuesIn(allKinds()), kindName);

}  // namespace
}  // namespace server::testing
