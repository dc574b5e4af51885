// The account service client: the fields of each operation and reading its answers.
#include "services/account_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account_client_test_support.h"
#include "platform/main_thread_queue.h"

namespace {

using account::AccountClient;
using account::Error;
using account::Gender;
using account::IResult;
using account::SocialPlatforms;
using account_client_support::Fields;
using account_client_support::kBase;
using account_client_support::kGameId;

// What a handler saw, copied: the answer object goes away when the handler returns.
struct Seen {
    // Counts every call, while the other fields hold just the latest answer, so a test can tell a
    // repeated call from a single one.
    int calls = 0;
    bool success = false;
    std::string message;
    Error error = Error::NO_ERROR;
    std::string raw;
    // Kept beside the text because the stored bytes are one longer than the body: the tests expect
    // 1 for an empty answer and 0 for an exchange that failed.
    size_t rawSize = 0;
};

// The handler holds a reference, so the Seen must outlive any answer that can still reach the
// slot.
AccountClient::Handler recordInto(Seen& seen)
{
    return [&seen](IResult* r) {
        ++seen.calls;
        seen.success = r->success;
        seen.message = r->message;
        seen.error = r->error;
        seen.raw = r->rawText();
        seen.rawSize = r->raw.size();
    };
}

// All four slots write to one Seen, so a call through the wrong slot is counted too.
void setAllHandlers(AccountClient* sdk, Seen& seen)
{
    sdk->onLogin = recordInto(seen);
    sdk->onRegister = recordInto(seen);
    sdk->onGetProgress = recordInto(seen);
    sdk->onSaveProgress = recordInto(seen);
}

class AccountClientTest : public account_client_support::AccountTest {};

TEST_F(AccountClientTest, EachOperationPostsItsFieldsInOrderToItsAction)
{
    // The expected fields are what goes over the wire: user names and passwords are lowered
    // (NoRRik becomes norrik), while the Facebook token and the saved data keep their case. Empty
    // optional arguments leave their field out altogether instead of sending it empty.
    const struct {
        const char* what;
        std::function<void(AccountClient*)> call;
        std::string action;
        Fields fields;
    } cases[] = {
        {"registration with every field",
         [](AccountClient* s) {
             s->registerWith("NoRRik", "PaSS word", kGameId, "n@north.test", "Nick", Gender::MALE, "REF1");
         },
         "account/register",
         {{"username", "norrik"},
          {"password", "pass word"},
          {"game_id", kGameId},
          {"gender", "male"},
          {"email", "n@north.test"},
          {"nickname", "Nick"},
          {"referral_code", "REF1"}}},
        {"registration without the optional fields",
         [](AccountClient* s) { s->registerWith("elf", "Secret", kGameId, "", "", Gender::FEMALE, ""); },
         "account/register",
         {{"username", "elf"}, {"password", "secret"}, {"game_id", kGameId}, {"gender", "female"}}},
        {"password login",
         [](AccountClient* s) { s->login("ELF", "SeCrEt", kGameId); },
         "account/login-password",
         {{"username", "elf"}, {"password", "secret"}, {"game_id", kGameId}}},
        {"facebook login",
         [](AccountClient* s) { s->login(SocialPlatforms::FACEBOOK, "FbToKen", kGameId); },
         "account/login-oauth",
         {{"service", "facebook"}, {"token", "FbToKen"}, {"game_id", kGameId}}},
        {"progress with its data",
         [](AccountClient* s) { s->getProgress(kGameId, true); },
         "game/get-progress",
         {{"session", "S-1"}, {"game_id", kGameId}, {"send_data", "True"}}},
        {"progress without its data",
         [](AccountClient* s) { s->getProgress(kGameId, false); },
         "game/get-progress",
         {{"session", "S-1"}, {"game_id", kGameId}, {"send_data", "False"}}},
        {"save with meta",
         [](AccountClient* s) { s->saveProgress(kGameId, "AAEC+/==", "ver1"); },
         "game/save-progress",
         {{"session", "S-1"}, {"game_id", kGameId}, {"data", "AAEC+/=="}, {"meta", "ver1"}}},
        {"save without meta",
         [](AccountClient* s) { s->saveProgress(kGameId, "AAEC", ""); },
         "game/save-progress",
         {{"session", "S-1"}, {"game_id", kGameId}, {"data", "AAEC"}}},
    };
    Seen seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, so no session or pending identity carries over. The fake
        // HTTP client stays, and its list of requests keeps growing.
        account::AccountClient::destroyForTests();
        setAllHandlers(sdk(), seen);
        // Set for registration and login as well, whose expected fields then show that they do not
        // send it.
        sdk()->session = std::string("S-1");
        // The count before the call is also the index of the request that the call is about to
        // add.
        const size_t before = sentCount();
        c.call(sdk());
        ASSERT_EQ(sentCount(), before + 1);
        EXPECT_EQ(urlOf(before), std::string(kBase) + c.action);
        EXPECT_EQ(http->sentRequests()[before]->getRequestType(), engine::HttpRequest::Type::POST);
        EXPECT_TRUE(http->sentRequests()[before]->getHeaders().empty());
        // Fields is a vector of pairs, so a wrong order, an extra field or a repeated one fails
        // here as well.
        EXPECT_EQ(fieldsOfRequest(before), c.fields);
    }
    EXPECT_EQ(seen.calls, 0) << "nothing was answered yet";
}

