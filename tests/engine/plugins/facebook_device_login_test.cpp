// The device login against a scripted Facebook: the code request, the polls and their pace, and
// every way the flow ends; then the desktop plug-in's session and Graph requests on top of it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/plugins/facebook_device_login.h"
#include "engine/plugins/facebook_plugin.h"
#include "engine/scene/director.h"
#include "engine/scene/scheduler.h"
#include "engine/testing/http_client_fake.h"
#include "platform/main_thread_queue.h"

namespace {

constexpr const char* kGraph = "http://127.0.0.1:9/graph";
// These numbers set the timing in the tests below: the first poll is due 5 seconds after this
// answer, and the code runs out after 30.
constexpr const char* kCodeAnswer =
    R"({"code":"DEVICE-CODE","user_code":"ABCD-1234","verification_uri":"http://127.0.0.1:9/graph/device",)"
    R"("expires_in":30,"interval":5})";

// Waiting, polling too fast and an expired code all arrive as error 31. Only the subcode tells
// them apart: 1349174 keeps the login waiting, 1349172 slows it down and 1349152 ends it.
std::string waitingAnswer(int subcode)
{
    return R"({"error":{"code":31,"error_subcode":)" + std::to_string(subcode) + "}}";
}

// The last two values are joined by a bar into the app token, 4242|client-secret, which the
// request bodies carry with the bar encoded as %7C.
engine::FacebookAppSettings appSettings() { return {kGraph, "4242", "client-secret"}; }

std::string bodyOf(const engine::HttpRequest* request)
{
    const std::vector<char>& data = request->getRequestData();
    return std::string(data.begin(), data.end());
}

// Drives one login by hand. Time moves only through advance(), answers come only through the fake
// client, and the callbacks record what they receive in code, ends and accessToken.
class DeviceLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<engine::HttpClientFake>();
        // The raw pointer is taken before the move, because install() takes over ownership. Each
        // test installs a new fake, so request indexes start again at 0.
        http = fake.get();
        engine::HttpClient::install(std::move(fake));
        login = std::make_shared<engine::FacebookDeviceLogin>(appSettings(), scheduler);
    }
    // The login goes first, while the scheduler it was given and the members its callbacks write
    // to are still alive.
    void TearDown() override { login.reset(); }

    void start()
    {
        login->start("public_profile,user_friends", [this](const engine::FacebookDeviceCode& c) { code = c; },
                     [this](engine::DeviceLoginEnd e, const std::string& token) {
                         ends.push_back(e);
                         accessToken = token;
                     });
    }
    void advance(float seconds)
    {
        // Runs in frames of 1/60 second, as a game loop would. Adding 0.5 rounds the count, so 4.9
        // seconds is 294 frames even if the float product falls just short of it.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) scheduler.update(1.0f / 60);
    }
    // Needs at least one sent request, since back() on an empty list is undefined. Answered
    // requests stay in the list, so an index keeps naming the same request.
    const engine::HttpRequest* last() const { return http->sentRequests().back().get(); }
    size_t lastIndex() const { return http->sentRequests().size() - 1; }

    engine::Scheduler scheduler;
    engine::HttpClientFake* http = nullptr;
    std::shared_ptr<engine::FacebookDeviceLogin> login;
    std::optional<engine::FacebookDeviceCode> code;
    // A list and not a single value, so that a login which ends twice fails the comparison.
    std::vector<engine::DeviceLoginEnd> ends;
    std::string accessToken;
};

TEST_F(DeviceLoginTest, AsksForACodeWithTheAppTokenAndShowsIt)
{
    start();
    ASSERT_EQ(http->sentRequests().size(), 1u);
    EXPECT_EQ(last()->getUrl(), std::string(kGraph) + "/device/login");
    EXPECT_EQ(last()->getRequestType(), engine::HttpRequest::Type::POST);
    EXPECT_EQ(bodyOf(last()), "access_token=4242%7Cclient-secret&scope=public_profile%2Cuser_friends");

    http->respond(0, 200, kCodeAnswer);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->userCode, "ABCD-1234");
    EXPECT_EQ(code->verificationUri, "http://127.0.0.1:9/graph/device");
    EXPECT_EQ(code->expiresInSeconds, 30);
    EXPECT_TRUE(ends.empty());
}

