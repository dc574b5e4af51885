#pragma once
// The socket game server started in this process on loopback with a fake of the rest of the
// server, and plain blocking TCP clients that speak its frames byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/metrics.h"
#include "data/data.h"
#include "socket/game_services.h"
#include "socket/socket_server.h"

namespace socket_test {

// What the fake store holds; shared by every worker's GameServices.
struct FakeStore {
    std::mutex lock;
    std::map<std::string, std::string> tickets;  // player -> ticket
    std::map<std::string, std::vector<unsigned char>> files;
    std::vector<server::ScoreRecord> scores;
    std::vector<server::TunnelRequest> tunnelled;
    // Every login checked, as "<address> <name>".
    std::vector<std::string> loginsChecked;
    // Told to the next login instead of checking it, as the shared counts would.
    std::chrono::milliseconds nextLoginWait{0};
    // As the shared counts would: three refusals from an address are free, then each login from
    // it waits 200 ms after the one before.
    std::map<std::string, std::pair<int, std::chrono::steady_clock::time_point>> refusalsFrom;
    // Every call answers that the storage failed.
    bool storageDown = false;
    // Scores at or above a stored time for the same player and round are no new best.
    std::map<std::pair<std::string, int32_t>, int64_t> bestTimes;
    // What submitScore answers as the player's own ids.
    std::string storedPlayerId = "server-id";
    std::string storedFacebookId = "server-fb";
};

class FakeServices : public server::GameServices {
public:
    explicit FakeServices(FakeStore& store) : store_(store) {}
    server::LoginCheck checkLogin(const std::string& address, const std::string& name,
                                  const std::string& ticket) override;
    server::FileLoad loadFile(const std::string& path) override;
    bool saveFile(const std::string& path, const std::vector<unsigned char>& bytes) override;
    server::ScoreAnswer submitScore(const server::ScoreRecord& score) override;
    server::TunnelAnswer answerTunnel(const server::TunnelRequest& request) override;

private:
    FakeStore& store_;
};

struct Received {
    int32_t index = 0;
    int32_t command = 0;
    std::vector<unsigned char> payload;
    base::Data data() const { return base::Data(payload.data(), int(payload.size())); }
};

// A blocking client; every wait is bounded so a broken server fails a test instead of hanging it.
class RawClient {
public:
    // fromAddress: a loopback address of its own ("127.0.0.2"), to be another client.
    explicit RawClient(int port, bool sendHello = true, const std::string& fromAddress = "");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void sendBytes(const std::vector<unsigned char>& bytes);
    // A frame with the command and payload, and the index given (or the next one).
    int32_t send(int32_t command, const std::vector<unsigned char>& payload = {});
    // The next frame, or nothing when the line closed or nothing came in time.
    std::optional<Received> receive(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // The next frame with this command, skipping others (pushed status, news of other players).
    std::optional<Received> receiveCommand(int32_t command, std::chrono::milliseconds wait = std::chrono::seconds(5));
    // True when the server closed the line within the wait (whatever frames came before).
    bool closedByServer(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // Logs in with name and ticket; the status the server answered, or -1.
    int login(const std::string& name, const std::string& ticket);

private:
    bool fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    int32_t nextIndex_ = 0;
    std::vector<unsigned char> pending_;
    bool ended_ = false;
};

// Short time-outs, a small frame cap and a low rate cap, so the fault cases happen quickly.
server::SocketServerLimits testLimits();

class SocketServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(); }
    void TearDown() override { server_->stop(); }

    void startServer(server::SocketServerLimits limits = testLimits(),
                     std::shared_ptr<server::AddressRateLimit> facebookLogins = nullptr);
    // Gives name a ticket in the fake store.
    void issueTicket(const std::string& name, const std::string& ticket);
    std::unique_ptr<RawClient> loggedIn(const std::string& name);
    bool logged(const std::string& fragment);
    std::vector<std::string> logLines();

    FakeStore store;
    // Declared before the server, which counts into it.
    server::Metrics metrics;
    std::unique_ptr<server::SocketServer> server_;
    int port = 0;

private:
    std::mutex logLock_;
    std::vector<std::string> lines_;
};

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const base::Data& data);
Bytes utf(const std::string& text);

}  // namespace socket_test
