// A load generator for the socket game server: many simulated game clients on loopback log in,
// upload their data file, submit a score, ask for the ranking through the tunnel and then
// ping for a fixed time. The server runs in a child process, so its memory per connection is
// measured on its own. Prints messages per second, p50/p99 latency per kind of message and
// the server's memory per connection.
//
//   server_load_bench [--clients 10000] [--seconds 10] [--ping-interval-ms 100]
//                     [--score-clients 200] [--client-threads 4]
// Every score is pushed to every online player, so the score phase costs clients x scores frames.
#include <boost/asio.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/data.h"
#include "net/frame_codec.h"
#include "socket/game_services.h"
#include "socket/socket_server.h"

namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

struct Options {
    int clients = 10000;
    int seconds = 10;
    int pingIntervalMs = 100;
    int scoreClients = 200;
    int clientThreads = 4;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--clients") options.clients = std::max(1, value);
        if (name == "--seconds") options.seconds = std::clamp(value, 1, 600);
        if (name == "--ping-interval-ms") options.pingIntervalMs = std::max(1, value);
        if (name == "--score-clients") options.scoreClients = std::max(0, value);
        if (name == "--client-threads") options.clientThreads = std::clamp(value, 1, 32);
    }
    return options;
}

// --- the server side: the socket server over an in-memory store ----------------------------

struct MemoryStore {
    std::mutex lock;
    std::map<std::string, Bytes> files;
    std::map<std::string, server::ScoreRecord> best;
};

class MemoryServices : public server::GameServices {
public:
    explicit MemoryServices(MemoryStore& store) : store_(store) {}
    // One process, and the load logs in with good tickets: no turns to take.
    server::LoginCheck checkLogin(const std::string&, const std::string& name, const std::string& ticket) override
    {
        return {ticket == "ticket-" + name ? server::LoginCheck::Outcome::Accepted
                                           : server::LoginCheck::Outcome::Refused,
                {}};
    }
    server::FileLoad loadFile(const std::string& path) override
    {
        std::lock_guard<std::mutex> guard(store_.lock);
        auto found = store_.files.find(path);
        if (found == store_.files.end()) return {};
        return {false, found->second};
    }
    bool saveFile(const std::string& path, const Bytes& bytes) override
    {
        std::lock_guard<std::mutex> guard(store_.lock);
        store_.files[path] = bytes;
        return true;
    }
    server::ScoreAnswer submitScore(const server::ScoreRecord& score) override
    {
        std::lock_guard<std::mutex> guard(store_.lock);
        auto& kept = store_.best[score.userName + "/" + std::to_string(score.round)];
        const bool newBest = kept.playSeconds == 0 || score.playSeconds < kept.playSeconds;
        if (newBest) kept = score;
        return {newBest ? server::ScoreAnswer::Outcome::NewBest : server::ScoreAnswer::Outcome::NotBetter, score};
    }
    server::TunnelAnswer answerTunnel(const server::TunnelRequest&) override
    {
        std::lock_guard<std::mutex> guard(store_.lock);
        return {200, "count=" + std::to_string(store_.best.size())};
    }

private:
    MemoryStore& store_;
};

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Runs the server until its parent closes the pipe; reports the port through it first.
[[noreturn]] void serveInChild(int toParent, int fromParent)
{
    server::raiseOpenFileLimit();
    MemoryStore store;
    server::SocketServer game([&store] { return std::make_unique<MemoryServices>(store); }, {},
                              [](const std::string&) {});
    std::string error;
    int port = 0;
    if (game.start("127.0.0.1", 0, error)) port = game.port();
    if (::write(toParent, &port, sizeof port) != sizeof port || port == 0) _exit(1);
    char ignored;
    while (::read(fromParent, &ignored, 1) > 0) {
    }
    game.stop();
    _exit(0);
}

// --- the clients ----------------------------------------------------------------------------

Bytes frameOf(int32_t index, int32_t command, const base::Data& payload)
{
    base::Data body;
    body.writeInt32(command);
    body.writeBytes(payload.getRaw(), payload.getLenght());
    return base::frame::encode(index, body);
}

struct Latencies {
    std::mutex lock;
    std::map<std::string, std::vector<double>> microseconds;
    std::atomic<long> messages{0};
    void add(const std::string& kind, Clock::duration took)
    {
        std::lock_guard<std::mutex> guard(lock);
        microseconds[kind].push_back(std::chrono::duration<double, std::micro>(took).count());
        ++messages;
    }
};

class Client : public std::enable_shared_from_this<Client> {
public:
    Client(asio::io_context& io, int id, Latencies& latencies) : socket_(io), id_(id), latencies_(latencies) {}

    std::string name() const { return "player" + std::to_string(id_); }

    void connect(const asio::ip::tcp::endpoint& at, std::function<void(bool)> done)
    {
        socket_.async_connect(at, [self = shared_from_this(), done](const boost::system::error_code& error) {
            if (error) {
                done(false);
                return;
            }
            self->socket_.set_option(asio::ip::tcp::no_delay(true));
            self->read();
            const Bytes hello{12};
            self->sendRaw(hello);
            done(true);
        });
    }

