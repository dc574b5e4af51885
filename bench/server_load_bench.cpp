// A load generator for the socket game server: many simulated game clients on loopback connect
// at once, log in, upload their data file, submit a score, ask for the ranking through the
// tunnel, stay idle a while and then ping for a fixed time. The server runs in a process of its
// own, so its processor time and memory are measured on their own. Prints the connect burst,
// messages per second, p50/p99 latency per kind of message, the server's processor time per
// ping and when idle, and its memory per connection.
//
//   server_load_bench [--clients 10000] [--seconds 10] [--ping-interval-ms 100 (0: back to back)]
//                     [--score-clients 200] [--client-threads 4] [--idle-seconds 0]
//                     [--server library|floor|floor-threads|BINARY|HOST:PORT] [--floor-threads 7]
//                     [--compare] [--attack big-frames]
//
// --server: the socket server library over an in-memory store (the default), the epoll floor
// of ping_floor_server.h on one thread or on --floor-threads SO_REUSEPORT threads, the
// norrik-server executable at BINARY (started on a scratch data directory), or a server already
// running at HOST:PORT (no processor figures). Only the library has players to log in; the
// others are measured on the ping exchange alone. --compare runs the floor first (one thread
// for paced pings, the threaded floor for back-to-back ones) and prints the ratio.
// --attack big-frames: while the pings run, lines keep announcing frames of almost 16 MiB
// before a login; the good clients' p50/p99 and the server's peak memory are the figures.
#include <boost/asio.hpp>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/data.h"
#include "net/frame_codec.h"
#include "ping_floor_server.h"
#include "socket/game_services.h"
#include "socket/socket_server.h"

extern char** environ;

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
    int idleSeconds = 0;
    std::string server = "library";
    int floorThreads = 7;
    bool compare = false;
    std::string attack;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--compare") {
            options.compare = true;
            continue;
        }
        if (i + 1 >= argc) break;
        const std::string text = argv[++i];
        const int value = std::atoi(text.c_str());
        if (name == "--server") options.server = text;
        if (name == "--attack") options.attack = text;
        if (name == "--idle-seconds") options.idleSeconds = std::clamp(value, 0, 600);
        if (name == "--floor-threads") options.floorThreads = std::clamp(value, 1, 64);
        if (name == "--clients") options.clients = std::max(1, value);
        if (name == "--seconds") options.seconds = std::clamp(value, 1, 600);
        if (name == "--ping-interval-ms") options.pingIntervalMs = std::max(0, value);
        if (name == "--score-clients") options.scoreClients = std::max(0, value);
        if (name == "--client-threads") options.clientThreads = std::clamp(value, 1, 32);
    }
    return options;
}

// --- the server side: the socket server over an in-memory store ----------------------------

struct MemoryStore {
    // Guards both maps, since every MemoryServices made by the factory works on the same store.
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

// Resident memory of another process from Linux's /proc, whose VmRSS line is given in kB; 0 if the
// file or the line is not there. The offset 6 skips the label and atol skips the blanks after it.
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
    // Every simulated client comes from 127.0.0.1.
    server::SocketServerLimits limits;
    limits.maxConnectionsPerAddress = std::size_t(1) << 30;
    server::SocketServer game([&store] { return std::make_unique<MemoryServices>(store); }, limits,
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
    // The command goes in front of the payload and encode takes the index; answers are read back
    // as index, then command.
    base::Data body;
    body.writeInt32(command);
    body.writeBytes(payload.getRaw(), payload.getLenght());
    return base::frame::encode(index, body);
}

// Shared by all client threads: lock guards the lists, while messages is atomic so that main can
// read the total during the pings without taking it.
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
        // Filled in before sending, so the answer finds it and the latency includes building the
        // frame. A new request replaces one still waiting.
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
        // The context is chosen by the same i % ios.size() as when the clients were made, so a
        // client's request starts on the thread that runs its handlers.
        asio::post(*ios[i % ios.size()], [client, &start, &answered] { start(*client, [&answered] { ++answered; }); });
    }
    // Lost answers cannot hang the run: after 30 s the phase reports how many came and goes on.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (answered < count && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (answered < count) std::printf("  %s: only %zu of %zu answered\n", kind.c_str(), answered.load(), count);
    return std::chrono::duration<double>(Clock::now() - began).count();
}