TEST_F(DeviceLoginTest, PollsAtTheNamedIntervalUntilTheTokenComes)
{
    start();
    http->respond(0, 200, kCodeAnswer);
    // 294 frames bring the clock just short of the 5 second interval; the 12 frames of the next
    // advance carry it past, to 5.1 seconds.
    advance(4.9f);
    EXPECT_EQ(http->sentRequests().size(), 1u) << "no poll before the interval";
    advance(0.2f);
    ASSERT_EQ(http->sentRequests().size(), 2u);
    EXPECT_EQ(last()->getUrl(), std::string(kGraph) + "/device/login_status");
    EXPECT_EQ(bodyOf(last()), "access_token=4242%7Cclient-secret&code=DEVICE-CODE");

    // A waiting answer comes with status 400, so the status alone must not end the login; the
    // error body decides.
    http->respond(1, 400, waitingAnswer(1349174));
    advance(5);
    ASSERT_EQ(http->sentRequests().size(), 3u);
    http->respond(2, 200, R"({"access_token":"USER-TOKEN","expires_in":5183944})");
    ASSERT_EQ(ends, std::vector<engine::DeviceLoginEnd>{engine::DeviceLoginEnd::CONFIRMED});
    EXPECT_EQ(accessToken, "USER-TOKEN");
    // Four more intervals pass here, enough to expose a timer left running after the token came.
    advance(20);
    EXPECT_EQ(http->sentRequests().size(), 3u) << "a finished login polls no more";
}

TEST_F(DeviceLoginTest, SlowsDownWhenPolledTooFast)
{
    start();
    http->respond(0, 200, kCodeAnswer);
    advance(5);
    http->respond(1, 400, waitingAnswer(1349172));
    // The longer interval applies to the very next poll: nothing is sent within 9.9 seconds, and
    // the third request is out by 10.1.
    EXPECT_EQ(login->pollIntervalSeconds(), 5 + engine::FacebookDeviceLogin::kSlowDownSeconds);
    advance(9.9f);
    EXPECT_EQ(http->sentRequests().size(), 2u);
    advance(0.2f);
    EXPECT_EQ(http->sentRequests().size(), 3u);
}

TEST_F(DeviceLoginTest, GivesUpWhenTheCodeExpires)
{
    start();
    http->respond(0, 200, kCodeAnswer);
    // Facebook keeps saying "waiting"; the code is good for 30 s, polled every 5 s.
    for (int poll = 1; ends.empty() && poll < 20; ++poll) {
        advance(5);
        // Before round n is answered the list should hold the code request and n polls, so a size
        // above n means a new poll is waiting. Polls at 5, 10, 15, 20, 25 and 30 seconds make
        // seven requests. The limit of 20 rounds stops the loop if the login never expires.
        if (http->sentRequests().size() > static_cast<size_t>(poll)) http->respond(lastIndex(), 400, waitingAnswer(1349174));
    }
    EXPECT_EQ(ends, std::vector<engine::DeviceLoginEnd>{engine::DeviceLoginEnd::EXPIRED});
    EXPECT_EQ(http->sentRequests().size(), 7u) << "the code request and six polls in 30 s";
    EXPECT_TRUE(accessToken.empty());
}

TEST_F(DeviceLoginTest, FacebookSayingExpiredEndsAtOnce)
{
    start();
    http->respond(0, 200, kCodeAnswer);
    advance(5);
    // Only 5 of the 30 seconds have passed, so this end comes from the answer and not from the
    // login's own clock.
    http->respond(1, 400, waitingAnswer(1349152));
    EXPECT_EQ(ends, std::vector<engine::DeviceLoginEnd>{engine::DeviceLoginEnd::EXPIRED});
}

