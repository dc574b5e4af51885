// The HTTP client against a loopback server: answers on the main thread, headers, caps, redirects
// and time-outs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/testing/http_client_fake.h"
#include "platform/main_thread_queue.h"

namespace {

// Runs the curl-backed HTTP client against a small server inside the test process, and the fake
// client without any network. A test builds a request tied to an Answer, sends it, and calls
// waitFor, which drains the main-thread queue until the callback has filled that Answer in. The
// server runs on its own thread, picks its behaviour from the request path and records what it
// received, so both ends of an exchange can be checked. An Answer has to outlive its request's
// callback, which writes to it by reference.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string headers;
    std::string body;
};

// A one-connection-at-a-time HTTP/1.1 server on 127.0.0.1 with an ephemeral port:
//   /hello -> 200 "hello world", /echo -> 200 with the request body, /stall -> never answers,
//   /big/N -> 200 with N bytes and their length, /unannounced/N -> the same without the length,
//   /moved -> 307 to /echo, /trickle -> a 200 answer sent two bytes every 100 ms, anything
//   else -> 404.
class LoopbackServer {
public:
    LoopbackServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Bound to the loopback address only, so other machines cannot connect.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        // The address was bound with port 0, which lets the system pick a free port; getsockname
        // then tells which one it chose.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket listens and port_ is known. A client that connects before
        // the first accept waits in the listen queue.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        // The flag goes first, since serve() only returns once it sees it, within about 50 ms when
        // idle. The socket is closed after the join, so the thread never polls a closed
        // descriptor.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<SeenRequest> seen()
    {
        // Hands out a copy under the lock, because the server thread may be appending while a test
        // reads.
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void serve()
    {
        // Connections for /stall stay open here until shutdown. Closing one earlier would give the
        // client an ending instead of silence.
        std::vector<int> stalled;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // Both a time-out and an error lead back to the loop condition, so the stop flag is
            // looked at about every 50 ms even when nobody connects.
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            SeenRequest request;
            if (!readRequest(client, request)) {
                ::close(client);
                // A request that breaks off halfway is neither answered nor recorded.
                continue;
            }
            {
                // Recorded before any answer goes out, so a test that holds its answer is sure to
                // find the request in seen().
                std::lock_guard lock(mutex_);
                seen_.push_back(request);
            }
            if (request.path == "/stall") {
                stalled.push_back(client);
                continue;
            }
            if (request.path == "/trickle") {
                // Gets a thread of its own, because sending slowly here would keep the loop from
                // accepting anyone else.
                trickling_.emplace_back([this, client] { trickle(client); });
                continue;
            }
            std::string status = "200 OK", body, extra;
            // When false, the Content-Length header is left out and only the closing of the
            // connection marks the end of the body.
            bool announced = true;
            if (request.path == "/hello")
                body = "hello world";
            else if (request.path == "/echo")
                body = request.body;
            else if (request.path.rfind("/big/", 0) == 0)
                body = std::string(std::stoul(request.path.substr(5)), 'b');
            else if (request.path.rfind("/unannounced/", 0) == 0)
                body = std::string(std::stoul(request.path.substr(13)), 'u'), announced = false;
            else if (request.path == "/moved")
                status = "307 Temporary Redirect", extra = "Location: /echo\r\n";
            else
                status = "404 Not Found", body = "nope";
            std::string answer = "HTTP/1.1 " + status + "\r\n" + extra +
                                 (announced ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") +
                                 "X-Served-By: loopback\r\nConnection: close\r\n\r\n" + body;
            ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
        for (int fd : stalled) ::close(fd);
        // The slow senders watch the same stop flag, so each ends after its current pause. They
        // have to be joined, since destroying a running std::thread ends the process.
        for (auto& thread : trickling_) thread.join();
    }

    // Steady enough to pass any stall time-out, slow enough to take minutes.
    void trickle(int client)
    {
        // 40 header bytes and 300 body bytes make 340, sent in 170 steps of 100 ms: about 17
        // seconds if nobody hangs up, far beyond the deadline set by the test that uses it.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\n" + std::string(300, 't');
        for (size_t at = 0; at < answer.size() && !stop_; at += 2) {
            // Once the client has hung up, send fails and ends the loop; without MSG_NOSIGNAL it
            // would raise SIGPIPE and kill the test process.
            if (::send(client, answer.data() + at, std::min<size_t>(2, answer.size() - at), MSG_NOSIGNAL) <= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(client);
    }

    // Collects bytes until the headers and the announced body are complete, however the network
    // splits them. Returns false if the client closes or the read fails before that.
    static bool readRequest(int fd, SeenRequest& request)
    {
        std::string data;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t contentLength = 0;
        for (;;) {
            // The blank line is searched for only until it is found; after that its position stays
            // fixed while the body grows.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                request.headers = data.substr(0, headerEnd);
                auto at = request.headers.find("Content-Length: ");
                // 16 is the length of "Content-Length: ", and stoul stops at the end of the line.
                // Without the header the length stays 0, as for a GET.
                if (at != std::string::npos) contentLength = std::stoul(request.headers.substr(at + 16));
            }
            // The 4 skips the "\r\n\r\n" between headers and body. Checked before reading, since a
            // further recv would block on a client that has sent everything.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
        auto space = request.headers.find(' ');
        request.method = request.headers.substr(0, space);
        // For "GET /hello HTTP/1.1" the spaces are at 3 and 10, so 6 characters from index 4 give
        // "/hello".
        request.path = request.headers.substr(space + 1, request.headers.find(' ', space + 1) - space - 1);
        request.body = data.substr(headerEnd + 4, contentLength);
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while serve() and the trickle threads read it.
    std::atomic<bool> stop_{false};
    // Guards seen_, which the server thread fills and the tests read.
    std::mutex mutex_;
    std::vector<SeenRequest> seen_;
    std::vector<std::thread> trickling_;
    std::thread thread_;
};

// What the response callback saw, copied out so that it can be checked after the response is gone.
// The starting code of -1 tells a callback that never ran from a failed connection, which reports
// 0.
struct Answer {
    bool arrived = false;
    bool onMainThread = false;
    bool succeed = false;
    long code = -1;
    std::string body;
    std::string tag;
    std::string error;
    std::vector<std::string> headers;
};

engine::RefPtr<engine::HttpRequest> makeRequest(const std::string& url, Answer& answer,
                                                engine::HttpRequest::Type type = engine::HttpRequest::Type::GET,
                                                const std::string& body = {})
{
    auto request = engine::makeRef<engine::HttpRequest>();
    request->setUrl(url);
    request->setRequestType(type);
    // Passed with its size, so a body may contain NUL bytes.
    request->setRequestData(body.data(), body.size());
    request->setTag("tag:" + url);
    // The id of the thread that builds the request; the tests drain the queue on this same thread,
    // so the callback must find itself on it.
    auto mainThread = std::this_thread::get_id();
    // Holds a reference to the caller's Answer: it must still exist whenever the queue is drained
    // with this answer in it.
    request->setResponseCallback([&answer, mainThread](engine::HttpClient*, engine::HttpResponse* response) {
        answer.arrived = true;
        answer.onMainThread = std::this_thread::get_id() == mainThread;
        answer.succeed = response->isSucceed();
        answer.code = response->getResponseCode();
        answer.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        answer.tag = response->getHttpRequest()->getTag();
        answer.error = response->getErrorBuffer();
        answer.headers = response->getResponseHeaders();
    });
    return request;
}

void sendNew(engine::HttpClient& client, const engine::RefPtr<engine::HttpRequest>& request) { client.send(request); }

// Drains the main-thread queue until every answer arrived; the bound only keeps a broken client
// from hanging the test run.
bool waitFor(const std::vector<Answer*>& answers)
{
    // 2000 rounds of 5 ms give up after roughly 10 seconds, well above the time-outs used in these
    // tests.
    for (int i = 0; i < 2000; ++i) {
        // The callbacks run inside this call, on the test's own thread, so an Answer needs no
        // lock.
        engine::drainMainThreadQueue();
        bool all = true;
        for (auto* a : answers) all = all && a->arrived;
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class CurlHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { client_ = engine::createCurlHttpClient(); }
    // Declared before client_, and members are destroyed in reverse order, so the client shuts
    // down while the server is still there.
    LoopbackServer server_;
    std::unique_ptr<engine::HttpClient> client_;
};

TEST_F(CurlHttpClientTest, AnswersGetPostAndNotFoundOnTheMainThread)
{
    Answer get, post, missing;
    // 24 bytes with a NUL at index 19; a client that measured the body as a C string would send
    // only the first 19.
    const std::string body("name=norrik&time=12\0tail", 24);
    // All three are sent before any wait, so the checks must not count on the order of the
    // answers.
    sendNew(*client_, makeRequest(server_.url("/hello"), get));
    sendNew(*client_, makeRequest(server_.url("/echo"), post, engine::HttpRequest::Type::POST, body));
    sendNew(*client_, makeRequest(server_.url("/nowhere"), missing));
    ASSERT_TRUE(waitFor({&get, &post, &missing}));

    struct Expect {
        const char* name;
        Answer& answer;
        bool succeed;
        long code;
        std::string body;
    } expectations[] = {
        {"GET", get, true, 200, "hello world"},
        {"POST", post, true, 200, body},
        {"404", missing, false, 404, "nope"},
    };
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(e.answer.onMainThread);
        EXPECT_EQ(e.answer.succeed, e.succeed);
        EXPECT_EQ(e.answer.code, e.code);
        EXPECT_EQ(e.answer.body, e.body);
        // The error text is empty exactly when the request succeeded, so a 404 must have one too.
        EXPECT_EQ(e.answer.error.empty(), e.succeed);
    }
    EXPECT_EQ(get.tag, "tag:" + server_.url("/hello"));
    EXPECT_NE(std::find(get.headers.begin(), get.headers.end(), "X-Served-By: loopback"), get.headers.end());

    auto seen = server_.seen();
    ASSERT_EQ(seen.size(), 3u);
    // The requests may have reached the server in any order, so they are told apart by path and
    // not by index.
    for (const auto& request : seen) {
        if (request.path == "/echo") {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.body, body);
        } else {
            EXPECT_EQ(request.method, "GET");
            EXPECT_TRUE(request.body.empty());
        }
    }
}

TEST_F(CurlHttpClientTest, SendsHeadersAndAnEmptyPost)
{
    Answer answer;
    // No body is given, and the request must still go out as a POST rather than turn into a GET.
    auto request = makeRequest(server_.url("/echo"), answer, engine::HttpRequest::Type::POST);
    request->setHeaders({"Content-Type: application/json", "X-Player: norrik"});
    client_->send(request);
    ASSERT_TRUE(waitFor({&answer}));
    EXPECT_TRUE(answer.succeed);
    auto seen = server_.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_NE(seen[0].headers.find("X-Player: norrik"), std::string::npos);
    EXPECT_NE(seen[0].headers.find("Content-Type: application/json"), std::string::npos);
}

TEST_F(CurlHttpClientTest, AnAnswerOverItsCapFailsWhetherItsLengthIsAnnouncedOrNot)
{
    // 4096 sits exactly on the cap and passes, 4097 fails. Without an announced length the client
    // can only notice by counting what arrives; 200000 bytes go far past the cap.
    const struct {
        const char* path;
        bool succeed;
    } cases[] = {
        {"/big/4096", true},         {"/big/4097", false},         {"/unannounced/4096", true},
        {"/unannounced/4097", false}, {"/unannounced/200000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Answer answer;
        auto request = makeRequest(server_.url(c.path), answer);
        request->setMaxResponseBytes(4096);
        client_->send(request);
        ASSERT_TRUE(waitFor({&answer}));
        EXPECT_EQ(answer.succeed, c.succeed);
        if (c.succeed) {
            EXPECT_EQ(answer.body.size(), 4096u);
        } else {
            EXPECT_EQ(answer.error, "answer larger than 4096 bytes");
            // The body may hold what came in before the cap was hit, or nothing at all, but never
            // more than the cap.
            EXPECT_LE(answer.body.size(), 4096u);
        }
    }
}

TEST_F(CurlHttpClientTest, EveryRequestHasABodyCapUnlessItSetsItsOwn)
{
    EXPECT_EQ(engine::makeRef<engine::HttpRequest>()->getMaxResponseBytes(),
              engine::HttpRequest::kDefaultMaxResponseBytes);
    Answer answer;
    // One byte over the default and with no length announced, so the default cap has to be
    // enforced while the body comes in.
    sendNew(*client_,
            makeRequest(server_.url("/unannounced/" + std::to_string(engine::HttpRequest::kDefaultMaxResponseBytes + 1)), answer));
    ASSERT_TRUE(waitFor({&answer}));
    EXPECT_FALSE(answer.succeed);
    EXPECT_NE(answer.error.find("answer larger than"), std::string::npos);
}

TEST_F(CurlHttpClientTest, APostIsNeverRedirectedWhileAGetFollows)
{
    Answer get, post;
    sendNew(*client_, makeRequest(server_.url("/moved"), get));
    ASSERT_TRUE(waitFor({&get}));
    // A 307 asks the client to repeat the same method and body at the new address, so following it
    // would send this password on to a place the caller did not name.
    sendNew(*client_, makeRequest(server_.url("/moved"), post, engine::HttpRequest::Type::POST, "password=secret"));
    ASSERT_TRUE(waitFor({&post}));
    EXPECT_TRUE(get.succeed);
    EXPECT_FALSE(post.succeed);
    // The refused redirect is still reported with the status the server gave.
    EXPECT_EQ(post.code, 307);
    EXPECT_EQ(post.error, "redirect of a POST refused (HTTP status 307)");
    int echoes = 0;
    // The GET above reached /echo too, so only POSTs are counted; each match adds 1.
    for (const auto& seen : server_.seen()) echoes += seen.path == "/echo" && seen.method == "POST";
    EXPECT_EQ(echoes, 0) << "the body went nowhere else";
}

TEST_F(CurlHttpClientTest, ARefusedConnectionFailsWithAnError)
{
    // Binds a socket without listening, just to learn a port number that was free a moment ago.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe); // nobody listens on that port now

    Answer answer;
    sendNew(*client_, makeRequest("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", answer));
    ASSERT_TRUE(waitFor({&answer}));
    EXPECT_FALSE(answer.succeed);
    // No HTTP answer was ever received, so there is no status to report.
    EXPECT_EQ(answer.code, 0);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_TRUE(answer.body.empty());
}

TEST_F(CurlHttpClientTest, OnlyWebSchemesAreFetched)
{
    Answer answer;
    // libcurl can read local files through this scheme, so the client has to refuse it itself; the
    // empty body shows that nothing was read.
    sendNew(*client_, makeRequest("file:///etc/hostname", answer));
    ASSERT_TRUE(waitFor({&answer}));
    EXPECT_FALSE(answer.succeed);
    EXPECT_TRUE(answer.body.empty());
}

TEST_F(CurlHttpClientTest, AStalledAnswerEndsAtTheReadTimeout)
{
    int savedRead = engine::HttpClient::getTimeoutForRead();
    engine::HttpClient::setTimeoutForRead(1);
    Answer answer;
    sendNew(*client_, makeRequest(server_.url("/stall"), answer));
    // Put back right after sending, before an ASSERT can leave the test, because the setting is
    // shared by the whole process.
    engine::HttpClient::setTimeoutForRead(savedRead);
    ASSERT_TRUE(waitFor({&answer}));
    EXPECT_FALSE(answer.succeed);
    EXPECT_FALSE(answer.error.empty());
}

// The stall time-out never fires on a steady trickle, nor the connect time-out on a server that
// accepts: only the request's own deadline ends them, and it ends them on time.
TEST_F(CurlHttpClientTest, ATrickledOrUnfinishedAnswerEndsAtTheRequestsDeadline)
{
    EXPECT_EQ(engine::makeRef<engine::HttpRequest>()->getTimeout(), engine::HttpRequest::kDefaultTimeout);
    // One path keeps a few bytes moving all the time, the other never sends any; the same deadline
    // has to end both.
    for (const char* path : {"/trickle", "/stall"}) {
        SCOPED_TRACE(path);
        Answer answer;
        auto request = makeRequest(server_.url(path), answer);
        request->setTimeout(std::chrono::milliseconds(400));
        const auto start = std::chrono::steady_clock::now();
        sendNew(*client_, request);
        ASSERT_TRUE(waitFor({&answer}));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(answer.succeed);
        EXPECT_NE(answer.error.find("timed out"), std::string::npos) << answer.error;
        // The lower bound shows that the request ran until its deadline and did not fail at once;
        // the 50 ms below 400 allow for timer inaccuracy.
        EXPECT_GE(waited, std::chrono::milliseconds(350));
        EXPECT_LT(waited, std::chrono::seconds(3)) << "the deadline holds with a generous margin";
    }
}

TEST_F(CurlHttpClientTest, ShuttingDownWithARequestInFlightJoinsAndDropsTheAnswer)
{
    Answer answer;
    auto request = makeRequest(server_.url("/stall"), answer);
    client_->send(request);
    while (server_.seen().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // One reference is the test's own and the other is the client's. The loop above has waited
    // until the server saw the request, so it is truly under way.
    EXPECT_EQ(request->getReferenceCount(), 2u) << "the client holds the request while it is in flight";
    // Destroying the client has to stop the stalled transfer itself, since the server will never
    // answer.
    client_.reset();
    // Run after the shutdown on purpose: an answer left in the queue would be delivered here and
    // set arrived.
    engine::drainMainThreadQueue();
    EXPECT_FALSE(answer.arrived);
    EXPECT_EQ(request->getReferenceCount(), 1u) << "shutdown gives the request back";
}

TEST(HttpClientTimeouts, AreProcessWideSettings)
{
    // These are static settings that the other tests use as well, so the old values are saved and
    // set back at the end.
    int savedConnect = engine::HttpClient::getTimeoutForConnect();
    int savedRead = engine::HttpClient::getTimeoutForRead();
    engine::HttpClient::setTimeoutForConnect(120);
    engine::HttpClient::setTimeoutForRead(60);
    EXPECT_EQ(engine::HttpClient::getTimeoutForConnect(), 120);
    EXPECT_EQ(engine::HttpClient::getTimeoutForRead(), 60);
    engine::HttpClient::setTimeoutForConnect(savedConnect);
    engine::HttpClient::setTimeoutForRead(savedRead);
}

TEST(HttpClientFake, RecordsRequestsAndAnswersThemOnDemand)
{
    auto owned = std::make_unique<engine::HttpClientFake>();
    // Ownership moves into install() below, so this plain pointer is how the test still reaches
    // the fake afterwards.
    auto* fake = owned.get();
    engine::HttpClient::install(std::move(owned));
    ASSERT_EQ(&engine::HttpClient::getInstance(), fake);

    Answer ok, notFound, failed;
    // Nothing goes over the network: the fake only keeps the request, so the host name never has
    // to resolve.
    sendNew(engine::HttpClient::getInstance(), makeRequest("http://game/varn/a.php", ok));
    sendNew(engine::HttpClient::getInstance(), makeRequest("http://game/varn/b.php", notFound));
    sendNew(engine::HttpClient::getInstance(),
            makeRequest("http://game/varn/c.php", failed, engine::HttpRequest::Type::POST, "x=1"));
    ASSERT_EQ(fake->sentRequests().size(), 3u);
    EXPECT_EQ(fake->sentRequests()[2]->getUrl(), "http://game/varn/c.php");
    EXPECT_EQ(fake->pendingCount(), 3u);
    EXPECT_FALSE(ok.arrived);

    // Requests are named by their place in the order of sending. Answering 1 before 0 and 2 shows
    // that the numbers do not shift as requests are answered.
    EXPECT_TRUE(fake->respond(1, 404, "gone"));
    EXPECT_TRUE(fake->respond(0, 200, "result=1&t=5"));
    EXPECT_TRUE(fake->respondFail(2, "Couldn't connect to server"));
    EXPECT_EQ(fake->pendingCount(), 0u);

    // No waitFor is needed, because the fake runs the callback before respond() returns, on the
    // calling thread.
    EXPECT_TRUE(ok.arrived && ok.succeed && ok.onMainThread);
    EXPECT_EQ(ok.body, "result=1&t=5");
    EXPECT_EQ(ok.tag, "tag:http://game/varn/a.php");
    EXPECT_FALSE(notFound.succeed);
    EXPECT_EQ(notFound.code, 404);
    EXPECT_FALSE(failed.succeed);
    EXPECT_EQ(failed.code, 0);
    EXPECT_EQ(failed.error, "Couldn't connect to server");

    // The next two calls are meant to fail, so the log is silenced around them and turned on again
    // afterwards.
    engine::setLogQuiet(true);
    EXPECT_FALSE(fake->respond(0, 200, "twice")) << "a request is answered once";
    // Only three requests were sent, so index 7 names none; the call returns false.
    EXPECT_FALSE(fake->respondFail(7, "no such request"));
    engine::setLogQuiet(false);
    // The refused second answer must not have run the callback again, or the body would now be
    // "twice".
    EXPECT_EQ(ok.body, "result=1&t=5");
}

} // namespace