void printLatencies(Latencies& latencies, const std::string& kind, double seconds)
{
    // The caller must hold latencies.lock, since the list is sorted in place. A kind without
    // answers gets no output line.
    auto& values = latencies.microseconds[kind];
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    // Picks an element without interpolation: of 200 values p99 is element 198. The minimum keeps
    // the index inside for q near 1.
    const auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size())))]; };
    std::printf("  %-8s %9zu answers  %10.0f /s  p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", kind.c_str(),
                values.size(), double(values.size()) / seconds, at(0.50) / 1000, at(0.99) / 1000,
                values.back() / 1000);
}

double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    // After the name: state is field 3, user and system time fields 14 and 15.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int at = 3; fields >> field && at <= 15; ++at)
        if (at >= 14) ticks += std::atof(field.c_str());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// The server under test, in a process of its own: pid 0 when it runs elsewhere.
struct Target {
    pid_t pid = 0;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string name;
    std::function<void()> stop = [] {};
};

// Forks and runs serve in the child until the parent lets go; serve reports the port.
Target forkServer(const std::string& name, const std::function<void(int toParent, int fromParent)>& serve)
{
    Target target;
    target.name = name;
    int toParent[2], fromParent[2];
    if (::pipe(toParent) != 0 || ::pipe(fromParent) != 0) return target;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(toParent[0]);
        ::close(fromParent[1]);
        serve(toParent[1], fromParent[0]);
        _exit(0);
    }
    ::close(toParent[1]);
    ::close(fromParent[0]);
    if (::read(toParent[0], &target.port, sizeof target.port) != sizeof target.port) target.port = 0;
    ::close(toParent[0]);
    target.pid = child;
    const int release = fromParent[1];
    target.stop = [child, release] {
        ::close(release);
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    return target;
}

