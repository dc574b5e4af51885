// Facebook login: the Graph, finding the player on the game server and logging in on the socket.
#include "services/facebook_login.h"

#include <gtest/gtest.h>

#include <string>

#include "facebook_test_support.h"

namespace {

using facebook_support::kBaseUrl;

// Takes FBLogin through its whole chain with each partner scripted: the Facebook double answers
// the login and the Graph, the caught tunnel answers the game-id request, and posted notifications
// play the socket session. start() puts the login on the UI layer and counts its outcomes, while
// startUpToGameId() goes on until the tunnelled request is out. Outcomes arrive on a later frame,
// so tests step before they count. Two parameterised suites feed in bad answers, one at the Graph
// and one at the game server. The login leaves the layer before the doubles and the controller are
// taken down.
class FacebookLoginTest : public facebook_support::FacebookTest {
protected:
    void TearDown() override
    {
        if (login) login->removeFromParent();
        login.reset();
        FacebookTest::TearDown();
    }

    FBLogin* start()
    {
        login = engine::makeRef<FBLogin>();
        uiLayer()->addChild(login);
        login->initWith();
        // Set only after initWith() has started the work. That is enough because outcomes are
        // reported on a later frame; one reported inside initWith() would be missed by the
        // counters.
        login->callbackSuccess = [this](FBLogin* l) {
            EXPECT_EQ(l, login.get());
            ++successes;
        };
        login->callbackFail = [this](FBLogin* l) {
            EXPECT_EQ(l, login.get());
            ++failures;
        };
        return login.get();
    }
    // An open Facebook session, the name asked for and given: the game-id request is out.
    void startUpToGameId(const std::string& name = "Anna Berg")
    {
        // Has to be set before start(): with an open session the login goes straight to the Graph,
        // without one it first asks Facebook for permissions.
        facebook->loggedIn = true;
        start();
        ASSERT_EQ(facebook->apiCalls.size(), 1u);
        ASSERT_TRUE(facebook->answerApi(0, "{\"id\":\"100200300\",\"name\":\"" + name + "\"}"));
        // One request is out, so tests that follow can answer it as answerTunnel(0, ...).
        ASSERT_EQ(tunnel.size(), 1u);
    }