TEST_F(AccountClientTest, UserTextIsEncodedSoItStaysOneFieldAndOnlyAsciiCapitalsAreLowered)
{
    Seen seen;
    sdk()->onLogin = recordInto(seen);
    // The name tries to smuggle in a second game_id field. The bytes C3 96 and C3 84 are capital
    // letters in UTF-8; lowering them by Unicode rules would give C3 B6 and C3 A4.
    sdk()->login("Sn\xC3\x96W&game_id=x", "P=\xC3\x84+b%", kGameId);
    ASSERT_EQ(sentCount(), 1u);
    // The raw body is compared because decoding could hide a wrong escape. An unescaped & would
    // start a new field, and an unescaped + would be read back as a space.
    EXPECT_EQ(bodyOf(0), "username=sn%C3%96w%26game_id%3Dx&password=p%3D%C3%84%2Bb%25&game_id=" + std::string(kGameId));
    EXPECT_EQ(fieldsOfRequest(0),
              (Fields{{"username", "sn\xC3\x96w&game_id=x"}, {"password", "p=\xC3\x84+b%"}, {"game_id", kGameId}}));
}

TEST_F(AccountClientTest, AnOperationWithoutItsNeedsSendsNothingAndCallsNothing)
{
    const struct {
        const char* what;
        bool withSession;
        // Names the handler slot to clear for the case; null when the missing need is the session
        // instead.
        AccountClient::Handler AccountClient::*emptySlot;
        std::function<void(AccountClient*)> call;
    } cases[] = {
        {"registration without its handler", true, &AccountClient::onRegister,
         [](AccountClient* s) { s->registerWith("elf", "secret", kGameId, "", "", Gender::OTHER, ""); }},
        {"password login without its handler", true, &AccountClient::onLogin,
         [](AccountClient* s) { s->login("elf", "secret", kGameId); }},
        {"facebook login without its handler", true, &AccountClient::onLogin,
         [](AccountClient* s) { s->login(SocialPlatforms::FACEBOOK, "t", kGameId); }},
        {"progress without its handler", true, &AccountClient::onGetProgress,
         [](AccountClient* s) { s->getProgress(kGameId, true); }},
        {"progress without a session", false, nullptr, [](AccountClient* s) { s->getProgress(kGameId, true); }},
        {"save without its handler", true, &AccountClient::onSaveProgress,
         [](AccountClient* s) { s->saveProgress(kGameId, "AAEC", "ver1"); }},
        {"save without a session", false, nullptr, [](AccountClient* s) { s->saveProgress(kGameId, "AAEC", "ver1"); }},
    };
    Seen seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        account::AccountClient::destroyForTests();
        // Everything is filled in first and then one need is taken away, so a case cannot pass
        // because of some other gap.
        setAllHandlers(sdk(), seen);
        if (c.withSession) sdk()->session = std::string("S-1");
        if (c.emptySlot) sdk()->*c.emptySlot = nullptr;
        c.call(sdk());
        // The cases share one fake HTTP client, so the total stays zero only if none of them has
        // sent anything.
        EXPECT_EQ(sentCount(), 0u);
    }
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(AccountClientTest, AnswersAreReadIntoSuccessMessageErrorAndSession)
{
    // Success is the JSON value true or exactly the string "true"; 1 and "True" are failures, and
    // their session is not taken. A field of the wrong type reads as absent: session 42 and
    // message 7 both give empty text. An unknown error code gives NO_ERROR, so that value alone
    // does not mean success. Message and code are read even when the verdict is missing.
    const struct {
        const char* body;
        bool success;
        const char* message;
        Error error;
        const char* session;
    } cases[] = {
        {R"({"success":true,"session":"abc-123"})", true, "", Error::NO_ERROR, "abc-123"},
        {R"({"success":"true","session":"str-true"})", true, "", Error::NO_ERROR, "str-true"},
        {R"({"success":true,"session":42})", true, "", Error::NO_ERROR, ""},
        {R"({"success":1,"session":"one"})", false, "", Error::NO_ERROR, ""},
        {R"({"success":"True","session":"caps"})", false, "", Error::NO_ERROR, ""},
        {R"({"success":false,"message":"Wrong name or password","error_code":"INVALID_USN_PWD"})", false,
         "Wrong name or password", Error::INVALID_USN_PWD, ""},
        {R"({"success":false,"message":"Taken","error_code":"EXISTING_USERNAME_EMAIL"})", false, "Taken",
         Error::EXISTING_USERNAME_EMAIL, ""},
        {R"({"success":false,"message":"?","error_code":"SOMETHING_NEW"})", false, "?", Error::NO_ERROR, ""},
        {R"({"success":false,"message":7,"error_code":16})", false, "", Error::NO_ERROR, ""},
        {R"({"message":"no verdict","error_code":"INVALID_SESSION"})", false, "no verdict", Error::INVALID_SESSION, ""},
        {R"(["success",true])", false, "", Error::NO_ERROR, ""},
        {"", false, "", Error::NO_ERROR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Drops the session of the previous case, which would otherwise show up in the cases that
        // expect none.
        account::AccountClient::destroyForTests();
        Seen seen;
        sdk()->onLogin = recordInto(seen);
        const size_t index = sentCount();
        sdk()->login("elf", "secret", kGameId);
        answer(index, c.body);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.success, c.success);
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(seen.error, c.error);
        EXPECT_EQ(seen.raw, c.body);
        EXPECT_EQ(seen.rawSize, std::string(c.body).size() + 1) << "the body and one zero byte";
        EXPECT_EQ(sdk()->session.getString(), c.session);
        EXPECT_EQ(sdk()->hasSession(), std::string(c.session) != "");
    }
}

