// HTTP requests to the game server: the log, merged duplicates, tracker nodes and tunnelling.
#include "net/http_request.h"

#include <gtest/gtest.h>

#include <memory>

#include "../ui/ui_controller_support.h"
#include "engine/testing/http_client_fake.h"
#include "ui/loading_node.h"

namespace {

// Drives the request manager over a fake HTTP client and checks which requests go out, who hears
// each answer and how the loading indicator's count moves. A request made through the fixture
// stays in the fake until the test answers it by its position in the sent list; the manager then
// calls the callbacks registered for it. Tunnelled requests go to a sender function instead and
// are matched by the message index it returns. The manager is shared by the whole process, so it
// is destroyed before and after every test to keep pending requests from leaking between them.
class HttpRequestTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        auto fake = std::make_unique<engine::HttpClientFake>();
        // The plain pointer is taken before the move, since ownership passes to install() and the
        // tests still need to reach the fake.
        http = fake.get();
        engine::HttpClient::install(std::move(fake));
        HttpRequestManager::destroyForTests();
        requests = HttpRequestManager::shareHttpRequestManager();
        caller = engine::Node::create();
        uiLayer()->addChild(caller);
    }
    void TearDown() override
    {
        // The manager goes before the client it sends through, and the caller node before the base
        // fixture is taken down.
        HttpRequestManager::destroyForTests();
        engine::HttpClient::install(nullptr);
        caller.reset();
        ControllerTest::TearDown();
    }
    void ask(engine::Node* node, HttpCallback callback, const std::string& url, const std::string& tag = "",
             const std::string& body = "", bool loading = false, bool socket = false)
    {
        // The two flags change places here: this helper takes loading before socket, the manager
        // socket before loading. Both are bool, so the compiler would not notice a mix-up.
        requests->httpRequest(node, std::move(callback), url, tag, body, socket, loading);
    }
    HttpCallback record(std::vector<std::string>& into, const std::string& who)
    {
        // The vector is captured by reference and must outlive the answer. An answered request
        // adds, for example, "user:ok:ok=1", a failed one "down:fail:".
        return [&into, who](HttpResult* r) {
            into.push_back(who + ":" + (r->success ? "ok:" : "fail:") + r->responseBody);
        };
    }

    engine::HttpClientFake* http = nullptr;
    HttpRequestManager* requests = nullptr;
    engine::RefPtr<engine::Node> caller;
};

TEST_F(HttpRequestTest, TheLogShowsOnlyThePathNeverTheHostOrTheQuery)
{
    std::vector<std::string> heard;
    ask(caller.get(), record(heard, "get"), "http://base-url-setting.test:8080/varn/get_user_data.php?id=player-4711&fb=998877",
        "", "", true);
    ASSERT_TRUE(http->respond(0, 200, "coin=3&secret-body"));
    EXPECT_TRUE(logged("HttpRequest:------------->[/varn/get_user_data.php]"));
    // Goes over every line logged so far, so the answer's line is held to the same rule as the
    // request's.
    for (const auto& line : logLines)
        for (const char* hidden : {"base-url-setting", "player-4711", "998877", "secret-body"})
            EXPECT_EQ(line.find(hidden), std::string::npos) << line;

    // A profile picture's path carries the player's Facebook id.
    logLines.clear();
    ask(caller.get(), record(heard, "picture"), "https://graph.test/graph/1029384756/picture?width=64", "", "", false);
    // The all-digit part of the path is replaced by a star, while the words around it stay
    // readable.
    EXPECT_TRUE(logged("HttpRequest:------------->[/graph/*/picture]"));
    for (const auto& line : logLines) EXPECT_EQ(line.find("1029384756"), std::string::npos) << line;
}