    engine::RefPtr<FBLogin> login;
    int successes = 0;
    int failures = 0;
};

TEST_F(FacebookLoginTest, OpenSessionAsksGraphForTheUserThenTheGameServerForTheGameId)
{
    startUpToGameId();
    EXPECT_TRUE(facebook->loginPermissions.empty());
    EXPECT_EQ(facebook->apiCalls[0].path, "/100200300");
    EXPECT_EQ(facebook->apiCalls[0].method, "GET");
    EXPECT_TRUE(facebook->apiCalls[0].params.empty());
    EXPECT_EQ(tunnel[0].url, std::string(kBaseUrl) + "/varn/get_user_by_fb.php?fb_id=100200300");
    EXPECT_EQ(tunnel[0].body, "fb_token=EAAB-fake-token") << "the token goes in the body, never the url";
    EXPECT_EQ(player()->getUsername(), "Anna Berg");
    EXPECT_EQ(controller->getCountLoading(), 1) << "the game-id request shows the busy indicator";
    for (const char* hidden : {"Anna Berg", "100200300"}) EXPECT_FALSE(loggedContaining(hidden)) << hidden;
}

TEST_F(FacebookLoginTest, KnownGameIdSucceedsWithoutLoggingInAgain)
{
    // The same id as in the answer below, which is why no socket is opened. The next test
    // registers none, and there g42 starts a socket login.
    controller->setUserRegister("g77");
    startUpToGameId();
    answerTunnel(0, true, "user=g77&extra=1");
    EXPECT_EQ(successes, 0) << "the outcome is reported on the next frame";
    steps(1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(controller->getSocket(), nullptr);
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_TRUE(logged("Register success"));
    EXPECT_FALSE(loggedContaining("g77")) << "no game id in the log";
}

TEST_F(FacebookLoginTest, NewGameIdLogsInAndSucceedsOnceWhenThePlayersDataHasArrived)
{
    startUpToGameId();
    answerTunnel(0, true, "user=g42&ticket=5eed");
    EXPECT_EQ(player()->getId(), "g42");
    EXPECT_EQ(player()->getFb_Id(), "100200300");
    EXPECT_EQ(player()->getLoginTicket(), "5eed") << "the socket login shows the server's ticket";
    EXPECT_NE(controller->getSocket(), nullptr) << "the socket login under the game id has started";
    steps(2);
    // None of these states may end the login, and neither may the notification after them, which
    // carries no payload at all.
    for (int32_t state : {LOGIN_CONNECTED, LOGIN_WELCOME, LOGIN_RECONNECTED, LOGIN_SOCKET_CLOSED}) postLogin(state);
    NotificationManager::shareNotificationManager()->postNotification(NOTIFY_LOGIN);
    steps(2);
    EXPECT_EQ(successes, 0) << "only the arrival of the player's data ends the login";
    // Posted twice on purpose: the second arrival must not count as another success.
    postLogin(LOGIN_DATA_LOADED);
    postLogin(LOGIN_DATA_LOADED);
    steps(2);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
}

TEST_F(FacebookLoginTest, RefusedFacebookLoginLogsOutAndFails)
{
    start();
    ASSERT_EQ(facebook->loginPermissions.size(), 1u);
    EXPECT_EQ(facebook->loginPermissions[0], "public_profile,user_friends");
    // Any code but 0 would do for a refusal; 3 is used so that the log line can be checked for the
    // code and the message.
    ASSERT_TRUE(facebook->answerLogin(3, "cancelled"));
    steps(1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(facebook->logouts, 1);
    EXPECT_TRUE(facebook->apiCalls.empty());
    EXPECT_TRUE(logged("Line 907: type is 3, msg is cancelled"));
}

TEST_F(FacebookLoginTest, AcceptedFacebookLoginWaitsBeforeAskingForTheName)
{
    start();
    ASSERT_TRUE(facebook->answerLogin(0, "ok"));
    EXPECT_EQ(facebook->activations, 1);
    // One second passes without a Graph call, and after three more it has been made. The delay may
    // thus lie anywhere between one and four seconds without breaking the test.
    steps(60);
    EXPECT_TRUE(facebook->apiCalls.empty()) << "the session needs a moment before the Graph knows the user";
    steps(3 * 60);
    ASSERT_EQ(facebook->apiCalls.size(), 1u);
    EXPECT_EQ(facebook->apiCalls[0].path, "/100200300");
}

// The label becomes part of the test's name, so it has to be unique and may hold only letters,
// digits and underscores. Code and text are handed to the login as the Graph's answer.
struct GraphCase {
    const char* label;
    int code;
    const char* text;
};

// The fixture is already a GoogleTest test class, so only the parameter interface is added here;
// TestWithParam would bring in a second test base.
class FacebookGraphAnswerTest : public FacebookLoginTest, public ::testing::WithParamInterface<GraphCase> {};

TEST_P(FacebookGraphAnswerTest, FailsWithoutAskingTheGameServer)
{
    facebook->loggedIn = true;
    start();
    ASSERT_TRUE(facebook->answerApi(GetParam().code, GetParam().text));
    steps(1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    // The chain has to stop at the Graph: a bad answer must not lead to a request with a
    // half-known user.
    EXPECT_TRUE(tunnel.empty());
}

// The first case has a usable name but an error code, so the code must be looked at before the
// text. The others report success and fail on the text alone: no JSON, no object, no name, or a
// name that is a number.
INSTANTIATE_TEST_SUITE_P(Answers, FacebookGraphAnswerTest,
                         ::testing::Values(GraphCase{"ErrorCodeDespiteName", 1, "{\"name\":\"Anna\"}"},
                                           GraphCase{"NotJson", 0, "name=Anna"},
                                           GraphCase{"JsonArray", 0, "[\"Anna\"]"},
                                           GraphCase{"NoName", 0, "{\"id\":\"100200300\"}"},
                                           GraphCase{"NameNotText", 0, "{\"name\":7}"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// The success flag tells whether the tunnelled request itself went through; the body can still be
// a refusal when it is true.
struct GameIdCase {
    const char* label;
    bool success;
    const char* body;
};

class FacebookGameIdAnswerTest : public FacebookLoginTest, public ::testing::WithParamInterface<GameIdCase> {};

TEST_P(FacebookGameIdAnswerTest, FailsWithoutLoggingIn)
{
    startUpToGameId();
    answerTunnel(0, GetParam().success, GetParam().body);
    steps(1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(controller->getSocket(), nullptr);
    // An id must be stored only from a good answer, so "user=-1" must not leave "-1" behind as the
    // player's id.
    EXPECT_EQ(player()->getId(), "");
    // startUpToGameId() left the count at 1, so the failing paths have to lower it too, or the
    // busy indicator would stay up.
    EXPECT_EQ(controller->getCountLoading(), 0);
}

// "NoUserKey" holds a plausible id under another key, and "NameTaken" has the right key with a
// value that means refusal.
INSTANTIATE_TEST_SUITE_P(Answers, FacebookGameIdAnswerTest,
                         ::testing::Values(GameIdCase{"RequestFailed", false, ""},
                                           GameIdCase{"EmptyBody", true, ""},
                                           GameIdCase{"NoUserKey", true, "id=g42&ok=1"},
                                           GameIdCase{"NameTaken", true, "user=-1"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(FacebookLoginTest, TakenNameIsShownToThePlayer)
{
    startUpToGameId();
    answerTunnel(0, true, "user=-1");
    EXPECT_TRUE(logged("Login name already exists!"));
}

TEST_F(FacebookLoginTest, NameWithQueryCharactersCannotChangeTheGameIdRequest)
{
    facebook->loggedIn = true;
    // Put into the address unescaped, this id would add a second fb_id parameter. Escaped, &
    // becomes %26 and = becomes %3D, and it stays one value.
    facebook->userId = "1&fb_id=2";
    start();
    ASSERT_TRUE(facebook->answerApi(0, "{\"name\":\"Anna\"}"));
    ASSERT_EQ(tunnel.size(), 1u);
    EXPECT_EQ(tunnel[0].url, std::string(kBaseUrl) + "/varn/get_user_by_fb.php?fb_id=1%26fb_id%3D2");
}

TEST_F(FacebookLoginTest, TokenWithFormCharactersStaysOneField)
{
    // Besides the separators this holds a plus, which form decoding would turn into a space, and a
    // bare percent sign; they must go out as %2B and %25.
    facebook->accessToken = "EA&fb_token=forged+x%";
    startUpToGameId();
    EXPECT_EQ(tunnel[0].body, "fb_token=EA%26fb_token%3Dforged%2Bx%25");
}

TEST_F(FacebookLoginTest, ANewLoginReplacesTheTicketOfTheLastOne)
{
    player()->setLoginTicket("old");
    // With the id already registered there is no socket login, so this shows that the ticket is
    // replaced on the short path as well.
    controller->setUserRegister("g77");
    startUpToGameId();
    answerTunnel(0, true, "user=g77");
    EXPECT_EQ(player()->getLoginTicket(), "") << "an answer without a ticket leaves none to show";
}

TEST_F(FacebookLoginTest, OutcomeWithoutCallbackIsDropped)
{
    controller->setUserRegister("g77");
    startUpToGameId();
    // Taken away while the request is out, so the login has to check for a callback at the moment
    // it reports. The failure count shows that the success is not turned into a failure instead.
    login->callbackSuccess = nullptr;
    answerTunnel(0, true, "user=g77");
    steps(2);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 0);
}

TEST_F(FacebookLoginTest, DesktopPluginRefusesTheLoginSoTheGameGoesOn)
{
    engine::PluginManager::getInstance().installPlugin(engine::kFacebookPluginName, nullptr);
    // The plug-in manager owned the double, so the pointer must not be used once the plug-in has
    // been removed.
    facebook = nullptr;
    start();
    steps(2);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(player()->getUsername().empty()) << "no made-up identity";
    EXPECT_TRUE(tunnel.empty());
}

} // namespace
