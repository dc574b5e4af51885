// The game's own socket client against the real socket server: the two ends of the wire are
// checked against each other, not each against a copy of the other's idea of it.
#include <memory>
#include <vector>

#include "../../../net/socket_test_support.h"
#include "../socket_test_support.h"
#include "engine/ref.h"
#include "net/game_socket.h"
#include "net/game_socket_delegate.h"
#include "net/message.h"

namespace {

// Keeps what the game socket reports. The callbacks only set a flag or append, and the tests poll
// the results through stepUntil. Nothing is removed, so earlier answers can still be looked up.
struct Heard : base::GameSocketDelegate {
    bool connected = false;
    bool closed = false;
    std::vector<int64_t> pings;
    std::vector<engine::RefPtr<base::Message>> messages;
    void connectSuccess(base::GameSocket*) override { connected = true; }
    void onClose(base::GameSocket*) override { closed = true; }
    void receivePing(int64_t serverTimeMs) override { pings.push_back(serverTimeMs); }
    void receiveMessage(base::GameSocket*, base::Message* message) override
    {
        messages.push_back(engine::RefPtr<base::Message>::share(message));
    }
    // Searches from the newest back, so of two answers to the same command the later one is found.
    // The pointer is borrowed from the list, and null means no such message has come.
    base::Message* last(int32_t command) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if ((*it)->getId() == command) return it->get();
        return nullptr;
    }
};

// Gives each test a running server and a game socket already connected to it, with heard as the
// socket's delegate.
class GameSocketAgainstServer : public net_test::SocketTest {
protected:
    void SetUp() override
    {
        SocketTest::SetUp();
        store.tickets["norrik"] = "ticket-of-norrik";
        // The server makes its services through this callback, each over the fixture's one store.
        // The store is declared before the server and so outlives it.
        server = std::make_unique<server::SocketServer>(
            [this] { return std::make_unique<socket_test::FakeServices>(store); }, socket_test::testLimits(),
            [](const std::string&) {});
        std::string error;
        // Port 0 lets the system choose a free port; server->port() then tells the client which
        // one.
        ASSERT_TRUE(server->start("127.0.0.1", 0, error)) << error;
        socket = std::make_unique<base::GameSocket>();
        socket->initWith("127.0.0.1", server->port());
        socket->setDelegate(&heard);
        ASSERT_TRUE(stepUntil([&] { return heard.connected; }));
    }
    void TearDown() override
    {
        // The socket goes first, while its delegate is alive. Left to the destructors, heard would
        // be destroyed before the socket, being declared after it.
        socket.reset();
        server->stop();
        SocketTest::TearDown();
    }
    // Sends, then steps until something new has come and a message with the same command is held.
    // The result of the wait is dropped, so callers must check for null.
    base::Message* sendAndWait(engine::RefPtr<base::Message> message)
    {
        const int32_t command = message->getId();
        // Counted before sending, so that an answer already held cannot end the wait by itself.
        const size_t before = heard.messages.size();
        socket->sendMessage(message.get());
        stepUntil([&] { return heard.messages.size() > before && heard.last(command); });
        return heard.last(command);
    }
    // Name first, then ticket. The answer comes under the same command, 13, and starts with a
    // short: 1 when let in, 3 when refused.
    static engine::RefPtr<base::Message> login(const std::string& name, const std::string& ticket)
    {
        auto message = engine::makeRef<base::Message>(13);
        message->getData()->writeUTF(name);
        message->getData()->writeUTF(ticket);
        return message;
    }

    socket_test::FakeStore store;
    std::unique_ptr<server::SocketServer> server;
    std::unique_ptr<base::GameSocket> socket;
    Heard heard;
};

TEST_F(GameSocketAgainstServer, LogsInWithItsTicket)
{
    base::Message* answer = sendAndWait(login("norrik", "ticket-of-norrik"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->getData()->readShort(), 1);
    EXPECT_EQ(answer->getData()->readUTF(), "norrik");
    // Message 23 follows without being asked for, so it gets a wait of its own.
    ASSERT_TRUE(stepUntil([&] { return heard.last(23) != nullptr; }));
    EXPECT_EQ(heard.last(23)->getData()->readInt32(), 1);
}

TEST_F(GameSocketAgainstServer, IsRefusedWithAWrongTicket)
{
    base::Message* answer = sendAndWait(login("norrik", "not-the-ticket"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->getData()->readShort(), 3);
}

TEST_F(GameSocketAgainstServer, HearsThePingAnswerWithTheServersTime)
{
    socket->ping();
    ASSERT_TRUE(stepUntil([&] { return !heard.pings.empty(); }));
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Five seconds either way leaves room for a slow run and still catches a time in the wrong
    // unit.
    EXPECT_NEAR(double(heard.pings[0]), double(now), 5000.0);
}

TEST_F(GameSocketAgainstServer, SavesAndLoadsThePlayersFileMatchedByIndex)
{
    sendAndWait(login("norrik", "ticket-of-norrik"));
    // The 0 and the 255 would expose code that ends at a zero byte or mangles high ones.
    const std::vector<unsigned char> file{1, 2, 3, 0, 255};
    auto save = engine::makeRef<base::Message>(21);
    save->getData()->writeUTF("varnuser/norrik");
    save->getData()->writeInt32(int32_t(file.size()));
    save->getData()->writeBytes(file.data(), int(file.size()));
    base::Message* saved = sendAndWait(save);
    ASSERT_NE(saved, nullptr);
    // The index ties the answer to its request; the command alone could not tell two saves apart.
    EXPECT_EQ(saved->getIndextMessage(), save->getIndextMessage());
    EXPECT_TRUE(saved->getData()->readBool());

    auto load = engine::makeRef<base::Message>(22);
    load->getData()->writeUTF("varnuser/norrik");
    base::Message* loaded = sendAndWait(load);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getIndextMessage(), load->getIndextMessage());
    // Must hold before the read below, whose buffer is sized from the file that was sent.
    ASSERT_EQ(loaded->getData()->readInt32(), int32_t(file.size()));
    std::vector<unsigned char> back(file.size());
    loaded->getData()->readBytes(back.data(), int(back.size()));
    EXPECT_EQ(back, file);
}

TEST_F(GameSocketAgainstServer, HearsTheCloseWhenTheSamePlayerLogsInElsewhere)
{
    sendAndWait(login("norrik", "ticket-of-norrik"));
    socket_test::RawClient elsewhere(server->port());
    ASSERT_EQ(elsewhere.login("norrik", "ticket-of-norrik"), 1);
    ASSERT_TRUE(stepUntil([&] { return heard.closed; }));
    // Being closed is not enough: message 15 must have arrived on the first connection as well.
    EXPECT_NE(heard.last(15), nullptr);
}

} // namespace
