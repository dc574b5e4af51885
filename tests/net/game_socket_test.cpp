// The framed socket: message order and layout, pings, time-outs and closing.
#include "net/game_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "data/token.h"
#include "loopback_server.h"
#include "net/message.h"
#include "socket_test_support.h"

namespace {

using net_test::encodeFrame;
using net_test::Frame;
using net_test::LoopbackServer;

// Runs a real socket against a server on the loopback address and checks the bytes the server gets
// and the events the delegate hears. Each test opens a socket, steps director frames until the
// recorder has noted what it waits for, then compares the recorded sequence. Waits on the server's
// side go through its own frame list and step no frames, so they show what leaves without the
// game's help. Ping times follow a clock the test moves by hand, while the threads and the closing
// bounds run in real time.
struct Recorder : base::GameSocketDelegate {
    std::vector<std::string> events;
    std::vector<int32_t> commands;
    std::vector<std::string> payloads;
    int64_t serverTime = 0;
    long timeOutElapsed = 0;

    void connectSuccess(base::GameSocket*) override { events.push_back("connected"); }
    void connectFailed(base::GameSocket*) override { events.push_back("failed"); }
    void onClose(base::GameSocket*) override { events.push_back("closed"); }
    void connectTimeOut(base::GameSocket*, long elapsed) override
    {
        events.push_back("timeout");
        timeOutElapsed = elapsed;
    }
    void receiveMessage(base::GameSocket*, base::Message* message) override
    {
        events.push_back("message");
        commands.push_back(message->getId());
        // Commands and payloads grow together, so the entries at one position belong to the same
        // message.
        payloads.push_back(message->getData()->readUTF());
    }
    void receivePing(int64_t time) override
    {
        events.push_back("ping");
        serverTime = time;
    }
    bool has(const std::string& event) const
    {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
};

class GameSocketTest : public net_test::SocketTest {
protected:
    void TearDown() override
    {
        // The socket goes first, while the director, the test clock and the log sink it runs with
        // are still in place; the base TearDown takes them away.
        socket.reset();
        SocketTest::TearDown();
    }
    void open(int port)
    {
        socket = std::make_unique<base::GameSocket>();
        socket->initWith("127.0.0.1", port);
        socket->setDelegate(&recorder);
    }
    // A failed ASSERT_TRUE returns from this helper alone, so the calling test carries on with its
    // next line.
    void openConnected()
    {
        open(server.port());
        ASSERT_TRUE(stepUntil([&] { return recorder.has("connected"); }));
    }
    void send(int32_t command, const std::string& text)
    {
        auto message = engine::makeRef<base::Message>(command);
        message->getData()->writeUTF(text);
        socket->sendMessage(message.get());
    }
    // Builds a frame as the server sends it, its payload a single string, which is what the
    // recorder reads back with readUTF.
    static std::vector<unsigned char> utfFrame(int32_t index, int32_t command, const std::string& text)
    {
        base::Data payload;
        payload.writeUTF(text);
        return encodeFrame(index, command, payload);
    }