TEST_F(HttpRequestTest, IdenticalPendingRequestsAreMergedAndShareOneResult)
{
    std::vector<std::string> heard;
    const HttpResult* firstResult = nullptr;
    const HttpResult* secondResult = nullptr;
    ask(
        caller.get(),
        [&](HttpResult* r) {
            firstResult = r;
            heard.push_back("first");
        },
        "http://s/varn/a.php", "rank", "", true);
    ask(
        caller.get(),
        [&](HttpResult* r) {
            secondResult = r;
            heard.push_back("second");
        },
        "http://s/varn/a.php", "rank", "", true);
    // One request on the wire but two registrations: each adds its own tracker node and raises the
    // loading count by one, and the single answer takes both down again.
    EXPECT_EQ(http->sentRequests().size(), 1u);
    EXPECT_EQ(http->sentRequests()[0]->getTimeout(), HttpRequestManager::kRequestTimeout);
    EXPECT_EQ(controller->getCountLoading(), 2);
    EXPECT_EQ(caller->getChildrenCount(), 2u) << "one tracker per registration";
    EXPECT_TRUE(logged("HttpRequest:------------->[/varn/a.php]"));

    ASSERT_TRUE(http->respond(0, 200, "name=norrik"));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    // Compares addresses alone: both callbacks were given the same result object, not one copy
    // each.
    EXPECT_EQ(firstResult, secondResult);
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_EQ(caller->getChildrenCount(), 0u);
    EXPECT_EQ(requests->getPendingCount(), 0u);
    // The length is that of the body: "name=norrik" has 5 + 6 = 11 characters. The log's spelling
    // has to be matched as it is.
    EXPECT_TRUE(logged("HttpResponse:<------------[/varn/a.php][lenght = 11]"));

    ask(caller.get(), record(heard, "again"), "http://s/varn/a.php", "rank");
    EXPECT_EQ(http->sentRequests().size(), 2u) << "an answered request is not merged with a new one";
}

TEST_F(HttpRequestTest, UrlTagAndBodyTogetherMakeARequestsIdentityAndBodyPicksTheMethod)
{
    std::vector<std::string> heard;
    const struct {
        const char* url;
        const char* tag;
        const char* body;
        // Running total after the row. The second row repeats the first and is merged, so the
        // total stays at 1 and later rows sit one place lower in the sent list.
        size_t sentAfter;
    } table[] = {
        {"http://s/x", "a", "", 1},
        {"http://s/x", "a", "", 1},
        {"http://s/x", "b", "", 2},
        {"http://s/x", "a", "k=v", 3},
        {"http://s/y", "a", "", 4},
    };
    for (const auto& row : table) {
        ask(caller.get(), record(heard, row.tag), row.url, row.tag, row.body);
        EXPECT_EQ(http->sentRequests().size(), row.sentAfter) << row.url << " " << row.tag << " " << row.body;
    }
    const auto& sent = http->sentRequests();
    EXPECT_EQ(sent[0]->getRequestType(), engine::HttpRequest::Type::GET);
    // Position 2 is the fourth row, the one with a body; a body makes the request a POST, an empty
    // one a GET.
    EXPECT_EQ(sent[2]->getRequestType(), engine::HttpRequest::Type::POST);
    EXPECT_EQ(std::string(sent[2]->getRequestData().begin(), sent[2]->getRequestData().end()), "k=v");
    EXPECT_EQ(sent[1]->getTag(), "b");

    http->respond(2, 200, "posted");
    // The requests from the first two rows and the last carry tag "a" as well and are still
    // pending, so the tag alone must not decide who hears the answer.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:ok:posted"})) << "an answer goes to its own request only";
}

TEST_F(HttpRequestTest, ACallerWhoseNodeIsGoneIsSkippedButTheIndicatorComesDown)
{
    std::vector<std::string> heard;
    auto other = engine::Node::create();
    uiLayer()->addChild(other);
    ask(caller.get(), record(heard, "gone"), "http://s/p", "", "", true);
    // The node is not part of a request's identity, so this joins the caller's request and one
    // answer serves both.
    ask(other.get(), record(heard, "stays"), "http://s/p", "", "", true);
    caller->removeFromParent();
    // Drops the fixture's reference after the parent's, so that the node really goes while its
    // request is pending.
    caller.reset();
    EXPECT_EQ(controller->getCountLoading(), 2);
    http->respond(0, 200, "x");
    EXPECT_EQ(heard, (std::vector<std::string>{"stays:ok:x"}));
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_FALSE(controller->getLoadingNode()->isVisible());
}

TEST_F(HttpRequestTest, FailuresArriveWithAnEmptyBody)
{
    std::vector<std::string> heard;
    ask(caller.get(), record(heard, "500"), "http://s/a");
    ask(caller.get(), record(heard, "down"), "http://s/b");
    http->respond(0, 500, "<html>oops</html>");
    // Answered requests keep their place in the sent list, so the second one is still at position
    // 1.
    http->respondFail(1, "could not connect");
    EXPECT_EQ(heard, (std::vector<std::string>{"500:fail:", "down:fail:"}));
}