TEST_F(AccountClientTest, AnAnswerThatIsNotJsonLogsWhereAndWhyParsingFailed)
{
    // The offset counts bytes from the start of the body. HTML fails at its first character, 0.
    // The cut-off object is 15 characters long, so parsing fails at 15, just past the end, where a
    // comma or brace had to follow.
    const struct {
        const char* body;
        const char* offset;
        const char* why;
    } cases[] = {
        {"<html>busy</html>", "GetErrorOffset() = 0", "reader.GetParseError() = Invalid value."},
        {R"({"success":true)", "GetErrorOffset() = 15",
         "reader.GetParseError() = Missing a comma or '}' after an object member."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Without this, lines logged for the first case could satisfy the checks of the second.
        logLines.clear();
        Seen seen;
        sdk()->onLogin = recordInto(seen);
        const size_t index = sentCount();
        sdk()->login("elf", "secret", kGameId);
        answer(index, c.body);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_FALSE(seen.success);
        EXPECT_TRUE(loggedContaining(c.offset)) << c.offset;
        EXPECT_TRUE(loggedContaining(c.why)) << c.why;
        EXPECT_FALSE(sdk()->hasSession());
    }
}

TEST_F(AccountClientTest, ADeeplyNestedAnswerIsAFailureNotACrash)
{
    Seen seen;
    sdk()->onLogin = recordInto(seen);
    const size_t index = sentCount();
    sdk()->login("elf", "secret", kGameId);
    // Over two million arrays opened and none closed: a parser that recursed once per level would
    // run out of stack before it could report an error.
    answer(index, std::string(2 * 1024 * 1024, '['));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.success);
    EXPECT_FALSE(sdk()->hasSession());
}