    // Members are destroyed from last to first, so the socket ends before the recorder it points
    // to and before the server it talks to.
    LoopbackServer server;
    Recorder recorder;
    std::unique_ptr<base::GameSocket> socket;
};

TEST_F(GameSocketTest, MessagesGoOutInOrderNumberedFromZeroAfterTheOpeningByte)
{
    open(server.port());
    // Queued while the connection is still being opened: they wait for it.
    send(40, "first");
    send(41, "second");
    ASSERT_TRUE(stepUntil([&] { return recorder.has("connected"); }));
    ASSERT_TRUE(server.waitFor([](const auto& f) { return f.size() == 2; }));
    const auto frames = server.frames();
    // The opening byte belongs to no frame: it is counted apart, and the first message still has
    // index 0.
    EXPECT_EQ(server.helloBytesSeen(), 1);
    EXPECT_EQ(frames[0].index, 0);
    EXPECT_EQ(frames[0].command, 40);
    EXPECT_EQ(frames[1].index, 1);
    EXPECT_EQ(frames[1].command, 41);
    base::Data second(frames[1].payload.data(), int(frames[1].payload.size()));
    EXPECT_EQ(second.readUTF(), "second");
}

TEST_F(GameSocketTest, APingIsSixteenBytesWithTheTokenOverIndexAndCommand)
{
    server.setAnswerPings(false);
    openConnected();
    // Takes index 0, so the ping that follows must carry index 1; that shows pings and messages
    // share one numbering.
    send(7, "");
    socket->ping();
    ASSERT_TRUE(server.waitFor([](const auto& f) { return f.size() == 2; }));
    const std::vector<unsigned char> raw = server.frames()[1].raw;
    ASSERT_EQ(raw.size(), 16u);
    // Three big-endian numbers: length 8, index 1, command 2. The length counts index and command
    // but neither itself nor the token, so the whole ping is 4 + 8 + 4 = 16 bytes.
    const std::vector<unsigned char> head = {0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), raw.begin()));
    // The token covers the 8 bytes after the length field, so the length itself is not part of the
    // sum. It travels high byte first, like the other numbers.
    const uint32_t token = base::token::checksum(raw.data() + 4, 8, 0);
    const std::vector<unsigned char> tail = {static_cast<unsigned char>(token >> 24),
                                             static_cast<unsigned char>(token >> 16),
                                             static_cast<unsigned char>(token >> 8), static_cast<unsigned char>(token)};
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), raw.begin() + 12));
}

TEST_F(GameSocketTest, APingAnswerCarriesTheServerTimeAndEndsTheWait)
{
    openConnected();
    socket->ping();
    // Checked before another frame is stepped: the wait starts with the call itself, not with the
    // next frame.
    EXPECT_TRUE(socket->isWaitingForPing());
    ASSERT_TRUE(stepUntil([&] { return recorder.has("ping"); }));
    EXPECT_EQ(recorder.serverTime, LoopbackServer::kServerTimeMs);
    EXPECT_FALSE(socket->isWaitingForPing());
    EXPECT_TRUE(recorder.commands.empty()) << "a ping answer is not an ordinary message";
}