[[noreturn]] void serveFloorInChild(int threads, int toParent, int fromParent)
{
    server::raiseOpenFileLimit();
    std::atomic<int> listening{0};
    std::atomic<bool> stop{false};
    std::thread floor([&] { bench::servePingFloor(threads, 0, listening, stop); });
    while (listening == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int port = listening;
    if (::write(toParent, &port, sizeof port) != sizeof port) _exit(1);
    char ignored;
    while (::read(fromParent, &ignored, 1) > 0) {}
    stop = true;
    floor.join();
    _exit(0);
}

// The norrik-server executable on a scratch data directory; its game port from its first lines.
Target spawnExecutable(const std::string& binary)
{
    Target target;
    target.name = "norrik-server";
    char folder[] = "/tmp/norrik-load-XXXXXX";
    if (!::mkdtemp(folder)) return target;
    const std::string dataDir = folder;
    std::vector<std::string> arguments = {binary,      "--data-dir",     dataDir, "--host",
                                          "127.0.0.1", "--game-port",    "0",     "--http-port",
                                          "0",         "--account-port", "0",     "--max-connections-per-address",
                                          "1000000"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (::pipe(output) != 0) return target;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) return target;
    std::string seen;
    char chunk[256];
    const std::string marker = "game listening on 127.0.0.1:";
    for (ssize_t got;
         seen.find("account listening") == std::string::npos && (got = ::read(output[0], chunk, sizeof chunk)) > 0;)
        seen.append(chunk, std::size_t(got));
    ::close(output[0]);
    const std::size_t at = seen.find(marker);
    if (at != std::string::npos) target.port = std::atoi(seen.c_str() + at + marker.size());
    target.pid = pid;
    target.stop = [pid, dataDir] {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    };
    return target;
}

Target launch(const std::string& server, int floorThreads)
{
    if (server == "library")
        return forkServer("socket server library",
                          [](int toParent, int fromParent) { serveInChild(toParent, fromParent); });
    if (server == "floor")
        return forkServer("epoll floor, 1 thread",
                          [](int toParent, int fromParent) { serveFloorInChild(1, toParent, fromParent); });
    if (server == "floor-threads")
        return forkServer(
            "epoll floor, " + std::to_string(floorThreads) + " SO_REUSEPORT threads",
            [floorThreads](int toParent, int fromParent) { serveFloorInChild(floorThreads, toParent, fromParent); });
    const std::size_t colon = server.rfind(':');
    if (server.find('/') == std::string::npos && colon != std::string::npos) {
        Target target;
        target.name = server;
        target.host = server.substr(0, colon);
        target.port = std::atoi(server.c_str() + colon + 1);
        return target;
    }
    return spawnExecutable(server);
}

// Lines that keep announcing a frame of almost 16 MiB before any login and sending its start.
class BigFrameAttack {
public:
    explicit BigFrameAttack(const asio::ip::tcp::endpoint& at)
            : thread_([this, at] {
                  Bytes start = {12, 0x00, 0xFF, 0xFF, 0xF0};
                  start.resize(5 + 64 * 1024, 0x41);
                  while (!stop_) {
                      asio::io_context io;
                      std::vector<asio::ip::tcp::socket> lines;
                      for (int i = 0; i < 40; ++i) {
                          lines.emplace_back(io);
                          boost::system::error_code error;
                          lines.back().connect(at, error);
                          if (!error) asio::write(lines.back(), asio::buffer(start), error);
                      }
                      ++rounds_;
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  }
              })
    {}
    ~BigFrameAttack()
    {
        stop_ = true;
        thread_.join();
    }
    long rounds() const { return rounds_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> rounds_{0};
    std::thread thread_;
};

struct Figures {
    double connectSeconds = 0;
    double pingsPerSecond = 0;
    double cpuPerPingUs = 0;
    double idleCores = -1;
    double pingP50Ms = 0;
    double pingP99Ms = 0;
};

Figures measure(const Options& options, const std::string& server)
{
    Figures figures;
    Target target = launch(server, options.floorThreads);
    if (target.port == 0) {
        std::fprintf(stderr, "server_load_bench: %s did not start\n", server.c_str());
        std::exit(1);
    }
    const bool sessions = server == "library";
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

    std::printf("%s: %d clients, %d s of pings every %d ms per client, %d client threads\n", target.name.c_str(),
                options.clients, options.seconds, options.pingIntervalMs, threads);
    const long idleKiB = target.pid ? residentKiB(target.pid) : 0;
    const asio::ip::tcp::endpoint at(asio::ip::make_address(target.host), static_cast<unsigned short>(target.port));
    // Every client at once: the server must take the burst from its backlog.
    std::atomic<int> connected{0}, failed{0};
    const auto connectStart = Clock::now();
    for (size_t i = 0; i < clients.size(); ++i) {
        auto client = clients[i];
        asio::post(*ios[i % ios.size()], [client, at, &connected, &failed] {
            client->connect(at, [&](bool ok) { ++(ok ? connected : failed); });
        });
    }
    while (connected + failed < int(clients.size())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    figures.connectSeconds = std::chrono::duration<double>(Clock::now() - connectStart).count();
    std::printf("  connected %d (%d failed) in %.3f s\n", connected.load(), failed.load(), figures.connectSeconds);
    if (failed > 0) clients.resize(size_t(connected.load()));

    std::map<std::string, double> took;
    long loggedInKiB = idleKiB;
    if (sessions) {
        took["login"] = runPhase(
            clients, clients.size(), "login",
            [](Client& c, std::function<void()> done) {
                base::Data payload;
                payload.writeUTF(c.name());
                payload.writeUTF("ticket-" + c.name());
                c.request("login", 13, payload, std::move(done));
            },
            ios);
        loggedInKiB = residentKiB(target.pid);
        took["upload"] = runPhase(
            clients, clients.size(), "upload",
            [](Client& c, std::function<void()> done) {
                base::Data payload;
                payload.writeUTF("varnuser/" + c.name());
                const Bytes file(600, 7);
                payload.writeInt32(int32_t(file.size()));
                payload.writeBytes(file.data(), int(file.size()));
                c.request("upload", 21, payload, std::move(done));
            },
            ios);
        took["score"] = runPhase(
            clients, std::min(clients.size(), size_t(options.scoreClients)), "score",
            [](Client& c, std::function<void()> done) {
                base::Data record;
                record.writeUTF(c.name()); // the player id is the login name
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
            },
            ios);
        took["ranking"] = runPhase(
            clients, clients.size(), "ranking",
            [](Client& c, std::function<void()> done) {
                base::Data payload;
                const std::string url = "http://127.0.0.1/varn/get_rankingplayerdrimo.php";
                payload.writeLargeData(url.data(), int(url.size()));
                payload.writeLargeData("", 0);
                c.request("ranking", 16, payload, std::move(done));
            },
            ios);
    }

    if (options.idleSeconds > 0 && target.pid) {
        const double before = cpuSeconds(target.pid);
        std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
        figures.idleCores = (cpuSeconds(target.pid) - before) / options.idleSeconds;
        std::printf("  idle: %.4f cores with %zu connections open and quiet for %d s\n", figures.idleCores,
                    clients.size(), options.idleSeconds);
    }

    // Pings: every client pings, waits for the answer, then for the rest of its interval.
    std::unique_ptr<BigFrameAttack> attack;
    if (options.attack == "big-frames") attack = std::make_unique<BigFrameAttack>(at);
    std::atomic<bool> pinging{true};
    std::atomic<long> peakKiB{0};
    std::thread watcher([&] {
        while (pinging && target.pid) {
            peakKiB = std::max(peakKiB.load(), residentKiB(target.pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const long beforePings = latencies.messages;
    const double cpuBefore = target.pid ? cpuSeconds(target.pid) : 0;
    const auto pingStart = Clock::now();
    std::function<void(std::shared_ptr<Client>, asio::io_context*)> pingLoop =
        [&](std::shared_ptr<Client> client, asio::io_context* io) {
            if (!pinging) return;
            const auto sent = Clock::now();
            client->request("ping", 2, base::Data(), [&, client, io, sent] {
                if (options.pingIntervalMs == 0) {
                    asio::post(*io, [&, client, io] { pingLoop(client, io); });
                    return;
                }
                auto timer = std::make_shared<asio::steady_timer>(*io);
                timer->expires_at(sent + std::chrono::milliseconds(options.pingIntervalMs));
                timer->async_wait([&, client, io, timer](const boost::system::error_code&) { pingLoop(client, io); });
            });
        };
    for (size_t i = 0; i < clients.size(); ++i) {
        auto* io = ios[i % ios.size()];
        // Spread over the first interval so the pings do not march in step.
        auto timer = std::make_shared<asio::steady_timer>(*io);
        timer->expires_after(
            std::chrono::microseconds(long(i) * std::max(options.pingIntervalMs, 1) * 1000 / long(clients.size())));
        auto client = clients[i];
        asio::post(*io, [&, client, io, timer] {
            timer->async_wait([&, client, io, timer](const boost::system::error_code&) { pingLoop(client, io); });
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    const double cpuAfter = target.pid ? cpuSeconds(target.pid) : 0;
    pinging = false;
    watcher.join();
    attack.reset();
    const double pingSeconds = std::chrono::duration<double>(Clock::now() - pingStart).count();
    const long pingMessages = latencies.messages - beforePings;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    {
        std::lock_guard<std::mutex> guard(latencies.lock);
        for (const auto& [kind, seconds] : took) printLatencies(latencies, kind, seconds);
        printLatencies(latencies, "ping", pingSeconds);
        auto& pings = latencies.microseconds["ping"];
        if (!pings.empty()) {
            figures.pingP50Ms = pings[pings.size() / 2] / 1000;
            figures.pingP99Ms = pings[std::min(pings.size() - 1, pings.size() * 99 / 100)] / 1000;
        }
    }
    figures.pingsPerSecond = double(pingMessages) / pingSeconds;
    std::printf("  pings: %.0f answered per second over %.1f s with %zu connections open\n", figures.pingsPerSecond,
                pingSeconds, clients.size());
    if (target.pid) {
        figures.cpuPerPingUs = (cpuAfter - cpuBefore) * 1e6 / double(std::max<long>(1, pingMessages));
        std::printf("  server processor: %.2f cores while pinging, %.2f us per ping\n",
                    (cpuAfter - cpuBefore) / pingSeconds, figures.cpuPerPingUs);
        std::printf("  server memory: %ld KiB idle, %ld KiB with every client %s: %.1f KiB per connection; "
                    "peak while pinging %ld KiB\n",
                    idleKiB, loggedInKiB, sessions ? "logged in" : "connected",
                    double(loggedInKiB - idleKiB) / double(std::max<size_t>(1, clients.size())), peakKiB.load());
    }
    if (!options.attack.empty()) std::printf("  under attack (%s) throughout\n", options.attack.c_str());

    for (size_t i = 0; i < clients.size(); ++i) asio::post(*ios[i % ios.size()], [client = clients[i]] { client->close(); });
    guards.clear();
    for (auto* io : ios) io->stop();
    for (auto& runner : runners) runner.join();
    clients.clear();
    target.stop();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    server::raiseOpenFileLimit();
    if (!options.compare) {
        measure(options, options.server);
        return 0;
    }
    // Paced pings are held against one epoll thread, back-to-back ones against the threaded floor.
    const std::string floor = options.pingIntervalMs == 0 ? "floor-threads" : "floor";
    const Figures base = measure(options, floor);
    const Figures served = measure(options, options.server);
    std::printf("ratio to the %s: processor per ping %.2fx, pings per second %.2fx, connect burst %.2fx",
                floor == "floor" ? "single-thread floor" : "threaded floor",
                served.cpuPerPingUs / std::max(1e-9, base.cpuPerPingUs),
                served.pingsPerSecond / std::max(1e-9, base.pingsPerSecond),
                served.connectSeconds / std::max(1e-9, base.connectSeconds));
    if (served.idleCores >= 0) std::printf(", idle %.4f vs %.4f cores", served.idleCores, base.idleCores);
    std::printf("\n");
    return 0;
}
