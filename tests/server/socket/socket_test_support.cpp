// A socket server in the test process and a client that speaks the frames, for the socket tests.
#include "socket_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "net/frame_codec.h"

namespace socket_test {

server::LoginCheck FakeServices::checkLogin(const std::string& address, const std::string& name,
                                            const std::string& ticket)
{
    using Outcome = server::LoginCheck::Outcome;
    std::lock_guard<std::mutex> guard(store_.lock);
    if (store_.storageDown) return {Outcome::StorageFailed, {}};
    if (store_.nextLoginWait.count() > 0) return {Outcome::Wait, std::exchange(store_.nextLoginWait, {})};
    auto& [refusals, last] = store_.refusalsFrom[address];
    const auto now = std::chrono::steady_clock::now();
    constexpr std::chrono::milliseconds kTurn{200};
    if (refusals >= 3 && now - last < kTurn)
        return {Outcome::Wait, std::chrono::ceil<std::chrono::milliseconds>(kTurn - (now - last))};
    last = now;
    store_.loginsChecked.push_back(address + " " + name);
    auto found = store_.tickets.find(name);
    const bool right = found != store_.tickets.end() && found->second == ticket;
    if (!right) ++refusals;
    return {right ? Outcome::Accepted : Outcome::Refused, {}};
}

server::FileLoad FakeServices::loadFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(store_.lock);
    if (store_.storageDown) return {true, std::nullopt};
    auto found = store_.files.find(path);
    if (found == store_.files.end()) return {};
    return {false, found->second};
}

bool FakeServices::saveFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(store_.lock);
    if (store_.storageDown) return false;
    store_.files[path] = bytes;
    return true;
}

server::ScoreAnswer FakeServices::submitScore(const server::ScoreRecord& score)
{
    using Outcome = server::ScoreAnswer::Outcome;
    std::lock_guard<std::mutex> guard(store_.lock);
    if (store_.storageDown) return {Outcome::StorageFailed, {}};
    store_.scores.push_back(score);
    server::ScoreRecord stored = score;
    stored.playerId = store_.storedPlayerId;
    stored.facebookId = store_.storedFacebookId;
    const auto best = store_.bestTimes.find({score.playerId, score.round});
    const bool newBest = best == store_.bestTimes.end() || score.playSeconds < best->second;
    if (newBest) store_.bestTimes[{score.playerId, score.round}] = score.playSeconds;
    return {newBest ? Outcome::NewBest : Outcome::NotBetter, stored};
}

server::TunnelAnswer FakeServices::answerTunnel(const server::TunnelRequest& request)
{
    std::lock_guard<std::mutex> guard(store_.lock);
    store_.tunnelled.push_back(request);
    // The method and path are echoed, so a client can read from the answer what the services were
    // asked.
    return {200, "answer to " + request.method + " " + request.pathAndQuery};
}

RawClient::RawClient(int port, bool sendHello, const std::string& fromAddress)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!fromAddress.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            ADD_FAILURE() << "cannot bind to " << fromAddress;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot connect to the server on port " << port;
        return;
    }
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (sendHello) sendBytes({12});
}

RawClient::~RawClient()
{
    if (fd_ >= 0) ::close(fd_);
}

void RawClient::sendBytes(const std::vector<unsigned char>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a line the server has closed would raise SIGPIPE and
        // end the whole test program. A send may also take only part of the bytes, hence the loop.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the server may already have closed on us; the test looks at that
        sent += size_t(n);
    }
}

int32_t RawClient::send(int32_t command, const std::vector<unsigned char>& payload)
{
    base::Data body;
    body.writeInt32(command);
    body.writeBytes(payload.data(), int(payload.size()));
    const int32_t index = nextIndex_++;
    sendBytes(base::frame::encode(index, body));
    return index;
}

// Adds one read to pending_. It returns false both when time runs out and when the line ends; only
// ended_ tells the two apart.
bool RawClient::fill(std::chrono::steady_clock::time_point deadline)
{
    if (ended_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, int(left.count())) != 1) return false;
    unsigned char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    pending_.insert(pending_.end(), chunk, chunk + n);
    return true;
}