TEST_F(DeviceLoginTest, CancellingStopsThePollsAndEndsOnce)
{
    start();
    http->respond(0, 200, kCodeAnswer);
    advance(5);
    // The first poll is still unanswered at this point. The second cancel must add no further end,
    // and the token that arrives afterwards must not revive the login.
    login->cancel();
    login->cancel();
    http->respond(1, 200, R"({"access_token":"LATE"})");
    advance(10);
    EXPECT_EQ(ends, std::vector<engine::DeviceLoginEnd>{engine::DeviceLoginEnd::CANCELLED});
    EXPECT_TRUE(accessToken.empty()) << "an answer after cancelling is dropped";
    EXPECT_EQ(http->sentRequests().size(), 2u);
}

struct EndCase {
    const char* name;
    bool atCode;  // fail the code request itself, else the first poll
    long status;  // 0: no answer at all
    const char* body;
    engine::DeviceLoginEnd end;
};

class DeviceLoginEndTest : public DeviceLoginTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DeviceLoginEndTest, EndsAs)
{
    const EndCase& c = GetParam();
    start();
    // With atCode the code request stays the latest one. Otherwise it is answered and 5 seconds
    // bring the first poll, so lastIndex() names the request to fail in both branches.
    if (!c.atCode) {
        http->respond(0, 200, kCodeAnswer);
        advance(5);
    }
    if (c.status == 0) http->respondFail(lastIndex(), "Couldn't connect to server");
    else http->respond(lastIndex(), c.status, c.body);
    EXPECT_EQ(ends, std::vector<engine::DeviceLoginEnd>{c.end});
    EXPECT_TRUE(accessToken.empty());
}

// A status of 200 is not enough: an answer lacking the code or the token ends as REFUSED. A lost
// connection ends the login at the first failure, with no retry.
INSTANTIATE_TEST_SUITE_P(
    Facebook, DeviceLoginEndTest,
    ::testing::Values(EndCase{"NetworkDownAtTheCode", true, 0, "", engine::DeviceLoginEnd::NETWORK_DOWN},
                      EndCase{"NetworkDownWhilePolling", false, 0, "", engine::DeviceLoginEnd::NETWORK_DOWN},
                      EndCase{"CodeRequestRefused", true, 400, R"({"error":{"code":1}})", engine::DeviceLoginEnd::REFUSED},
                      EndCase{"CodeAnswerWithoutCode", true, 200, R"({"interval":5})", engine::DeviceLoginEnd::REFUSED},
                      EndCase{"UnknownPollError", false, 400, R"({"error":{"code":190}})", engine::DeviceLoginEnd::REFUSED},
                      EndCase{"TokenAnswerWithoutToken", false, 200, "{}", engine::DeviceLoginEnd::REFUSED}),
    [](const ::testing::TestParamInfo<EndCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(GraphUrlTest, JoinsWithOneSlash)
{
    EXPECT_EQ(engine::FacebookDeviceLogin::graphUrl("http://h/graph/", "/me/friends"), "http://h/graph/me/friends");
    EXPECT_EQ(engine::FacebookDeviceLogin::graphUrl("http://h/graph", "me"), "http://h/graph/me");
}

// --- the desktop plug-in -------------------------------------------------------------------------

class DesktopFacebookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<engine::HttpClientFake>();
        http = fake.get();
        engine::HttpClient::install(std::move(fake));
        engine::FacebookPluginDesktop::DeviceLoginView view;
        // The view receives the cancel function along with the code. It is kept here so that a
        // test can cancel as a user would.
        view.showCode = [this](const engine::FacebookDeviceCode& c, std::function<void()> cancel) {
            shownCodes.push_back(c.userCode);
            cancelLogin = std::move(cancel);
        };
        view.showEnd = [this](engine::DeviceLoginEnd e) { shownEnds.push_back(e); };
        plugin = std::make_unique<engine::FacebookPluginDesktop>(appSettings(), view);
    }
    // The plug-in's callbacks capture this fixture, so it is destroyed before the members they
    // write to.
    void TearDown() override { plugin.reset(); }

    void step(float seconds)
    {
        // The plug-in is given no scheduler of its own, so time has to move on the director's
        // shared one. The queue is drained afterwards to deliver answers posted for later.
        engine::Scheduler* scheduler = engine::Director::getInstance().getScheduler();
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) scheduler->update(1.0f / 60);
        engine::drainMainThreadQueue();
    }
    // Leaves the flow at request 2, the unanswered question of who the user is; request 0 was the
    // code and request 1 the poll. Each test then chooses that answer. The space in the token
    // makes its encoding visible as %20.
    void loginThroughCode()
    {
        plugin->login("public_profile,user_friends", [this](int code, const std::string&) { loginCodes.push_back(code); });
        http->respond(0, 200, kCodeAnswer);
        step(5);
        http->respond(1, 200, R"({"access_token":"USER TOKEN","expires_in":100})");
    }
    const engine::HttpRequest* request(size_t i) const { return http->sentRequests().at(i).get(); }

    engine::HttpClientFake* http = nullptr;
    std::unique_ptr<engine::FacebookPluginDesktop> plugin;
    std::vector<std::string> shownCodes;
    std::vector<engine::DeviceLoginEnd> shownEnds;
    std::function<void()> cancelLogin;
    std::vector<int> loginCodes;
};

