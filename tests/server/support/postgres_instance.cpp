// A throwaway PostgreSQL on a free loopback port for the storage tests.
#include "postgres_instance.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace server::testing {

namespace {

namespace fs = std::filesystem;

// Runs a private PostgreSQL server for the test process. The first call of sharedPostgres builds
// the instance: it finds the programs, makes a folder, lets initdb finish there, then launches
// postgres and polls until it answers. Both programs are started through spawn, and createDatabase
// then adds a numbered database per call. After the last test a GoogleTest environment destroys
// the instance, which stops the server before deleting its folder.
constexpr const char* kSuperuser = "norrik";
// The account the Debian package makes; PostgreSQL refuses to run as root.
constexpr const char* kServiceAccount = "postgres";

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error("PostgreSQL for the tests: " + why); }

bool isExecutable(const fs::path& file) { return access(file.c_str(), X_OK) == 0; }

bool hasServerPrograms(const fs::path& dir) { return isExecutable(dir / "initdb") && isExecutable(dir / "postgres"); }

std::optional<fs::path> binDirFromPgConfig() {
    // The deleter closes the pipe and reaps the child on every return. When pg_config is missing,
    // popen still succeeds, as it starts a shell; fgets then finds no line.
    std::unique_ptr<FILE, int (*)(FILE*)> output(popen("pg_config --bindir 2>/dev/null", "r"), pclose);
    if (!output) return std::nullopt;
    char line[4096] = {};
    if (!std::fgets(line, sizeof line, output.get())) return std::nullopt;
    std::string dir(line);
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
    if (dir.empty()) return std::nullopt;
    return fs::path(dir);
}

// pg_config first; it may belong to the client package only, so the versioned folders of the
// Debian server packages come next, newest first.
fs::path findBinDir() {
    if (auto dir = binDirFromPgConfig(); dir && hasServerPrograms(*dir)) return *dir;
    std::vector<std::pair<int, fs::path>> versions;
    std::error_code ec;
    // With an error_code a missing folder gives an empty loop instead of an exception, so the
    // message below is what gets reported.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        // The version is compared as a number because as text "9" would beat "15". A folder name
        // that is no number counts as 0 and loses to real versions.
        if (hasServerPrograms(bin)) versions.emplace_back(std::atoi(entry.path().filename().c_str()), bin);
    }
    if (versions.empty()) {
        fail("initdb and postgres were not found (pg_config --bindir, /usr/lib/postgresql/*/bin); "
             "install the Debian package postgresql (scripts/setup does)");
    }
    return std::max_element(versions.begin(), versions.end())->second;
}

// The defaults mean that the child keeps the current user.
struct RunAs {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

RunAs serviceAccount() {
    RunAs who;
    if (geteuid() != 0) return who;
    const passwd* account = getpwnam(kServiceAccount);
    if (!account) {
        fail(std::string("running as root, PostgreSQL needs an unprivileged account and there is no '") +
             kServiceAccount + "' user (the Debian package postgresql makes it)");
    }
    who.switchUser = true;
    who.uid = account->pw_uid;
    who.gid = account->pw_gid;
    return who;
}

// Starts program with its output going to log. Everything the child needs is made before
// fork: between fork and exec only async-signal-safe calls are allowed.
pid_t spawn(const std::vector<std::string>& arguments, const fs::path& log, const RunAs& who, bool dieWithParent) {
    std::vector<char*> argv;
    // execv wants char* but does not write to the strings. The pointers lead into arguments, which
    // must stay unchanged until the fork.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    // Taken before the fork so that the child can tell later whether this process is still its
    // parent.
    const pid_t parent = getpid();

    const pid_t child = fork();
    // The parent leaves here, and so does a failed fork with -1, which callers must check.
    if (child != 0) return child;

    // The log is opened before the change of user, so the service account needs no right to open
    // it. Appending keeps the output of earlier attempts.
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    if (who.switchUser) {
        // The groups go first, since after setuid the process no longer has the right to change
        // them.
        if (setgroups(1, &who.gid) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0) _exit(126);
    }
    // After the change of user, which would clear it.
    if (dieWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGINT);
        // If the parent died before prctl took effect, no signal will come; a changed parent id
        // reveals that.
        if (getppid() != parent) _exit(125);
    }
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and buffered output copied
    // from the parent.
    _exit(127);
}

std::string tail(const fs::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    constexpr std::size_t kShown = 1500;
    // Of a 2000-byte log this shows "..." and the last 1500 bytes, where the reason for a failure
    // usually stands.
    return all.size() > kShown ? "..." + all.substr(all.size() - kShown) : all;
}