TEST_F(GameSocketTest, IdleLinePingsAfterFortySecondsAndTimesOutTwentySecondsLater)
{
    server.setAnswerPings(false);
    openConnected();
    socket->beginPing();
    // Neither the clock nor the director has moved since beginPing, so the first ping leaves at
    // once instead of after an idle period.
    ASSERT_TRUE(server.waitFor([](const auto& f) { return f.size() == 1; }));

    // The first ping is never answered: the wait runs out after 20001 ms, not before.
    clockMs += 20'000;
    steps(3);
    EXPECT_FALSE(recorder.has("timeout"));
    clockMs += 1;
    steps(1);
    EXPECT_TRUE(recorder.has("timeout"));
    // The elapsed time is counted on the test clock from the sending of the ping: 20000 + 1. The
    // few real milliseconds the test takes do not enter into it.
    EXPECT_EQ(recorder.timeOutElapsed, 20'001);
}

TEST_F(GameSocketTest, PeriodicPingsWaitForFortySecondsWithoutTraffic)
{
    openConnected();
    socket->beginPing();
    // The first ping must be answered before the clock jumps, or the 30 seconds would run into the
    // ping time-out.
    ASSERT_TRUE(stepUntil([&] { return recorder.has("ping"); }));
    clockMs += 30'000;
    send(9, "traffic"); // any send counts as activity
    clockMs += 40'000;
    steps(5);
    // 70 seconds have passed since the first ping but exactly 40 since the send, so still one
    // ping: the send restarted the idle time, and the limit must be exceeded, not just reached.
    EXPECT_EQ(server.framesWithCommand(2).size(), 1u);
    clockMs += 1;
    steps(1);
    EXPECT_TRUE(server.waitFor([](const auto& f) {
        int pings = 0;
        // Counts pings by their command, because the list also holds the command 9 frame. Each
        // comparison adds 0 or 1.
        for (const auto& frame : f) pings += frame.command == 2;
        return pings == 2;
    }));
}

TEST_F(GameSocketTest, ABurstFromTheServerIsHandedOverInOneFrameInOrder)
{
    openConnected();
    // One buffer for all three frames, so the reader has to find their borders from the lengths
    // rather than from separate arrivals.
    std::vector<unsigned char> burst;
    for (int i = 0; i < 3; ++i) {
        auto frame = utfFrame(100 + i, 30 + i, "m" + std::to_string(i));
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(server.sendToClient(burst));
    // Give the reading thread time to queue the whole burst before the frame that takes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A single step, on purpose not stepUntil: with more frames, a hand-over of one message per
    // frame would pass too.
    steps(1);
    ASSERT_EQ(recorder.commands.size(), 3u) << "a data answer queued behind others must not wait a frame each";
    EXPECT_EQ(recorder.commands, (std::vector<int32_t>{30, 31, 32}));
    EXPECT_EQ(recorder.payloads, (std::vector<std::string>{"m0", "m1", "m2"}));
}

TEST_F(GameSocketTest, AServerFloodingTheReceiveQueueIsDisconnected)
{
    openConnected();
    // Small frames, many more than the queue takes, while the game draws no frame.
    const size_t flood = base::SocketThreadHelper::kMaxQueuedMessages * 3;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < flood; ++i) {
        auto frame = utfFrame(static_cast<int32_t>(i), 30, "");
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    // The client may end the connection while these bytes are still being written, so the result
    // of the send is not checked.
    server.sendToClient(bytes);
    // The game takes nothing meanwhile, as when a frame stalls: the queue meets its bound.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(stepUntil([&] { return recorder.has("closed"); }));
    // Messages queued before the overflow may still be delivered, but no more than the bound, and
    // nothing may come after the close.
    EXPECT_LE(recorder.commands.size(), base::SocketThreadHelper::kMaxQueuedMessages);
    EXPECT_EQ(recorder.events.back(), "closed");
    EXPECT_TRUE(loggedContaining("frame refused: receive queue full"));
}

TEST_F(GameSocketTest, AFrameOfOnlyAnIndexIsCommandZero)
{
    openConnected();
    // Length 4 covers just the index, 9, and leaves no room for a command. The frame is still
    // valid and must arrive as command 0, without ending the connection.
    std::vector<unsigned char> frame = {0, 0, 0, 4, 0, 0, 0, 9};
    const uint32_t token = base::token::checksum(frame.data() + 4, 4, 0);
    // Shifts of 24, 16, 8 and 0 append the token high byte first, which brings the frame to 12
    // bytes.
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<unsigned char>(token >> shift));
    ASSERT_TRUE(server.sendToClient(frame));
    ASSERT_TRUE(stepUntil([&] { return !recorder.commands.empty(); }));
    EXPECT_EQ(recorder.commands[0], 0);
    EXPECT_FALSE(recorder.has("closed"));
}

// One malformed input for the parameterised test. The name becomes the last part of the test's
// name, so it must be unique and made of letters and digits; "torn" is also compared in the test
// body.
struct BadFrame {
    const char* name;
    // Called inside the test body, so a frame is built when its test runs and not while the table
    // is set up.
    std::function<std::vector<unsigned char>()> bytes;
    const char* logPart; // what the log says about it, or null for a plain end
};

class GameSocketBadFrameTest : public GameSocketTest, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(GameSocketBadFrameTest, EndsTheConnectionWithoutDeliveringIt)
{
    openConnected();
    ASSERT_TRUE(server.sendToClient(GetParam().bytes()));
    // A torn frame is not wrong yet, just unfinished, and the reader would go on waiting for the
    // rest. Ending the connection is what makes it final.
    if (std::string(GetParam().name) == "torn") server.dropClient();
    ASSERT_TRUE(stepUntil([&] { return recorder.has("closed"); }));
    EXPECT_TRUE(recorder.commands.empty());
    if (GetParam().logPart) {
        EXPECT_TRUE(loggedContaining(GetParam().logPart));
    }
    // A dead connection leaves nothing running behind it.
    EXPECT_TRUE(stepUntil([&] { return logged("Socket UI Theard: Close"); }));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, GameSocketBadFrameTest,
    ::testing::Values(BadFrame{"lengthThree",
                               [] { return std::vector<unsigned char>{0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0}; },
                               "frame refused: length 3"},
                      BadFrame{"negativeLength",
                               [] {
                                   // Read as a signed 32-bit number, 0xfffffff0 is -16. A check
                                   // against the upper cap alone would let it through.
                                   return std::vector<unsigned char>{0xff, 0xff, 0xff, 0xf0};
                               },
                               "frame refused: length -16"},
                      BadFrame{"oversized",
                               [] {
                                   // Announces far more than the cap; only the header arrives.
                                   return std::vector<unsigned char>{0x7f, 0xff, 0xff, 0xff, 0, 0, 0, 1};
                               },
                               "frame refused: length 2147483647"},
                      BadFrame{"wrongToken",
                               [] {
                                   auto frame = encodeFrame(1, 30);
                                   // XOR with a value other than zero changes the last token byte
                                   // whatever it was, so the token cannot match while the rest of
                                   // the frame stays well formed.
                                   frame.back() ^= 0x5a;
                                   return frame;
                               },
                               "frame refused: bad token"},
                      BadFrame{"torn",
                               [] {
                                   auto frame = encodeFrame(1, 30);
                                   // Cuts into the four-byte token: length, index and command
                                   // arrive whole, but the frame never completes.
                                   frame.resize(frame.size() - 3);
                                   return frame;
                               },
                               nullptr}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(GameSocketTest, TheServerEndingTheConnectionIsAClose)
{
    openConnected();
    server.dropClient();
    ASSERT_TRUE(stepUntil([&] { return recorder.has("closed"); }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "closed"}));
}

TEST_F(GameSocketTest, AConnectionThatCannotOpenFailsThenEndsAndStopsItsPump)
{
    open(net_test::closedLoopbackPort());
    ASSERT_TRUE(stepUntil([&] { return recorder.has("closed"); }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"failed", "closed"}));
    // logged() compares whole lines, so this text must equal the log's letter by letter, its
    // spelling included.
    EXPECT_TRUE(stepUntil([&] { return logged("Socket UI Theard: Close"); }));
    socket->close();
    send(40, "after the end");
    // This checks that a text is absent, so it proves something just as long as it matches the
    // wording and spacing of the send log. Change both together.
    EXPECT_FALSE(loggedContaining("send message    (40)"));
}

TEST_F(GameSocketTest, ClosingWhileTheConnectionOpensDeliversNothingAfterwards)
{
    // Holds the socket in its connecting state long enough for the test to see it there. The base
    // TearDown sets the delay back.
    base::SocketAdapter::setHelloDelayMs(200);
    open(server.port());
    send(40, "never");
    ASSERT_TRUE(stepUntil([&] { return socket->isOnConnecting(); }, 500));
    socket->close();
    EXPECT_FALSE(socket->isOnConnecting());
    // Gives events that were already on their way a few frames to show up; without them the empty
    // list would prove little.
    steps(5);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(stepUntil([&] { return logged("Socket UI Theard: Close"); }));
}

TEST_F(GameSocketTest, ClosingWhileTheServerHoldsTheConnectDoesNotWaitItOut)
{
    net_test::FullBacklogListener listener;
    ASSERT_TRUE(listener.holdsConnects());
    open(listener.port());
    ASSERT_TRUE(stepUntil([&] { return socket->isOnConnecting(); }, 500));
    // Closing on a second thread turns a hang into a failed wait. This thread steps no frames
    // meanwhile, so close() has to finish without the director's help. The future's destructor
    // still waits for close() to return.
    auto closing = std::async(std::launch::async, [&] { socket->close(); });
    // A hang guard far below the connect's own two minutes, not a measure of speed.
    ASSERT_EQ(closing.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "quitting froze on the connect";
    EXPECT_FALSE(socket->isOnConnecting());
    steps(3);
    EXPECT_TRUE(recorder.events.empty()) << "no event follows a close";
}

// Quitting or logging out must never freeze the game on the connection: whether the close comes
// the moment the socket is made (before its reading thread has started), during a connect the
// server never answers, or during a name lookup that hangs, it returns at once.
TEST_F(GameSocketTest, ClosingAtAnyMomentOfTheConnectReturnsWithinAHundredMilliseconds)
{
    net_test::FullBacklogListener listener;
    ASSERT_TRUE(listener.holdsConnects());
    struct Moment {
        const char* name;
        const char* host;
        bool waitForConnecting;
    };
    base::SocketAdapter::setNameLookup(
        [](const char* host, const char* service, const addrinfo* hints, addrinfo** found) {
            // Three seconds is far beyond the 100 ms bound, so a close that waited for the lookup
            // would be noticed. Both hosts then resolve to the loopback address, where the full
            // listener is.
            if (std::string(host) == "hung.invalid") std::this_thread::sleep_for(std::chrono::seconds(3));
            return ::getaddrinfo("127.0.0.1", service, hints, found);
        });
    std::chrono::steady_clock::duration worst{};
    for (const Moment& moment : {Moment{"at once", "127.0.0.1", false}, Moment{"while connecting", "127.0.0.1", true},
                                 Moment{"during the name lookup", "hung.invalid", true}}) {
        SCOPED_TRACE(moment.name);
        // The recorder serves all three rounds, so the events of one must not count against the
        // next.
        recorder.events.clear();
        socket = std::make_unique<base::GameSocket>();
        socket->initWith(moment.host, listener.port());
        socket->setDelegate(&recorder);
        if (moment.waitForConnecting) {
            ASSERT_TRUE(stepUntil([&] { return socket->isOnConnecting(); }, 500));
            // The connecting state may show before the worker is inside the blocking call; this
            // pause lets it get there, so that the close meets the connect or the lookup itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Real time from the steady clock: the test clock stands still here and would measure
        // nothing.
        const auto start = std::chrono::steady_clock::now();
        socket->close();
        const auto took = std::chrono::steady_clock::now() - start;
        worst = std::max(worst, took);
        EXPECT_LT(took, std::chrono::milliseconds(100)) << "a generous bound on a close that promises at once";
        steps(3);
        EXPECT_TRUE(recorder.events.empty()) << "no event follows a close";
    }
    base::SocketAdapter::setNameLookup(nullptr);
    std::printf("worst socket close: %.1f ms\n", std::chrono::duration<double, std::milli>(worst).count());
}

TEST_F(GameSocketTest, DeletingALiveSocketJoinsItsThreads)
{
    openConnected();
    send(40, "bye");
    ASSERT_TRUE(server.waitFor([](const auto& f) { return f.size() == 1; }));
    socket.reset();
    // Looked for without stepping a frame, so the release must be logged by the time the deletion
    // returns.
    EXPECT_TRUE(loggedContaining(") release"));
    // The pump lets the worker go on its next frame.
    EXPECT_TRUE(stepUntil([&] { return loggedContaining("SocketThreadHelper ("); }));
    // Deleting a live socket is silent for its delegate: no "closed" follows, unlike an end that
    // comes from the server.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"connected"});
}

} // namespace