std::optional<Received> RawClient::receive(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // A fresh decoder reads the whole buffer each time round, so a half-received frame simply
        // stays in pending_ until more bytes come.
        base::frame::Decoder decoder;
        decoder.feed(pending_.data(), pending_.size());
        if (auto frame = decoder.next()) {
            // The decoded frame lacks 8 bytes that stood on the wire, so they are added when it is
            // cut from the buffer. With 8 bytes of index and command and no payload, 16 are
            // removed.
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(frame->size() + 8));
            base::Data bytes(frame->data(), int(frame->size()));
            Received received;
            received.index = bytes.readInt32();
            received.command = bytes.readInt32();
            received.payload.assign(frame->begin() + 8, frame->end());
            return received;
        }
        if (decoder.failed()) {
            ADD_FAILURE() << "the server sent a frame the client refuses: " << decoder.refusal();
            return std::nullopt;
        }
        if (!fill(deadline)) return std::nullopt;
    }
}

std::optional<Received> RawClient::receiveCommand(int32_t command, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each wait gets only the time that is left, so a stream of other frames cannot stretch
        // the total beyond wait.
        auto received = receive(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        if (!received) return std::nullopt;
        if (received->command == command) return received;
    }
    return std::nullopt;
}

bool RawClient::closedByServer(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!ended_ && fill(deadline)) pending_.clear();
    return ended_;
}

int RawClient::login(const std::string& name, const std::string& ticket)
{
    base::Data payload;
    payload.writeUTF(name);
    payload.writeUTF(ticket);
    send(13, bytesOf(payload));
    auto answer = receiveCommand(13);
    // No answer gives -1, apart from the statuses the tests expect: 1 for accepted, 2 and 3 for
    // refused.
    if (!answer) return -1;
    base::Data data = answer->data();
    const int status = data.readShort();
    EXPECT_EQ(data.readUTF(), name);
    return status;
}

void SocketServerTest::startServer(server::SocketServerLimits limits,
                                   std::shared_ptr<server::AddressRateLimit> facebookLogins)
{
    server_ = std::make_unique<server::SocketServer>([this] { return std::make_unique<FakeServices>(store); }, limits,
                                                     [this](const std::string& line) {
                                                         std::lock_guard<std::mutex> guard(logLock_);
                                                         lines_.push_back(line);
                                                     },
                                                     nullptr, &metrics, std::move(facebookLogins));
    std::string error;
    ASSERT_TRUE(server_->start("127.0.0.1", 0, error)) << error;
    port = server_->port();
}

server::SocketServerLimits testLimits()
{
    server::SocketServerLimits limits;
    limits.handshakeTimeout = std::chrono::milliseconds(300);
    limits.maxFrameLength = 64 * 1024;
    limits.messagesPerSecond = 50;
    limits.messageBurst = 100;
    limits.ioThreads = 2;
    limits.storageThreads = 2;
    return limits;
}

void SocketServerTest::issueTicket(const std::string& name, const std::string& ticket)
{
    std::lock_guard<std::mutex> guard(store.lock);
    store.tickets[name] = ticket;
}

// A login that fails is reported, but the client is still returned, so the test goes on with a
// line that has no session.
std::unique_ptr<RawClient> SocketServerTest::loggedIn(const std::string& name)
{
    issueTicket(name, "ticket-of-" + name);
    auto client = std::make_unique<RawClient>(port);
    EXPECT_EQ(client->login(name, "ticket-of-" + name), 1);
    return client;
}

bool SocketServerTest::logged(const std::string& fragment)
{
    std::lock_guard<std::mutex> guard(logLock_);
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

std::vector<std::string> SocketServerTest::logLines()
{
    std::lock_guard<std::mutex> guard(logLock_);
    return lines_;
}

Bytes bytesOf(const base::Data& data) { return Bytes(data.getRaw(), data.getRaw() + data.getLenght()); }

Bytes utf(const std::string& text)
{
    base::Data data;
    data.writeUTF(text);
    return bytesOf(data);
}

}  // namespace socket_test
