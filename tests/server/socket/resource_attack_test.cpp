// Attacks on the game port from clients that never log in, against a real norrik-server while
// a good client pings throughout: big frames on many lines, and more lines than the server has
// descriptors. Each is bounded in lines, bytes and time, and targets loopback only.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../support/server_process.h"
#include "socket_test_support.h"

namespace socket_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Past the command name in parentheses: state is field 3, user and system time 14 and 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int at = 3; fields >> field; ++at) {
        if (at == 14) user = std::stol(field);
        if (at == 15) {
            system = std::stol(field);
            break;
        }
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// Pings every few milliseconds on a thread of its own and keeps every round trip.
class GoodClient {
public:
    explicit GoodClient(int port) : client_(port)
    {
        client_.send(2);
        EXPECT_TRUE(client_.receiveCommand(2));
        thread_ = std::thread([this] {
            while (!stop_) {
                const auto sent = Clock::now();
                client_.send(2);
                if (!client_.receiveCommand(2, 2s)) {
                    ++lost_;
                    return;
                }
                roundTrips_.push_back(Clock::now() - sent);
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    ~GoodClient() { finish(); }

    void finish()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int lost() const { return lost_; }
    std::size_t answered() const { return roundTrips_.size(); }
    Clock::duration p99()
    {
        if (roundTrips_.empty()) return Clock::duration::max();
        std::sort(roundTrips_.begin(), roundTrips_.end());
        return roundTrips_[std::min(roundTrips_.size() - 1, roundTrips_.size() * 99 / 100)];
    }

private:
    RawClient client_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> lost_{0};
    std::vector<Clock::duration> roundTrips_;
};

// Loose enough for a loaded build machine, tight enough that a server stalled by the attack fails.
constexpr auto kServedWithin = 250ms;

void expectServedThroughout(GoodClient& good)
{
    good.finish();
    EXPECT_EQ(good.lost(), 0);
    EXPECT_GT(good.answered(), 10u);
    EXPECT_LT(good.p99(), kServedWithin);
}

TEST(ResourceAttack, BigFramesBeforeALoginAreRefusedAtTheirLengthAndCostNoMemory)
{
    test_support::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const int port = server.port("game");
    GoodClient good(port);
    const long before = residentKiB(server.pid());
    // Rounds of forty lines, each announcing a frame just under the 16 MiB the game allows and
    // sending the start of it, for a second.
    Bytes start = {0x00, 0xFF, 0xFF, 0xF0};
    start.resize(4 + 64 * 1024, 0x41);
    const auto until = Clock::now() + 1s;
    for (int round = 0; round < 100 && Clock::now() < until; ++round) {
        std::vector<std::unique_ptr<RawClient>> attackers;
        for (int i = 0; i < 40; ++i) {
            attackers.push_back(std::make_unique<RawClient>(port));
            attackers.back()->sendBytes(start);
        }
        for (auto& attacker : attackers) EXPECT_TRUE(attacker->closedByServer());
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_LT(residentKiB(server.pid()) - before, 32 * 1024);
    expectServedThroughout(good);
    EXPECT_TRUE(server.stop());
}

class MoreLinesThanDescriptors : public ::testing::TestWithParam<bool> {};

// With the caps as they come the server refuses lines before its descriptors run out; with the
// cap raised past them it runs out, pauses accepting and backs off instead of spinning.
TEST_P(MoreLinesThanDescriptors, TheServerNeitherSpinsNorFloodsItsLogAndServesWhoIsIn)
{
    const bool capAboveDescriptors = GetParam();
    test_support::ServerProcess::Options options;
    options.captureLog = true;
    options.openFileLimit = 200;
    if (capAboveDescriptors) options.extraArguments = {"--max-connections", "100000"};
    test_support::ServerProcess server(options);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const int port = server.port("game");
    GoodClient good(port);
    const double cpuBefore = cpuSeconds(server.pid());
    const auto began = Clock::now();
    std::vector<std::unique_ptr<RawClient>> attackers;
    for (int i = 0; i < 400; ++i) attackers.push_back(std::make_unique<RawClient>(port, false));
    std::this_thread::sleep_for(2s);
    const double attackSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    EXPECT_LT(cpuSeconds(server.pid()) - cpuBefore, 0.25 * attackSeconds);
    expectServedThroughout(good);
    const std::string log = server.log();
    const std::string said = capAboveDescriptors ? "accepting paused" : "the server is full";
    std::size_t lines = 0;
    for (std::size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1)) ++lines;
    EXPECT_GE(lines, 1u) << log;
    EXPECT_LE(double(lines), attackSeconds + 2) << log;
    // Once the crowd has gone a newcomer is served again.
    attackers.clear();
    std::this_thread::sleep_for(1500ms);
    RawClient newcomer(port);
    newcomer.send(2);
    EXPECT_TRUE(newcomer.receiveCommand(2));
    EXPECT_TRUE(server.stop());
}

INSTANTIATE_TEST_SUITE_P(Caps, MoreLinesThanDescriptors, ::testing::Values(false, true),
                         [](const auto& caseInfo) { return caseInfo.param ? "CapAboveDescriptors" : "DefaultCap"; });

} // namespace
} // namespace socket_test
