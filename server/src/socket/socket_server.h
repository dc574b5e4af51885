#pragma once
// The game server's framed TCP service: the game's long-lived socket connection (opening byte
// 12, then frames of net/frame_codec.h) with ping, login, data between players, tunnelled
// "/varn/" requests, score records and the player's files. Connections are served by the
// threads of an IoPool, each connection on one of them from accept to close, never a thread
// each; storage goes to StorageWorkers.
//
// A second login of the same player pushes command 15 to the older connection and closes it;
// given a notification Database, the same happens across every server process that shares it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/trusted_proxies.h"
#include "socket/game_services.h"
#include "storage/database.h"

namespace server {

class WebSocketDoor;

class AddressRateLimit;

struct SocketServerLimits {
    // The opening byte must arrive within this time of the accept.
    std::chrono::milliseconds handshakeTimeout{10000};
    // The client pings after 40 s of quiet; a connection silent for longer than this is gone.
    std::chrono::milliseconds idleTimeout{120000};
    // The client's own frame cap.
    std::int32_t maxFrameLength = 16 * 1024 * 1024;
    // Frames per second per connection, and the burst allowed above that.
    double messagesPerSecond = 100;
    double messageBurst = 200;
    // Frames before a login: the login itself, the version check, a Facebook login through
    // the tunnel. Nobody who has not said who it is may make the server hold more.
    std::int32_t maxFrameBeforeLogin = 4096;
    // Answers a slow reader has not taken yet; past this it is cut off rather than buffered.
    std::size_t maxPendingOutput = 32 * 1024 * 1024;
    // What every connection holds together for unfinished frames and unsent answers; past it
    // the heaviest connections are closed first.
    std::size_t bufferBudget = std::size_t(256) * 1024 * 1024;
    // Connections open at once (0: by the process's descriptor limit, less a reserve for the
    // database, the files and the other services), and from one address.
    std::size_t maxConnections = 0;
    std::size_t maxConnectionsPerAddress = 256;
    // Balancers whose PROXY protocol header (version 1 or 2) names the client they speak for.
    TrustedProxies trustedProxies;
    // New bests one player's news may tell the others a minute, and the frames of such news the
    // process pushes a second in all.
    double newsPerMinute = 3;
    double newsFramesPerSecond = 20000;
    // Threads for the connections (when no IoPool is handed in) and for storage; 0 sizes them
    // by the machine's cores.
    int ioThreads = 0;
    int storageThreads = 0;
};

class IoPool;
class Metrics;

class SocketServer {
public:
    // lines receives the server's log lines (never a ticket, a token or a file's bytes);
    // without it they go to standard error. pool: the I/O threads to serve on, shared with
    // other services; it must be stopped before the server is destroyed. Without one the
    // server runs its own. metrics: where its figures go, when the operator reads them.
    // facebookLogins: the cap on Facebook logins the web API shares, so one address has one
    // allowance on every way in; without it the server keeps its own, of 60 a minute.
    SocketServer(GameServicesFactory services, SocketServerLimits limits = {},
                 std::function<void(const std::string&)> lines = nullptr, IoPool* pool = nullptr,
                 Metrics* metrics = nullptr, std::shared_ptr<AddressRateLimit> facebookLogins = nullptr);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Listens on host:port (0 picks a free port) and starts serving. notifications, when given,
    // carries second-login kicks to and from the other processes on the same database; it is
    // used only by the server's own notification thread. False with error when it cannot listen.
    bool start(const std::string& host, int port, std::string& error,
               std::unique_ptr<Database> notifications = nullptr);
    int port() const;
    // Closes every connection and ends every thread; waits for storage work in flight.
    void stop();

    // Logged-in players on this process.
    std::size_t onlineCount() const;

    // Where the http port hands WebSocket upgrades of "/game": each becomes a game connection
    // like one on the game port, under the same limits, counts and login. Valid while the
    // server lives; refuses once it is stopped.
    std::shared_ptr<WebSocketDoor> webSocketDoor();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Raises the process's open-file limit to its hard limit: every connection is a descriptor.
// The limit it then has.
std::size_t raiseOpenFileLimit();

}  // namespace server