int freeLoopbackPort() {
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    if (socketFd < 0) fail("no socket to find a free port with");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, which lets the kernel choose a free one; getsockname reads
    // back which it was.
    const bool bound = bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(socketFd);
    if (!bound) fail("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

// Waits for the child; true with its exit status when it ended within the time.
bool waitFor(pid_t child, std::chrono::milliseconds limit, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // WNOHANG makes waitpid return 0 at once while the child still runs, so the deadline gets
        // checked about every 20 ms.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return true;
        if (done < 0) {
            status = 0;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

PostgresInstance::PostgresInstance() {
    const fs::path binDir = findBinDir();
    const RunAs who = serviceAccount();

    std::string pattern = (fs::temp_directory_path() / "norrik-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    folder_ = pattern;
    // mkdtemp gives the folder to the current user alone, so without the new owner initdb could
    // not write into it.
    if (who.switchUser && chown(folder_.c_str(), who.uid, who.gid) != 0) {
        fs::remove_all(folder_);
        fail("cannot hand the temporary folder to the '" + std::string(kServiceAccount) + "' user");
    }

    try {
        const fs::path log = folder_ / "initdb.log";
        const pid_t initdb = spawn({(binDir / "initdb").string(), "--pgdata=" + (folder_ / "data").string(),
                                    std::string("--username=") + kSuperuser, "--auth=trust", "--encoding=UTF8",
                                    "--no-locale", "--no-sync"},
                                   log, who, false);
        int status = 0;
        if (initdb < 0 || !waitFor(initdb, std::chrono::minutes(2), status) || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            // After a timeout initdb is still running; it is killed and reaped before its folder
            // is removed.
            if (initdb > 0 && kill(initdb, SIGKILL) == 0) waitpid(initdb, &status, 0);
            fail("initdb failed:\n" + tail(log));
        }
        start(binDir);
    } catch (...) {
        // A throwing constructor runs no destructor, so the folder is removed here. When start
        // reports a failure, it has already stopped its server or seen it end.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        throw;
    }
}

void PostgresInstance::start(const fs::path& binDir) {
    const RunAs who = serviceAccount();
    const fs::path log = folder_ / "postgres.log";
    // Another process may take the free port before the server binds it; a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = freeLoopbackPort();
        // -k puts the Unix socket into the instance's own folder, as the default place may not be
        // writable for this account. The settings that are off trade crash protection for speed,
        // which suits data that is thrown away.
        server_ = spawn({(binDir / "postgres").string(), "-D", (folder_ / "data").string(), "-p", std::to_string(port_),
                         "-k", folder_.string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
                         "synchronous_commit=off", "-c", "full_page_writes=off"},
                        log, who, true);
        if (server_ < 0) fail("cannot start postgres");

        const std::string ping = "host=127.0.0.1 port=" + std::to_string(port_) + " user=" + kSuperuser +
                                 " dbname=postgres connect_timeout=2";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            // PQping needs no valid login; it reports OK once the server accepts connections.
            if (PQping(ping.c_str()) == PQPING_OK) return;
            // The server ended by itself, for instance because its port was taken. It is reaped
            // here and the next attempt picks a new port.
            if (waitpid(server_, &status, WNOHANG) == server_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // 0 means the server still runs, so the time ran out. After the break above it is already
        // reaped, waitpid gives -1 and the loop goes on.
        if (waitpid(server_, &status, WNOHANG) == 0) {
            stop();
            fail("postgres did not answer within a minute:\n" + tail(log));
        }
        // Forgets the reaped process, whose id the system may give to another.
        server_ = -1;
    }
    fail("postgres did not start:\n" + tail(log));
}

void PostgresInstance::stop() {
    // kill(-1) would signal every process it may reach and kill(0) the whole process group, so the
    // unset value must not get past here.
    if (server_ <= 0) return;
    // SIGINT is PostgreSQL's fast shutdown: open sessions are ended, nothing waits for them.
    kill(server_, SIGINT);
    int status = 0;
    if (!waitFor(server_, std::chrono::seconds(30), status)) {
        kill(server_, SIGKILL);
        waitpid(server_, &status, 0);
    }
    server_ = -1;
}

PostgresInstance::~PostgresInstance() {
    // The server goes first because it still works with files in the folder.
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string PostgresInstance::url(const std::string& database) const {
    return "postgresql://" + std::string(kSuperuser) + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresInstance::createDatabase() {
    const std::string name = "norrik_test_" + std::to_string(++databases_);
    // CREATE DATABASE needs a connection to an existing database; url() names "postgres", which
    // initdb makes. PQfinish is due even when connecting failed.
    std::unique_ptr<PGconn, void (*)(PGconn*)> admin(PQconnectdb(url().c_str()), PQfinish);
    if (PQstatus(admin.get()) != CONNECTION_OK) fail(std::string("cannot connect: ") + PQerrorMessage(admin.get()));
    std::unique_ptr<PGresult, void (*)(PGresult*)> created(PQexec(admin.get(), ("CREATE DATABASE " + name).c_str()),
                                                           PQclear);
    if (PQresultStatus(created.get()) != PGRES_COMMAND_OK) {
        fail("cannot create a database: " + std::string(PQresultErrorMessage(created.get())));
    }
    return url(name);
}

namespace {

std::mutex sharedMutex;
std::unique_ptr<PostgresInstance> shared;

class SharedPostgresEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        std::lock_guard lock(sharedMutex);
        shared.reset();
    }
};

// GoogleTest owns and deletes the environment. The initialiser registers it ahead of the test run.
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new SharedPostgresEnvironment);

}  // namespace

PostgresInstance& sharedPostgres() {
    std::lock_guard lock(sharedMutex);
    // If the constructor throws, shared stays empty and the next caller tries again.
    if (!shared) shared = std::make_unique<PostgresInstance>();
    return *shared;
}

}  // namespace server::testing