    // Sends command with payload and calls done once the answer with the same index is here.
    void request(const std::string& kind, int32_t command, const base::Data& payload, std::function<void()> done)
    {
        const int32_t index = ++lastIndex_;
        waiting_ = {index, command, kind, Clock::now(), std::move(done)};
        sendRaw(frameOf(index, command, payload));
    }

    void close()
    {
        boost::system::error_code ignored;
        socket_.close(ignored);
    }

private:
    struct Waiting {
        int32_t index = -1;
        int32_t command = 0;
        std::string kind;
        Clock::time_point sent;
        std::function<void()> done;
    };

    void sendRaw(Bytes bytes)
    {
        auto shared = std::make_shared<Bytes>(std::move(bytes));
        asio::async_write(socket_, asio::buffer(*shared), [shared](const boost::system::error_code&, std::size_t) {});
    }

    void read()
    {
        socket_.async_read_some(asio::buffer(buffer_),
                                [self = shared_from_this()](const boost::system::error_code& error, std::size_t count) {
                                    if (error) return;
                                    self->decoder_.feed(self->buffer_.data(), count);
                                    while (auto frame = self->decoder_.next()) {
                                        base::Data bytes(frame->data(), int(frame->size()));
                                        const int32_t index = bytes.readInt32();
                                        const int32_t command = bytes.readInt32();
                                        if (index != self->waiting_.index || command != self->waiting_.command)
                                            continue;
                                        self->latencies_.add(self->waiting_.kind, Clock::now() - self->waiting_.sent);
                                        self->waiting_.index = -1;
                                        auto done = std::move(self->waiting_.done);
                                        done();
                                    }
                                    self->read();
                                });
    }

    asio::ip::tcp::socket socket_;
    int id_;
    Latencies& latencies_;
    std::array<unsigned char, 4096> buffer_{};
    base::frame::Decoder decoder_;
    int32_t lastIndex_ = 0;
    Waiting waiting_;
};