TEST_F(DesktopFacebookTest, WithoutAClientTokenFacebookIsNotAvailable)
{
    engine::FacebookPluginDesktop bare;
    std::vector<std::string> messages;
    bare.login("public_profile", [&](int code, const std::string& message) {
        EXPECT_EQ(code, engine::FacebookPlugin::RESULT_FAILED);
        messages.push_back(message);
    });
    // The answer goes through the main thread queue, so a caller is not called back before login()
    // has returned.
    EXPECT_TRUE(messages.empty()) << "the answer comes later, not inside the call";
    engine::drainMainThreadQueue();
    EXPECT_EQ(messages, std::vector<std::string>{engine::FacebookPluginDesktop::kNotAvailable});
    EXPECT_TRUE(http->sentRequests().empty());
}

TEST_F(DesktopFacebookTest, AConfirmedCodeOpensASessionForTheUserBehindTheToken)
{
    loginThroughCode();
    EXPECT_EQ(shownCodes, std::vector<std::string>{"ABCD-1234"});
    ASSERT_EQ(http->sentRequests().size(), 3u);
    EXPECT_EQ(request(2)->getUrl(), std::string(kGraph) + "/me?access_token=USER%20TOKEN&fields=id%2Cname");
    EXPECT_FALSE(plugin->isLoggedIn()) << "no session before the user id is known";
    EXPECT_TRUE(loginCodes.empty());

    http->respond(2, 200, R"({"id":"5551234","name":"Ivy Holly"})");
    EXPECT_TRUE(plugin->isLoggedIn());
    EXPECT_EQ(plugin->getUserID(), "5551234");
    EXPECT_EQ(plugin->getAccessToken(), "USER TOKEN");
    EXPECT_EQ(loginCodes, std::vector<int>{engine::FacebookPlugin::RESULT_OK});
    // The view hears of the end once, with the result of the whole login, including the user
    // lookup.
    EXPECT_EQ(shownEnds, std::vector<engine::DeviceLoginEnd>{engine::DeviceLoginEnd::CONFIRMED});

    plugin->logout();
    EXPECT_FALSE(plugin->isLoggedIn());
    EXPECT_TRUE(plugin->getAccessToken().empty());
}

