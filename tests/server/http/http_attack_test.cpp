// One hostile client against a real server process, while a well-behaved one keeps asking the
// web API: the flood is cut off at the caps, the slow ones hold no thread, and the good client
// is answered throughout with the server's memory in bounds. The slowest good answer and the
// memory are printed for the record.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/server_process.h"
#include "../support/http_test_client.h"
#include "attack_support.h"

namespace server::test {
namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine (256 MiB at most) instead of reusing it.
constexpr long kMemoryAllowance = 320L * 1024 * 1024;
#else
constexpr long kMemoryAllowance = 64L * 1024 * 1024;
#endif

class HttpAttack : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server_.start(error)) << error;
        http_ = server_.port("http");
        account_ = server_.port("account");
        memoryBefore_ = residentBytes(server_.pid());
    }

    bool versionAnswered() const
    {
        const auto answer = HttpTestClient(http_).get("/varn/version_android.php");
        return answer.status == 200;
    }

    bool accountAnswered() const
    {
        HttpTestClient client(account_, server_.dataDir() + "/tls/cert.pem");
        return client.post("/api/1/account/login-password", "game_id=x").status == 200;
    }

    // What the good client saw and what the attack cost, for the report.
    void expectServedThroughout(GoodClient& good, const char* attack)
    {
        const auto slowest = good.stop();
        const long grown = residentBytes(server_.pid()) - memoryBefore_;
        std::printf("[ figures  ] %s: slowest good answer %.1f ms over %d answers, resident memory %+.1f MiB\n", attack,
                    double(slowest.count()) / 1000, good.answered(), double(grown) / (1024 * 1024));
        EXPECT_EQ(good.failed(), 0) << attack;
        EXPECT_GT(good.answered(), 0) << attack;
        EXPECT_LT(slowest, 1000ms) << attack;
        EXPECT_LT(grown, kMemoryAllowance) << attack;
    }

    test_support::ServerProcess server_{test_support::ServerProcess::Options{{}, {"http", "account"}}};
    int http_ = 0;
    int account_ = 0;
    long memoryBefore_ = 0;
};

// What a cut-off client gets to send: the server reads 16 KiB of header or 1 MiB of body, then
// drops at most 4 MiB more while it closes; the rest is what the sockets' buffers take.
constexpr std::size_t kMostSentBeforeTheCut = 16u * 1024 * 1024;

// Each attack is made again and again for a second, so the good client asks while it goes on.
template <class Attack> void repeatForASecond(Attack attack)
{
    const auto end = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < end) attack();
}

TEST_F(HttpAttack, AHeaderFloodIsCutOffAtTheHeaderCap)
{
    GoodClient good([this] { return versionAnswered(); });
    const std::string line = "X-Fill: " + std::string(8 * 1024, 'a') + "\r\n";
    repeatForASecond([&] {
        RawConnection flood(http_);
        ASSERT_TRUE(flood.connected());
        std::size_t sent = 0;
        if (flood.send("GET /varn/version_android.php HTTP/1.1\r\nHost: x\r\n"))
            while (sent < 600u * 1024 * 1024 && flood.send(line)) sent += line.size();
        EXPECT_LT(sent, kMostSentBeforeTheCut) << "the server kept reading headers";
    });
    expectServedThroughout(good, "600 MiB of 8 KB header lines");
}

TEST_F(HttpAttack, AChunkedBodyPastTheCapIsRefused)
{
    GoodClient good([this] { return versionAnswered(); });
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    int refused = 0;
    repeatForASecond([&] {
        RawConnection upload(http_);
        ASSERT_TRUE(upload.connected());
        ASSERT_TRUE(upload.send("POST /varn/version_android.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n\r\n"));
        std::size_t sent = 0;
        while (sent < 200u * 1024 * 1024 && upload.send(chunk)) sent += chunk.size();
        EXPECT_LT(sent, kMostSentBeforeTheCut) << "the server kept reading the body";
        const std::string answer = upload.receiveAll();
        EXPECT_NE(answer.rfind("HTTP/1.1 200", 0), 0u) << "an oversized body was answered";
        refused += answer.rfind("HTTP/1.1 413", 0) == 0;
    });
    // The refusal reaches the client unless the connection was reset before it read it.
    EXPECT_GT(refused, 0);
    expectServedThroughout(good, "a 200 MiB chunked POST");
}

TEST_F(HttpAttack, SlowHeadersHoldNoThreadOnEitherPort)
{
    GoodClient goodWeb([this] { return versionAnswered(); });
    GoodClient goodAccount([this] { return accountAnswered(); });
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) slow.push_back(std::make_unique<RawConnection>(i % 2 ? account_ : http_));
    for (auto& connection : slow) connection->send("GET /varn/version_android.php HTTP/1.1\r\n");
    for (int round = 0; round < 20; ++round) {
        for (auto& connection : slow) connection->send("X-Slow: 1\r\n");
        std::this_thread::sleep_for(100ms);
    }
    expectServedThroughout(goodWeb, "40 slowloris connections, web API");
    expectServedThroughout(goodAccount, "40 slowloris connections, account service");
}

TEST_F(HttpAttack, HalfOpenTlsHandshakesDoNotStallTheAccountService)
{
    std::vector<std::unique_ptr<RawConnection>> halfOpen;
    // The first bytes of a ClientHello, then nothing.
    for (int i = 0; i < 30; ++i) {
        halfOpen.push_back(std::make_unique<RawConnection>(account_));
        halfOpen.back()->send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11));
    }
    GoodClient good([this] { return accountAnswered(); });
    std::this_thread::sleep_for(2s);
    expectServedThroughout(good, "30 half-open TLS handshakes");
}

TEST_F(HttpAttack, TheFriendsRankingTakesEveryIdTheServerAllows)
{
    std::string ids;
    for (int i = 0; i < 5000; ++i) ids += (i ? "," : "") + std::to_string(1000000000000000ll + i);
    const auto answer =
        HttpTestClient(http_).post("/varn/get_rankingplayerdrimo_by_arrayfb.php", Params{{"array_fb", ids}});
    EXPECT_EQ(answer.status, 200) << answer.body;
    const auto tooMany =
        HttpTestClient(http_).post("/varn/get_rankingplayerdrimo_by_arrayfb.php", Params{{"array_fb", ids + ",1"}});
    EXPECT_EQ(tooMany.body, "error=too_many_ids");
}

TEST(HttpPorts, APortInUseIsAFailedStartBeforeAnythingIsAnnounced)
{
    test_support::ServerProcess first;
    std::string error;
    ASSERT_TRUE(first.start(error)) << error;
    const char* binary = std::getenv("NORRIK_SERVER_BIN");
    ASSERT_TRUE(binary);
    for (const char* service : {"http", "game", "account"}) {
        test_support::ServerProcess second;
        const std::string output = second.dataDir() + "/out.txt";
        std::string command = std::string(binary) + " --data-dir " + second.dataDir() +
            " --http-port 0 --game-port 0 --account-port 0 --" + service + "-port " +
            std::to_string(first.port(service)) + " > " + output + " 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << service;
        std::FILE* announced = std::fopen(output.c_str(), "r");
        ASSERT_TRUE(announced);
        char line[256];
        EXPECT_EQ(std::fgets(line, sizeof line, announced), nullptr) << service << " announced: " << line;
        std::fclose(announced);
    }
    EXPECT_TRUE(first.stop());
}

} // namespace
} // namespace server::test