TEST_F(AccountClientTest, ThePasswordGoesOnlyOverHttpsOrToThisMachine)
{
    // The whole host has to match, not its beginning: 127.0.0.1.example.test starts like the
    // loopback address but is another machine. The scheme counts as well, so ftp is refused even
    // to loopback.
    const struct {
        const char* base;
        bool sent;
    } cases[] = {
        {"https://accounts.example.test/api/1/", true},
        {"http://127.0.0.1:8080/api/1/", true},
        {"http://localhost:8080/api/1/", true},
        {"http://[::1]:8080/api/1/", true},
        {"http://accounts.example.test/api/1/", false},
        {"http://127.0.0.1.example.test/api/1/", false},
        {"ftp://127.0.0.1/api/1/", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        // The client is not recreated between cases, so these results also need the address to be
        // looked up at each login.
        GameSettings::shared().overrideForTests(setting::kAccountServiceBaseUrl, c.base);
        Seen seen;
        sdk()->onLogin = recordInto(seen);
        const size_t before = sentCount();
        sdk()->login("elf", "secret", kGameId);
        // Runs the work queued for the main thread, so that a refusal delivered that way has
        // reached the handler before its calls are counted.
        engine::drainMainThreadQueue();
        EXPECT_EQ(sentCount() - before, c.sent ? 1u : 0u);
        // An accepted login stays unanswered here, so the checks on what the handler heard apply
        // to refusals alone.
        if (c.sent) continue;
        EXPECT_EQ(seen.calls, 1) << "the login screen hears why";
        EXPECT_FALSE(seen.success);
        EXPECT_EQ(seen.message, "The account service address is not secure (https is needed).");
    }
}

TEST_F(AccountClientTest, AFailedExchangeGivesItsReasonAndKeepsTheSession)
{
    // The 500 case carries a body that would pass for a successful login with a new session. It
    // must be ignored: the message names the status and the old session stays.
    const struct {
        const char* what;
        std::function<void(engine::HttpClientFake*)> fail;
        const char* message;
    } cases[] = {
        {"no answer", [](engine::HttpClientFake* h) { h->respondFail(0, "Could not resolve host"); },
         "Could not resolve host"},
        {"certificate refused",
         [](engine::HttpClientFake* h) { h->respondFail(0, "SSL certificate problem: self-signed certificate"); },
         "SSL certificate problem: self-signed certificate"},
        {"server error with a JSON body",
         [](engine::HttpClientFake* h) { h->respond(0, 500, R"({"success":true,"session":"bad"})"); },
         "HTTP status 500"},
        {"not found", [](engine::HttpClientFake* h) { h->respond(0, 404, "missing"); }, "HTTP status 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each case makes its request number 0. It goes in before the client is
        // destroyed, which drops old requests together with their callbacks, and the fixture's
        // pointer has to follow it.
        engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
        http = static_cast<engine::HttpClientFake*>(&engine::HttpClient::getInstance());
        account::AccountClient::destroyForTests();
        Seen seen;
        setAllHandlers(sdk(), seen);
        sdk()->session = std::string("kept");
        sdk()->getProgress(kGameId, true);
        c.fail(http);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_FALSE(seen.success);
        // A failed exchange has no service error code, so a handler must look at success and not
        // at error to notice it.
        EXPECT_EQ(seen.error, Error::NO_ERROR);
        EXPECT_EQ(seen.message, c.message) << "the player is told why";
        EXPECT_EQ(seen.rawSize, 0u);
        EXPECT_EQ(seen.raw, "");
        EXPECT_EQ(sdk()->session.getString(), "kept");
    }
}

TEST_F(AccountClientTest, ProgressAnswersCarryDataAndMetaAndTheirRawText)
{
    account::GetProgressResult read;
    std::string raw;
    sdk()->session = std::string("S-1");
    sdk()->onGetProgress = [&](IResult* r) {
        // The cast is unchecked: it relies on the client passing a GetProgressResult to this slot.
        auto* progress = static_cast<account::GetProgressResult*>(r);
        read.data = progress->data;
        read.meta = progress->meta;
        raw = r->rawText();
    };
    sdk()->getProgress(kGameId, true);
    const std::string body = R"({"success":true,"data":"AAAB","meta":"ver1"})";
    answer(0, body);
    EXPECT_EQ(read.data, "AAAB");
    EXPECT_EQ(read.meta, "ver1");
    EXPECT_EQ(raw, body);
}

TEST_F(AccountClientTest, AnswersGoToTheHandlerTheSlotHoldsWhenTheyArriveOrAreDropped)
{
    Seen first, second;
    sdk()->onLogin = recordInto(first);
    sdk()->login("elf", "secret", kGameId);
    sdk()->login("elf", "secret", kGameId);
    // Both requests left while the first handler was in the slot. The handler is looked up when an
    // answer arrives, so the second one gets it.
    sdk()->onLogin = recordInto(second);
    // The later request is answered first, which leaves request 0 open for the empty-slot check
    // below.
    answer(1, R"({"success":false,"message":"late"})");
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    sdk()->onLogin = nullptr;
    answer(0, R"({"success":true,"session":"s"})");
    EXPECT_EQ(second.calls, 1) << "an empty slot drops the answer";
    EXPECT_EQ(sdk()->session.getString(), "s") << "the session is still taken";
}

TEST_F(AccountClientTest, AHandlerMayEmptyItsOwnSlotWhileItRuns)
{
    // As the login panel does when a successful login closes it: the slot's function object is
    // destroyed while it is running, together with everything it captured.
    auto state = std::make_shared<std::string>("still here");
    std::string seenAfterwards;
    sdk()->onLogin = [state, &seenAfterwards](IResult*) {
        // The client must keep the running function alive by itself; otherwise the next line would
        // read a captured pointer that is already destroyed.
        account::AccountClient::GetInstance()->onLogin = nullptr;
        seenAfterwards = *state;
    };
    // Gives up the test's own share, so the handler's capture is the last owner. With it kept, the
    // string would survive in any case and the test would prove nothing.
    state.reset();
    sdk()->login("elf", "secret", kGameId);
    answer(0, R"({"success":true,"session":"s"})");
    EXPECT_EQ(seenAfterwards, "still here");
    // The slot must stay empty: a client that moved the handler out for the call may not put it
    // back afterwards.
    EXPECT_FALSE(sdk()->onLogin);
}

TEST_F(AccountClientTest, ARegistrationAfterAnUnknownFacebookIdentityConnectsItAndReportsTheConnection)
{
    // Each case makes three requests: 0 is the Facebook login that fails with an unknown identity,
    // 1 the registration or password login, and 2 the connection that the client sends by itself
    // once 1 succeeds.
    const struct {
        const char* what;
        std::function<void(AccountClient*)> account;
        AccountClient::Handler AccountClient::*slot;
        const char* connectAnswer;
        bool success;
        Error error;
    } cases[] = {
        {"registration connected",
         [](AccountClient* s) { s->registerWith("elf", "secret", kGameId, "", "", Gender::OTHER, ""); },
         &AccountClient::onRegister, R"({"success":true})", true, Error::NO_ERROR},
        {"password login, identity already taken", [](AccountClient* s) { s->login("elf", "secret", kGameId); },
         &AccountClient::onLogin, R"({"success":false,"message":"in use","error_code":"EXISTING_OAUTH"})", false,
         Error::EXISTING_OAUTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::HttpClient::install(std::make_unique<engine::HttpClientFake>());
        http = static_cast<engine::HttpClientFake*>(&engine::HttpClient::getInstance());
        account::AccountClient::destroyForTests();
        Seen facebook, account;
        sdk()->onLogin = recordInto(facebook);
        sdk()->login(SocialPlatforms::FACEBOOK, "FB-TOKEN", kGameId);
        answer(0, R"({"success":false,"message":"unknown","error_code":"NON_EXISTING_OAUTH"})");
        ASSERT_EQ(facebook.calls, 1);
        EXPECT_EQ(facebook.error, Error::NON_EXISTING_OAUTH);
        ASSERT_NE(sdk()->pendingOAuth, nullptr);

        // For the password login this is the same slot the Facebook login used, so its recorder is
        // replaced and facebook.calls stays at 1.
        sdk()->*c.slot = recordInto(account);
        c.account(sdk());
        answer(1, R"({"success":true,"session":"NEW-SESSION"})");
        EXPECT_EQ(account.calls, 0) << "the account answer waits for the connection";
        ASSERT_EQ(sentCount(), 3u);
        EXPECT_EQ(urlOf(2), std::string(kBase) + "account/connect-oauth");
        EXPECT_EQ(
            fieldsOfRequest(2),
            (Fields{{"session", "NEW-SESSION"}, {"game_id", kGameId}, {"service", "facebook"}, {"token", "FB-TOKEN"}}));
        answer(2, c.connectAnswer);
        ASSERT_EQ(account.calls, 1);
        // The handler hears the connection's answer, not that of the account request: in the
        // second case the password login succeeded, yet it is reported as a failure with
        // EXISTING_OAUTH.
        EXPECT_EQ(account.success, c.success);
        EXPECT_EQ(account.error, c.error);
        EXPECT_EQ(sdk()->session.getString(), "NEW-SESSION") << "set before the connection, whatever its answer";
        EXPECT_NE(sdk()->pendingOAuth, nullptr) << "the identity stays pending";
    }
}

TEST_F(AccountClientTest, FacebookLoginsLeaveTheirIdentityPendingOnlyWhenItCanBeConnected)
{
    // An identity is worth keeping if the login succeeded or if the service merely does not know
    // it yet, since a later registration can connect it. A provider that is not supported can
    // never be connected, so nothing is left pending.
    const struct {
        const char* answer;
        bool pending;
        const char* session;
    } cases[] = {
        {R"({"success":true,"session":"FB-SESSION"})", true, "FB-SESSION"},
        {R"({"success":false,"error_code":"NON_EXISTING_OAUTH"})", true, ""},
        {R"({"success":false,"error_code":"NOT_SUPPORTED_OAUTH_PROVIDER"})", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        account::AccountClient::destroyForTests();
        Seen seen;
        sdk()->onLogin = recordInto(seen);
        const size_t index = sentCount();
        sdk()->login(SocialPlatforms::FACEBOOK, "FB-TOKEN", kGameId);
        answer(index, c.answer);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(sdk()->pendingOAuth != nullptr, c.pending);
        // Guards the pointer: in the refused case there is no identity to look into.
        if (c.pending) {
            EXPECT_EQ(sdk()->pendingOAuth->service, SocialPlatforms::FACEBOOK);
            EXPECT_EQ(sdk()->pendingOAuth->token.getString(), "FB-TOKEN");
        }
        EXPECT_EQ(sdk()->session.getString(), c.session);
    }
}

TEST_F(AccountClientTest, APasswordLoginAfterTheIdentityWasRemovedConnectsNothing)
{
    Seen seen;
    sdk()->onLogin = recordInto(seen);
    sdk()->login(SocialPlatforms::FACEBOOK, "FB-TOKEN", kGameId);
    answer(0, R"({"success":true,"session":"FB-SESSION"})");
    // Without this the password login's success would send a third request to connect the
    // identity, and the handler would wait for its answer.
    sdk()->removePendingOAuth();
    sdk()->login("elf", "secret", kGameId);
    answer(1, R"({"success":true,"session":"PW-SESSION"})");
    EXPECT_EQ(sentCount(), 2u);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_TRUE(seen.success);
    EXPECT_EQ(sdk()->session.getString(), "PW-SESSION");
}

TEST_F(AccountClientTest, AnIdentityReplacedWhileItsConnectionIsUnderwayStillTakesTheAnswer)
{
    Seen seen;
    sdk()->onLogin = recordInto(seen);
    sdk()->login(SocialPlatforms::FACEBOOK, "FB-1", kGameId);
    answer(0, R"({"success":false,"error_code":"NON_EXISTING_OAUTH"})");
    sdk()->onRegister = recordInto(seen);
    sdk()->registerWith("elf", "secret", kGameId, "", "", Gender::OTHER, "");
    answer(1, R"({"success":true,"session":"S"})");
    // The connection request is already out, so its answer must be handled without relying on the
    // pending identity still being there.
    sdk()->removePendingOAuth();
    answer(2, R"({"success":false,"message":"gone","error_code":"OAUTH_USER_NOT_CONNECTED"})");
    // One call for the failed Facebook login and one for the connection; the registration's own
    // success is not reported separately.
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.error, Error::OAUTH_USER_NOT_CONNECTED);
    EXPECT_EQ(seen.message, "gone");
}

TEST_F(AccountClientTest, NeitherPasswordsNorTokensNorSessionsReachTheLog)
{
    Seen seen;
    setAllHandlers(sdk(), seen);
    sdk()->login("elf", "hunter22", kGameId);
    answer(0, R"({"success":true,"session":"SESSION-SECRET"})");
    // Sends the session just received, so that secret passes through an outgoing request as well
    // as an answer.
    sdk()->getProgress(kGameId, true);
    // A server error and then a failed connection, so that the log lines of both kinds of failure
    // are searched too.
    http->respond(1, 503, "busy", {"HTTP/1.1 503 Service Unavailable"});
    sdk()->login(SocialPlatforms::FACEBOOK, "FB-SECRET", kGameId);
    http->respondFail(2, "");
    // With an empty log the search below would pass without having checked anything.
    ASSERT_FALSE(logLines.empty());
    for (const char* secret : {"hunter22", "SESSION-SECRET", "FB-SECRET"})
        EXPECT_FALSE(loggedContaining(secret)) << secret;
}

TEST_F(AccountClientTest, TheDevelopmentServerIsUsedOnlyWhenTheLiveOneIsSwitchedOff)
{
    // The override is in force for both logins, which shows that the flag makes the choice and not
    // the mere presence of a development address.
    GameSettings::shared().overrideForTests(account::kDevServerSetting, "https://dev.example.test/api/1/");
    Seen seen;
    sdk()->onLogin = recordInto(seen);
    EXPECT_TRUE(sdk()->useLiveServer);
    sdk()->login("elf", "secret", kGameId);
    // Switched on a client already in use: the server is chosen for each request, not once at
    // creation.
    sdk()->useLiveServer = false;
    sdk()->login("elf", "secret", kGameId);
    EXPECT_EQ(urlOf(0), std::string(kBase) + "account/login-password");
    EXPECT_EQ(urlOf(1), "https://dev.example.test/api/1/account/login-password");
}

} // namespace