TEST_F(DesktopFacebookTest, CancellingFromTheViewFailsTheLogin)
{
    plugin->login("public_profile", [this](int code, const std::string&) { loginCodes.push_back(code); });
    http->respond(0, 200, kCodeAnswer);
    // Calling an empty std::function throws, so the test stops here if the view never received its
    // cancel function.
    ASSERT_TRUE(cancelLogin);
    cancelLogin();
    EXPECT_EQ(shownEnds, std::vector<engine::DeviceLoginEnd>{engine::DeviceLoginEnd::CANCELLED});
    EXPECT_EQ(loginCodes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    EXPECT_FALSE(plugin->isLoggedIn());
}

TEST_F(DesktopFacebookTest, ATokenWithoutAUserOpensNoSession)
{
    loginThroughCode();
    http->respond(2, 400, R"({"error":{"code":190}})");
    EXPECT_FALSE(plugin->isLoggedIn());
    EXPECT_TRUE(plugin->getAccessToken().empty());
    EXPECT_EQ(loginCodes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
    // The token itself was granted, yet the view sees only REFUSED. The plug-in therefore has to
    // hold back the end until the user lookup is answered, and drop the token when that fails.
    EXPECT_EQ(shownEnds, std::vector<engine::DeviceLoginEnd>{engine::DeviceLoginEnd::REFUSED});
}

TEST_F(DesktopFacebookTest, GraphRequestsCarryTheTokenAndTheOwnIdMeansMe)
{
    loginThroughCode();
    http->respond(2, 200, R"({"id":"5551234","name":"Ivy Holly"})");

    std::vector<std::pair<int, std::string>> answers;
    auto record = [&](int code, const std::string& text) { answers.emplace_back(code, text); };
    plugin->api("me/friends", "GET", {}, record);
    // The user's own id is rewritten to /me, with or without other parameters, and asks for the id
    // and name fields.
    plugin->api("/5551234", "GET", {}, record);
    // A POST carries the token and parameters in its body and leaves the address bare. The
    // ampersand must become %26, or it would split the message into two fields.
    plugin->api("me/feed", "POST", {{"message", "a & b"}}, record);
    EXPECT_EQ(request(3)->getUrl(), std::string(kGraph) + "/me/friends?access_token=USER%20TOKEN");
    EXPECT_EQ(request(4)->getUrl(), std::string(kGraph) + "/me?access_token=USER%20TOKEN&fields=id%2Cname");
    EXPECT_EQ(request(5)->getUrl(), std::string(kGraph) + "/me/feed");
    EXPECT_EQ(bodyOf(request(5)), "access_token=USER%20TOKEN&message=a%20%26%20b");

    http->respond(3, 200, R"({"data":[]})");
    http->respond(4, 500, "oops");
    // Request 5 is left unanswered, so only two answers are due. The first passes the body on
    // unchanged; the second fails because of its status, 500.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::make_pair(int(engine::FacebookPlugin::RESULT_OK), std::string(R"({"data":[]})")));
    EXPECT_EQ(answers[1].first, engine::FacebookPlugin::RESULT_FAILED);
}

TEST_F(DesktopFacebookTest, GraphRequestsWithoutASessionFailLater)
{
    std::vector<int> codes;
    // With no token to send, the request never leaves; the failure is queued and arrives with the
    // next drain.
    plugin->api("me/friends", "GET", {}, [&](int code, const std::string&) { codes.push_back(code); });
    EXPECT_TRUE(http->sentRequests().empty());
    engine::drainMainThreadQueue();
    EXPECT_EQ(codes, std::vector<int>{engine::FacebookPlugin::RESULT_FAILED});
}

TEST_F(DesktopFacebookTest, ASecondLoginWhileOneRunsSharesItsCode)
{
    std::vector<int> first;
    plugin->login("public_profile", [&](int code, const std::string&) { first.push_back(code); });
    // This callback joins the running login and does not replace the first one. Both are answered
    // by the same three requests: code, poll and user. The user answer has no name, and the id
    // alone is enough.
    plugin->login("public_profile", [this](int code, const std::string&) { loginCodes.push_back(code); });
    EXPECT_EQ(http->sentRequests().size(), 1u) << "one code at a time";
    engine::drainMainThreadQueue();
    EXPECT_TRUE(first.empty()) << "the first asker is not turned away";
    http->respond(0, 200, kCodeAnswer);
    EXPECT_EQ(shownCodes.size(), 1u);
    step(5);
    http->respond(1, 200, R"({"access_token":"T"})");
    http->respond(2, 200, R"({"id":"1"})");
    EXPECT_EQ(first, std::vector<int>{engine::FacebookPlugin::RESULT_OK});
    EXPECT_EQ(loginCodes, std::vector<int>{engine::FacebookPlugin::RESULT_OK});
}

} // namespace