TEST_F(HttpRequestTest, RegistrationsWithoutNodeOrCallbackStillSendButNeverRaiseTheIndicator)
{
    // Without a node the callback must not run, even though the request is sent and answered.
    ask(
        nullptr, [](HttpResult*) { FAIL() << "nobody to call"; }, "http://s/a", "", "", true);
    ask(caller.get(), nullptr, "http://s/b", "", "", true);
    EXPECT_EQ(http->sentRequests().size(), 2u);
    EXPECT_EQ(controller->getCountLoading(), 0);
    http->respond(0, 200, "a");
    http->respond(1, 200, "b");
    EXPECT_EQ(requests->getPendingCount(), 0u);
}

TEST_F(HttpRequestTest, TunnelledRequestsAreMatchedByMessageAndAllFailWhenTheSocketIsCleared)
{
    std::vector<std::string> heard;
    std::vector<std::string> carried;
    int32_t nextIndex = 40;
    requests->setSocketSender([&](const std::string& url, const std::string& body) {
        carried.push_back(url + "|" + body);
        // Indices follow the order of sending. The two score requests are merged and share 40, the
        // user update gets 41 and the ranking 42.
        return nextIndex++;
    });
    ask(caller.get(), record(heard, "score"), "http://s/varn/create_score_drimo.php?t=1", "", "", true, true);
    ask(caller.get(), record(heard, "score2"), "http://s/varn/create_score_drimo.php?t=1", "", "", true, true);
    ask(caller.get(), record(heard, "user"), "http://s/varn/updated_user.php", "", "d=1", false, true);
    ask(caller.get(), record(heard, "rank"), "http://s/varn/get_rankingplayerdrimo.php", "", "", false, true);
    EXPECT_EQ(carried.size(), 3u);
    EXPECT_EQ(carried[1], "http://s/varn/updated_user.php|d=1");
    EXPECT_TRUE(http->sentRequests().empty());
    // Both score registrations asked for the indicator and count separately although they share
    // one message; the other two did not ask.
    EXPECT_EQ(controller->getCountLoading(), 2);
    EXPECT_TRUE(logged("HttpSocketRequest:------->[/varn/updated_user.php]"));

    requests->onSocketAnswer(41, true, "ok=1");
    // No pending request has index 99, so this answer reaches nobody and disturbs nothing.
    requests->onSocketAnswer(99, true, "stray");
    EXPECT_EQ(heard, (std::vector<std::string>{"user:ok:ok=1"}));
    requests->clearSocketRequests();
    // Each registration of a merged request hears the failure, and the request answered before the
    // clearing is not called again.
    EXPECT_EQ(heard, (std::vector<std::string>{"user:ok:ok=1", "score:fail:", "score2:fail:", "rank:fail:"}));
    EXPECT_EQ(controller->getCountLoading(), 0);
    requests->onSocketAnswer(40, true, "late");
    EXPECT_EQ(heard.size(), 4u) << "a cleared request is answered once";
    EXPECT_TRUE(logged("HttpSocketResponse:<------[/varn/updated_user.php][lenght = 4]"));
}

TEST_F(HttpRequestTest, WithoutASessionATunnelledRequestFailsAtOnce)
{
    std::vector<std::string> heard;
    ask(caller.get(), record(heard, "t"), "http://s/varn/x.php", "", "", true, true);
    // No sender was set, so the failure arrives before the request call returns, and the indicator
    // is already down.
    EXPECT_EQ(heard, (std::vector<std::string>{"t:fail:"}));
    EXPECT_EQ(controller->getCountLoading(), 0);
    EXPECT_EQ(requests->getPendingSocketCount(), 0u);
}

TEST_F(HttpRequestTest, AnAnswerAfterTheManagerIsGoneIsDropped)
{
    std::vector<std::string> heard;
    ask(caller.get(), record(heard, "late"), "http://s/a");
    HttpRequestManager::destroyForTests();
    // The fake still holds the request and accepts the answer, but with the manager gone it must
    // not reach the callback.
    EXPECT_TRUE(http->respond(0, 200, "x"));
    EXPECT_TRUE(heard.empty());
}

} // namespace
