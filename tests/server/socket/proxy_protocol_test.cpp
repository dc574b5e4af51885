// The game port behind a load balancer: a trusted balancer's PROXY header names the client, and
// every per-address limit (the login delay, the cap on connections) counts that client; from
// anyone else a PROXY header is just a wrong opening byte.
#include <thread>

#include "socket_test_support.h"

namespace socket_test {
namespace {

using namespace std::chrono_literals;

Bytes textHeader(const std::string& client)
{
    const std::string line = "PROXY TCP4 " + client + " 127.0.0.1 40000 12145\r\n";
    Bytes bytes(line.begin(), line.end());
    bytes.push_back(12); // the game's own opening byte follows
    return bytes;
}

Bytes binaryHeader(unsigned char lastByte)
{
    Bytes bytes = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,     0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A, 0x21, 0x11,
                   0x00, 0x0C, 192,  0,    2,    lastByte, 127,  0,    0,    1,    0x9C, 0x40, 0x2F, 0x71};
    bytes.push_back(12);
    return bytes;
}

class ProxyProtocolTest : public SocketServerTest {
protected:
    void SetUp() override
    {
        auto limits = testLimits();
        std::string error;
        limits.trustedProxies = *server::TrustedProxies::parse({"127.0.0.1/32"}, error);
        limits.maxConnectionsPerAddress = 2;
        startServer(limits);
    }

    std::unique_ptr<RawClient> through(const Bytes& header)
    {
        auto client = std::make_unique<RawClient>(port, false);
        client->sendBytes(header);
        return client;
    }
};

TEST_F(ProxyProtocolTest, TheLoginDelayCountsTheClientTheBalancerNames)
{
    issueTicket("norrik", "good-ticket");
    auto guesser = through(textHeader("192.0.2.7"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guesser->login("norrik", "guess"), 3);
    EXPECT_TRUE(logged("login refused from 192.0.2.7"));
    // Another client behind the same balancer is not made to wait for it.
    auto player = through(binaryHeader(8));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(player->login("norrik", "good-ticket"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms);
    // The guesser itself does, on a new line too.
    auto again = through(textHeader("192.0.2.7"));
    const auto retried = std::chrono::steady_clock::now();
    EXPECT_EQ(again->login("norrik", "good-ticket"), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - retried, 150ms) << "the wait runs from its last try";
}

TEST_F(ProxyProtocolTest, TheCapPerAddressCountsClientsNotTheBalancer)
{
    std::vector<std::unique_ptr<RawClient>> lines;
    for (unsigned char client : {1, 2, 3, 1}) {
        lines.push_back(through(binaryHeader(client)));
        // Served, so its header was read before the next line's.
        lines.back()->send(2);
        ASSERT_TRUE(lines.back()->receiveCommand(2));
    }
    auto third = through(binaryHeader(1));
    EXPECT_TRUE(third->closedByServer());
    EXPECT_TRUE(logged("too many connections from 192.0.2.1"));
    // Four lines from the balancer itself, each of them still served.
    for (auto& line : lines) {
        line->send(2);
        EXPECT_TRUE(line->receiveCommand(2));
    }
}

TEST_F(ProxyProtocolTest, TheBalancersOwnLinesMaySpeakWithoutAHeader)
{
    RawClient check(port);
    check.send(2);
    EXPECT_TRUE(check.receiveCommand(2));
}

TEST_F(ProxyProtocolTest, AHeaderThatIsNoneClosesTheLine)
{
    const std::string line = "PROXY TCP4 not-an-address 127.0.0.1 1 2\r\n";
    auto liar = through(Bytes(line.begin(), line.end()));
    EXPECT_TRUE(liar->closedByServer());
    EXPECT_TRUE(logged("PROXY header refused (malformed PROXY line)"));
}

TEST_F(SocketServerTest, APeerThatIsNotTrustedCannotNameAnotherClient)
{
    RawClient client(port, false);
    client.sendBytes(textHeader("192.0.2.7"));
    EXPECT_TRUE(client.closedByServer());
    EXPECT_TRUE(logged("closed 127.0.0.1: wrong opening byte"));
}

} // namespace
} // namespace socket_test
