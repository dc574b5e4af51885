#pragma once
// A real norrik-server process for tests: started on loopback with every port picked by the
// system and a fresh data directory of its own, stopped with SIGTERM (and waited for) when the
// test is done. The binary comes from NORRIK_SERVER_BIN, which the test build sets.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace test_support {

class ServerProcess {
public:
    struct Options {
        // Appended to the command line, e.g. {"--dev-facebook"}.
        std::vector<std::string> extraArguments;
        // The services start() waits for before it returns.
        std::vector<std::string> services = {"game", "http", "account"};
        // The server's log goes to a file in the data directory (see log()) instead of the
        // test's own standard error.
        bool captureLog = false;
        // When above 0, the server starts under this open-file limit (soft and hard), so it
        // cannot raise it.
        int openFileLimit = 0;
    };

    ServerProcess();
    explicit ServerProcess(Options options);
    // Stops the server if it runs and removes the data directory.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Exists from construction on, so a test can put files there before the first start.
    const std::string& dataDir() const { return dataDir_; }

    // Starts the server and waits (at most a few seconds) until every expected service said
    // where it listens. False with error (and no process left) otherwise.
    bool start(std::string& error);
    // SIGTERM, then waits for the exit. True when the server stopped cleanly with status 0.
    bool stop();
    // Stops and starts again on the same data directory and the same ports, so that clients
    // pointed at it find it again.
    bool restart(std::string& error);
    bool running() const { return pid_ > 0; }
    // The server's process id while it runs, for reading its memory.
    pid_t pid() const { return pid_; }

    // The port a service announced, 0 when it did not.
    int port(const std::string& service) const;
    std::string httpBaseUrl() const;  // "http://127.0.0.1:<http port>"
    // Everything the server logged so far, with captureLog.
    std::string log() const;

private:
    bool launch(const std::map<std::string, int>& wantedPorts, std::string& error);
    bool readAnnouncements(int outputFd, std::string& error);
    std::string logPath() const;

    Options options_;
    std::string dataDir_;
    pid_t pid_ = -1;
    std::map<std::string, int> ports_;
};

}  // namespace test_support
