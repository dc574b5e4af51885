#pragma once
// A throwaway PostgreSQL server for the tests: a fresh cluster in a temporary folder, on a
// free port of 127.0.0.1, trusting loopback connections, gone again when the tests end.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace server::testing {

class PostgresInstance {
public:
    // Starts the server; throws std::runtime_error saying what is missing when it cannot
    // (the tests then fail: CI installs PostgreSQL, so its absence is a fault, not a skip).
    PostgresInstance();
    // Stops the server (a fast shutdown, as pg_ctl stop -m fast) and removes its folder.
    ~PostgresInstance();

    PostgresInstance(const PostgresInstance&) = delete;
    PostgresInstance& operator=(const PostgresInstance&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& database = "postgres") const;

    // A new, empty database in the instance; its url.
    std::string createDatabase();

private:
    void start(const std::filesystem::path& binDir);
    void stop();

    std::filesystem::path folder_;
    pid_t server_ = -1;
    int port_ = 0;
    int databases_ = 0;
};

// The one instance of the test process, started when first asked for and stopped after the
// last test, so a whole run pays for one initdb. Ask for it on the test's main thread: the
// server is told to stop should that thread's process die.
PostgresInstance& sharedPostgres();

}  // namespace server::testing
