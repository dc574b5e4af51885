// Starts a real norrik-server on loopback for a test and stops it again.
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

// Runs the server binary as a child process, learns its ports from what it prints and ends it with
// SIGTERM. start() and restart() both go through launch(), which builds the arguments, spawns the
// child and lets readAnnouncements() read the pipe until the awaited services have reported. The
// ports stay stored after stop(), which is how restart() can ask for the same ones. The data
// directory lives as long as the object, so a restarted server finds its earlier data.
extern char** environ;

namespace test_support {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kStopTimeout = std::chrono::seconds(15);

// mkdtemp writes the final name over the X characters, so it needs a writable buffer. On failure
// the path is empty, which launch() later reports as an error.
std::string makeDataDir() {
    const std::filesystem::path pattern = std::filesystem::temp_directory_path() / "norrik-server-XXXXXX";
    std::string path = pattern.string();
    if (!mkdtemp(path.data())) return {};
    return path;
}

// Waits for the child without blocking forever: a server that ignores SIGTERM is killed.
int waitForExit(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Blocking is fine here, as SIGKILL cannot be ignored; the call also collects the dead
            // child.
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ServerProcess::ServerProcess() : ServerProcess(Options{}) {}

ServerProcess::ServerProcess(Options options) : options_(std::move(options)), dataDir_(makeDataDir()) {}

ServerProcess::~ServerProcess() {
    // The server has to be gone before its directory is deleted, or it could still write there.
    stop();
    std::error_code ignored;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
}

bool ServerProcess::start(std::string& error) { return launch({}, error); }

bool ServerProcess::launch(const std::map<std::string, int>& wantedPorts, std::string& error) {
    if (running()) return true;
    // A service without a wanted port gets 0, which lets the system choose a free one; the
    // announcement then tells which.
    const auto portOf = [&wantedPorts](const std::string& service) {
        const auto found = wantedPorts.find(service);
        return std::to_string(found == wantedPorts.end() ? 0 : found->second);
    };
    const char* binary = std::getenv("NORRIK_SERVER_BIN");
    if (!binary || !*binary) {
        error = "NORRIK_SERVER_BIN is not set";
        return false;
    }
    if (dataDir_.empty()) {
        error = "no data directory";
        return false;
    }
    std::vector<std::string> arguments = {binary,         "--data-dir",        dataDir_,
                                          "--host",       "127.0.0.1",         "--game-port",
                                          portOf("game"), "--http-port",       portOf("http"),
                                          "--account-port", portOf("account")};
    arguments.insert(arguments.end(), options_.extraArguments.begin(), options_.extraArguments.end());
    if (options_.openFileLimit > 0) {
        // The shell lowers the limit and becomes the server, so the pid stays the server's.
        const std::vector<std::string> shell = {
            "/bin/sh", "-c", "ulimit -n " + std::to_string(options_.openFileLimit) + " && exec \"$@\"", "sh"};
        // The text "sh" becomes $0, and the server's path with its arguments becomes "$@". If the
        // limit cannot be set, && keeps the server from starting.
        arguments.insert(arguments.begin(), shell.begin(), shell.end());
    }
    // These pointers lead into the strings of arguments, which must not change until the child is
    // spawned.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    // The close-on-exec flag keeps both pipe ends out of the server; its standard output is a copy
    // made by dup2, which does not carry the flag.
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    if (options_.captureLog)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath().c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the writing end, read() could not see the end of the output when the
    // server dies early.
    close(output[1]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        close(output[0]);
        pid_ = -1;
        error = std::string("cannot start ") + binary + ": " + std::strerror(spawned);
        return false;
    }
    const bool ready = readAnnouncements(output[0], error);
    // Nothing more is read: the server writes only its listening lines to standard output.
    close(output[0]);
    if (!ready) stop();
    return ready;
}

bool ServerProcess::readAnnouncements(int outputFd, std::string& error) {
    static const std::regex line("norrik-server: ([a-z-]+) listening on (.+):([0-9]+)");
    // Ports from an earlier run would otherwise count as announced before the new server has said
    // anything.
    ports_.clear();
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    const auto allAnnounced = [this] {
        for (const auto& service : options_.services)
            if (!ports_.count(service)) return false;
        return true;
    };
    while (!allAnnounced()) {
        // Worked out anew each round, so the limit covers the whole wait and not each piece of
        // output.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{outputFd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            error = "the server did not say where it listens in time";
            return false;
        }
        char chunk[512];
        const ssize_t got = read(outputFd, chunk, sizeof chunk);
        if (got <= 0) {
            error = "the server ended before it listened";
            return false;
        }
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::smatch match;
            const std::string text = pending.substr(0, end);
            if (std::regex_match(text, match, line)) ports_[match[1]] = std::stoi(match[3]);
        }
    }
    return true;
}

bool ServerProcess::stop() {
    if (!running()) return false;
    kill(pid_, SIGTERM);
    const int status = waitForExit(pid_);
    pid_ = -1;
    return status == 0;
}

bool ServerProcess::restart(std::string& error) {
    // The same ports are asked for again, so addresses a test already holds stay good after the
    // restart.
    const std::map<std::string, int> ports = ports_;
    stop();
    return launch(ports, error);
}

int ServerProcess::port(const std::string& service) const {
    const auto found = ports_.find(service);
    return found == ports_.end() ? 0 : found->second;
}

std::string ServerProcess::logPath() const { return dataDir_ + "/server.log"; }

std::string ServerProcess::log() const {
    std::ifstream file(logPath());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ServerProcess::httpBaseUrl() const { return "http://127.0.0.1:" + std::to_string(port("http")); }

}  // namespace test_support