// One phase: every chosen client makes its request; returns when all answered or time ran out,
// with the seconds it took.
double runPhase(std::vector<std::shared_ptr<Client>>& clients, size_t count, const std::string& kind,
              const std::function<void(Client&, std::function<void()>)>& start, std::vector<asio::io_context*>& ios)
{
    std::atomic<size_t> answered{0};
    const auto began = Clock::now();
    for (size_t i = 0; i < count; ++i) {
        auto client = clients[i];
        asio::post(*ios[i % ios.size()], [client, &start, &answered] { start(*client, [&answered] { ++answered; }); });
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (answered < count && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (answered < count) std::printf("  %s: only %zu of %zu answered\n", kind.c_str(), answered.load(), count);
    return std::chrono::duration<double>(Clock::now() - began).count();
}

void printLatencies(Latencies& latencies, const std::string& kind, double seconds)
{
    auto& values = latencies.microseconds[kind];
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size())))]; };
    std::printf("  %-8s %9zu answers  %10.0f /s  p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", kind.c_str(),
                values.size(), double(values.size()) / seconds, at(0.50) / 1000, at(0.99) / 1000,
                values.back() / 1000);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    server::raiseOpenFileLimit();
    int toParent[2], fromParent[2];
    if (::pipe(toParent) != 0 || ::pipe(fromParent) != 0) return 1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(toParent[0]);
        ::close(fromParent[1]);
        serveInChild(toParent[1], fromParent[0]);
    }
    ::close(toParent[1]);
    ::close(fromParent[0]);
    int port = 0;
    if (::read(toParent[0], &port, sizeof port) != sizeof port || port == 0) {
        std::fprintf(stderr, "server_load_bench: the server did not start\n");
        return 1;
    }
    const auto stopServer = [&] {
        ::close(fromParent[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
    };

    const int threads = options.clientThreads;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::io_context*> ios;
    std::vector<std::thread> runners;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (int i = 0; i < threads; ++i) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
        ios.push_back(contexts.back().get());
        guards.push_back(asio::make_work_guard(*contexts.back()));
    }
    for (auto* io : ios) runners.emplace_back([io] { io->run(); });

    Latencies latencies;
    std::vector<std::shared_ptr<Client>> clients;
    for (int i = 0; i < options.clients; ++i)
        clients.push_back(std::make_shared<Client>(*ios[size_t(i) % ios.size()], i, latencies));

    std::printf("server_load_bench: %d clients, %d s of pings every %d ms per client, %d client threads\n",
                options.clients, options.seconds, options.pingIntervalMs, threads);
    const long idleKiB = residentKiB(child);
    const asio::ip::tcp::endpoint at(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    // Connections open in batches below the listen backlog, so none waits for a SYN retry.
    std::atomic<int> connected{0}, failed{0};
    const auto connectStart = Clock::now();
    for (size_t first = 0; first < clients.size(); first += 1000) {
        const size_t last = std::min(clients.size(), first + 1000);
        const int target = int(last);
        for (size_t i = first; i < last; ++i) {
            auto client = clients[i];
            asio::post(*ios[i % ios.size()], [client, at, &connected, &failed] {
                client->connect(at, [&](bool ok) { ++(ok ? connected : failed); });
            });
        }
        while (connected + failed < target) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("  connected %d (%d failed) in %.2f s\n", connected.load(), failed.load(),
                std::chrono::duration<double>(Clock::now() - connectStart).count());
    if (failed > 0) clients.resize(size_t(connected.load()));

    std::map<std::string, double> took;
    took["login"] = runPhase(clients, clients.size(), "login", [](Client& c, std::function<void()> done) {
        base::Data payload;
        payload.writeUTF(c.name());
        payload.writeUTF("ticket-" + c.name());
        c.request("login", 13, payload, std::move(done));
    }, ios);
    const long loggedInKiB = residentKiB(child);
    took["upload"] = runPhase(clients, clients.size(), "upload", [](Client& c, std::function<void()> done) {
        base::Data payload;
        payload.writeUTF("varnuser/" + c.name());
        const Bytes file(600, 7);
        payload.writeInt32(int32_t(file.size()));
        payload.writeBytes(file.data(), int(file.size()));
        c.request("upload", 21, payload, std::move(done));
    }, ios);
    took["score"] = runPhase(clients, std::min(clients.size(), size_t(options.scoreClients)), "score",
             [](Client& c, std::function<void()> done) {
                 base::Data record;
                 record.writeUTF(c.name());  // the player id is the login name
                 record.writeUTF("fb");
                 record.writeUTF(c.name());
                 record.writeInt32(3);
                 record.writeLong64(120);
                 base::Data payload;
                 payload.writeUTF(c.name());
                 payload.writeInt32(9);
                 payload.writeInt32(record.getLenght());
                 payload.writeBytes(record.getRaw(), record.getLenght());
                 c.request("score", 17, payload, std::move(done));
             }, ios);
    took["ranking"] = runPhase(clients, clients.size(), "ranking", [](Client& c, std::function<void()> done) {
        base::Data payload;
        const std::string url = "http://127.0.0.1/varn/get_rankingplayerdrimo.php";
        payload.writeLargeData(url.data(), int(url.size()));
        payload.writeLargeData("", 0);
        c.request("ranking", 16, payload, std::move(done));
    }, ios);

    // Pings: every client pings, waits for the answer, then for the rest of its interval.
    std::atomic<bool> pinging{true};
    const long beforePings = latencies.messages;
    const auto pingStart = Clock::now();
    std::function<void(std::shared_ptr<Client>, asio::io_context*)> pingLoop =
        [&](std::shared_ptr<Client> client, asio::io_context* io) {
            if (!pinging) return;
            const auto sent = Clock::now();
            client->request("ping", 2, base::Data(), [&, client, io, sent] {
                auto timer = std::make_shared<asio::steady_timer>(*io);
                timer->expires_at(sent + std::chrono::milliseconds(options.pingIntervalMs));
                timer->async_wait([&, client, io, timer](const boost::system::error_code&) { pingLoop(client, io); });
            });
        };
    for (size_t i = 0; i < clients.size(); ++i) {
        auto* io = ios[i % ios.size()];
        // Spread over the first interval so the pings do not march in step.
        auto timer = std::make_shared<asio::steady_timer>(*io);
        timer->expires_after(std::chrono::microseconds(long(i) * options.pingIntervalMs * 1000 / long(clients.size())));
        auto client = clients[i];
        asio::post(*io, [&, client, io, timer] {
            timer->async_wait([&, client, io, timer](const boost::system::error_code&) { pingLoop(client, io); });
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    pinging = false;
    const double pingSeconds = std::chrono::duration<double>(Clock::now() - pingStart).count();
    const long pingMessages = latencies.messages - beforePings;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    {
        std::lock_guard<std::mutex> guard(latencies.lock);
        for (const auto& [kind, seconds] : took) printLatencies(latencies, kind, seconds);
        printLatencies(latencies, "ping", pingSeconds);
    }
    std::printf("  pings: %.0f answered per second over %.1f s with %zu connections open\n",
                double(pingMessages) / pingSeconds, pingSeconds, clients.size());
    std::printf("  server memory: %ld KiB idle, %ld KiB with every client logged in: %.1f KiB per connection\n",
                idleKiB, loggedInKiB, double(loggedInKiB - idleKiB) / double(std::max<size_t>(1, clients.size())));

    for (size_t i = 0; i < clients.size(); ++i) asio::post(*ios[i % ios.size()], [client = clients[i]] { client->close(); });
    guards.clear();
    for (auto* io : ios) io->stop();
    for (auto& runner : runners) runner.join();
    clients.clear();
    stopServer();
    return 0;
}
