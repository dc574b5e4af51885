/*
 * Starts a program with a given folder and environment, collects what it prints through one pipe,
 * and waits for it to finish. The environment is built separately as a map, which the caller
 * passes on to the run. Reading goes on until the pipe closes or the time limit passes; only then
 * is the child reaped and its status taken. Failures to start are reported in the result's output,
 * with the status left at -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace install_test {

namespace {

// Far beyond what any of these programs takes, only so that a hung one cannot hang the suite.
constexpr auto kRunLimit = std::chrono::minutes(3);

}  // namespace

std::map<std::string, std::string> currentEnvironment(const std::vector<std::string>& without,
                                                      const std::map<std::string, std::string>& with)
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        // Splits at the first equals sign, so "A=b=c" gives "A" the value "b=c". Entries without
        // one are skipped.
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Removal comes first, so a name in both arguments ends up set.
    for (const auto& name : without) variables.erase(name);
    for (const auto& [name, value] : with) variables[name] = value;
    return variables;
}

// The arguments must not be empty, and the first must be a path, since posix_spawn does not search
// PATH.
ChildResult runChild(const std::vector<std::string>& arguments, const std::string& workingDir,
                     const std::map<std::string, std::string>& environment)
{
    ChildResult result;
    // The spawn call wants writable char pointers. They point into these strings, so the strings
    // must not change or go away before the call.
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv;
    for (auto& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentLines;
    for (const auto& [name, value] : environment) environmentLines.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& line : environmentLines) envp.push_back(line.data());
    envp.push_back(nullptr);

    int output[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program; the copies made by dup2
    // below lose the flag and stay open.
    if (pipe2(output, O_CLOEXEC) != 0) {
        result.output = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end open, read would never report the end of the output.
    close(output[1]);
    // posix_spawn returns the error number itself rather than setting errno.
    if (spawned != 0) {
        close(output[0]);
        result.output = "cannot start " + arguments.front() + ": " + std::strerror(spawned);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{output[0], POLLIN, 0};
        // The time left is worked out anew on each turn, so steady output does not extend the
        // limit.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            timedOut = true;
            break;
        }
        char chunk[4096];
        const ssize_t got = read(output[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(chunk, static_cast<std::size_t>(got));
    }
    close(output[0]);
    if (timedOut) {
        // Killed before waitpid, which would otherwise wait for the hung program.
        kill(pid, SIGKILL);
        result.output += "\n[killed: still running after the run limit]";
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status, so the result keeps its -1.
    if (!timedOut && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

}  // namespace install_test
