// Two norrik-server processes on one PostgreSQL behind real HAProxy, on the configuration the
// package ships: the game port balanced with the PROXY protocol, so a player's second login
// pushes off the first on the other process, and one client's failed logins delay nobody else.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../support/server_process.h"
#include "../support/postgres_instance.h"
#include "game/game_store.h"
#include "net/frame_codec.h"
#include "socket_test_support.h"
#include "storage/database.h"

// POSIX leaves it to the program to declare this. Balancer copies it, so HAProxy gets the test's
// own environment plus its settings.
extern char** environ;

namespace socket_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Binds to port 0, reads back the number the system chose and closes the socket, so that HAProxy
// can bind the port itself.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// HAProxy in the foreground on the shipped file, the addresses in its environment.
class Balancer {
public:
    Balancer(const std::map<std::string, std::string>& settings, const std::string& logPath)
    {
        std::vector<std::string> environment;
        for (char** at = environ; *at; ++at) environment.emplace_back(*at);
        for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
        // Pointers are taken only once the strings are all in place: a growing vector moves its
        // strings, and with them the characters of short ones.
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        // With -db HAProxy stays in the foreground, so pid_ is the process that the signals and
        // waitpid must reach.
        std::vector<std::string> arguments = {"haproxy", "-db", "-f", NORRIK_HAPROXY_CONFIG};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Comes after the open above, because the actions run in order and stderr must join the
        // log, not the old stdout.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // Not finding HAProxy fails the test: CI installs it, so its absence is a fault.
        if (posix_spawnp(&pid_, "haproxy", &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Asks HAProxy to end, polls for up to five seconds (500 times 10 ms) and only then kills it.
    // It is reaped either way, so no zombie stays behind.
    ~Balancer()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
        // Zero means the child is still alive. If the loop has already reaped it, waitpid gives -1
        // and the kill is skipped.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    // waitpid gives 0 only while the child has not ended, so a HAProxy that quits over its
    // configuration is noticed at once.
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    // Stays -1 when nothing was started. The destructor must return early then, since kill with -1
    // signals every process it is allowed to.
    pid_t pid_ = -1;
};

struct Player {
    std::string name; // the player id, as the login names it
    std::string ticket;
};

// Prepares the database, starts both servers on it and puts HAProxy in front. Tests speak only to
// gamePort and httpPort, never to a server directly.
class HaproxyBalancer : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& postgres = server::testing::sharedPostgres();
        const std::string url = postgres.createDatabase();
        {
            // The block closes this database handle before the servers open the same database.
            std::string error;
            auto database = server::openDatabase(url, std::filesystem::temp_directory_path().string(), error);
            ASSERT_TRUE(database) << error;
            // The tables must exist before the store is used below.
            ASSERT_TRUE(database->migrate(server::GameStore::migrations(), error)) << error;
            server::GameStore store(*database, server::systemSeconds);
            // Two players, so that tests can use different ones: the second-login test takes
            // players[0], the failed-login test players[1].
            for (const char* facebookId : {"501", "502"}) {
                const auto player = store.playerForFacebook({facebookId, "Player"});
                ASSERT_TRUE(player);
                const auto ticket = store.issueTicket(player->id);
                ASSERT_TRUE(ticket);
                players.push_back({std::to_string(player->id), *ticket});
            }
        }
        const std::vector<std::string> shared = {"--database", url, "--trusted-proxy", "127.0.0.1/32"};
        first_.emplace(test_support::ServerProcess::Options{shared, {"game", "http", "account"}, true});
        std::string error;
        // Has to be up before the second is set up, which borrows the certificate and key from its
        // data directory.
        ASSERT_TRUE(first_->start(error)) << error;
        // One certificate for both account ports, so the balancer checks both against it.
        const std::string tls = first_->dataDir() + "/tls";
        auto withCertificate = shared;
        withCertificate.insert(withCertificate.end(), {"--tls-cert", tls + "/cert.pem", "--tls-key", tls + "/key.pem"});
        second_.emplace(test_support::ServerProcess::Options{withCertificate, {"game", "http", "account"}, true});
        ASSERT_TRUE(second_->start(error)) << error;
        const std::string pem = first_->dataDir() + "/balancer.pem";
        // HAProxy wants certificate and key in one file. The temporary stream closes at the end of
        // this statement, so the file is complete before HAProxy starts.
        std::ofstream(pem) << slurp(tls + "/cert.pem") << slurp(tls + "/key.pem");

        gamePort = freePort();
        httpPort = freePort();
        balancer_.emplace(std::map<std::string, std::string>{{"NORRIK_GAME_BIND", loopback(gamePort)},
                                                             {"NORRIK_HTTP_BIND", loopback(httpPort)},
                                                             {"NORRIK_HTTPS_BIND", loopback(freePort())},
                                                             {"NORRIK_TLS_PEM", pem},
                                                             {"NORRIK_BACKEND_CA", tls + "/cert.pem"},
                                                             {"NORRIK_GAME_1", loopback(first_->port("game"))},
                                                             {"NORRIK_GAME_2", loopback(second_->port("game"))},
                                                             {"NORRIK_HTTP_1", loopback(first_->port("http"))},
                                                             {"NORRIK_HTTP_2", loopback(second_->port("http"))},
                                                             {"NORRIK_ACCOUNT_1", loopback(first_->port("account"))},
                                                             {"NORRIK_ACCOUNT_2", loopback(second_->port("account"))}},
                          first_->dataDir() + "/haproxy.log");
        // Up once a ping through it is answered by each server.
        const auto deadline = Clock::now() + 15s;
        int answered = 0;
        // Four answers in all, not in a row: a failed try adds nothing and is repeated after 100
        // ms, until the 15 seconds are over.
        while (answered < 4 && Clock::now() < deadline) {
            ASSERT_TRUE(balancer_->running()) << slurp(first_->dataDir() + "/haproxy.log");
            if (pingThrough("127.0.0.1")) ++answered;
            else std::this_thread::sleep_for(100ms);
        }
        ASSERT_EQ(answered, 4) << slurp(first_->dataDir() + "/haproxy.log");
    }

    // One ping (command 2) over a connection of its own, true if it is answered within a second.
    // The probe comes first because HAProxy may not be listening yet.
    bool pingThrough(const std::string& from)
    {
        if (!probeConnects()) return false;
        RawClient client(gamePort, true, from);
        client.send(2);
        return bool(client.receiveCommand(2, 1s));
    }

    // HAProxy may not listen yet; a plain connect says so without failing the test.
    bool probeConnects() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(gamePort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

    std::vector<Player> players;
    int gamePort = 0;
    int httpPort = 0;

private:
    std::optional<test_support::ServerProcess> first_;
    std::optional<test_support::ServerProcess> second_;
    // Declared last, so it is destroyed first, while both servers are still up.
    std::optional<Balancer> balancer_;
};

TEST_F(HaproxyBalancer, ASecondLoginThroughItPushesOffTheFirstOnTheOtherServer)
{
    const Player& norrik = players[0];
    RawClient phone(gamePort, true, "127.0.0.2");
    ASSERT_EQ(phone.login(norrik.name, norrik.ticket), 1);
    // The balancer sends the next line to the server with fewer: the other one.
    RawClient tablet(gamePort, true, "127.0.0.3");
    ASSERT_EQ(tablet.login(norrik.name, norrik.ticket), 1);
    // The first connection is told with message 15 and then closed. The ping on the second shows
    // that it was left alone.
    EXPECT_TRUE(phone.receiveCommand(15));
    EXPECT_TRUE(phone.closedByServer());
    tablet.send(2);
    EXPECT_TRUE(tablet.receiveCommand(2));
}

TEST_F(HaproxyBalancer, OneClientsFailedLoginsDelayNoOtherClient)
{
    // Guessing at a name of its own, so that only the address ties it to anyone.
    RawClient guesser(gamePort, true, "127.0.0.4");
    // With three failures free, the fourth already waits half a second, and a further login
    // counted against this address would wait longer still.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guesser.login("999999", "guessed"), 3);
    RawClient player(gamePort, true, "127.0.0.5");
    const auto start = Clock::now();
    EXPECT_EQ(player.login(players[1].name, players[1].ticket), 1);
    // The first wait of a guesser is half a second.
    EXPECT_LT(Clock::now() - start, 400ms);
}

TEST_F(HaproxyBalancer, TheWebApiIsBalancedToo)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(httpPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /varn/version_android.php HTTP/1.1\r\nHost: norrik\r\nConnection: close\r\n\r\n";
    // Without MSG_NOSIGNAL a closed connection would end the whole test program with SIGPIPE.
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    // Limits the recv below to five seconds; silence then gives -1, which the assertion on got
    // catches.
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // Zeroed, and recv is given one byte less, so the text is always terminated. The status line
    // is all that matters.
    char answer[64] = {};
    const ssize_t got = ::recv(fd, answer, sizeof answer - 1, 0);
    ::close(fd);
    ASSERT_GT(got, 0);
    // Searching backwards from position 0 can only match at the very start.
    EXPECT_EQ(std::string(answer).rfind("HTTP/1.1 200", 0), 0u) << answer;
}

// Only reads the shipped file and starts nothing. It keeps the health check in step with the frame
// codec: if the encoding changes, the configured bytes no longer match.
TEST(HaproxyConfiguration, ChecksWithTheGamesOwnPingFrame)
{
    base::Data body;
    body.writeInt32(2);
    // The opening byte, 12, that a client sends once before its first frame.
    std::string hex = "0c";
    for (unsigned char byte : base::frame::encode(0, body)) {
        char pair[3];
        // Two digits and the terminator fill pair exactly. The padding matters: byte 2 must become
        // 02.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    EXPECT_NE(slurp(NORRIK_HAPROXY_CONFIG).find("tcp-check send-binary " + hex), std::string::npos) << hex;
}

} // namespace
} // namespace socket_test
