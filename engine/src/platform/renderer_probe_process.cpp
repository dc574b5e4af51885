/*
 * Forks a child that picks a window renderer and sends its choice back as one byte through a pipe,
 * which the parent reads under a time limit. start() comes first; answer() gives a choice at most
 * once per start, since it closes the pipe and collects the child whatever the result.
 */
#include "platform/renderer_probe_process.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {

namespace {

[[noreturn]] void probeAndExit(int answerFd)
{
    char answer = 0;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        answer = static_cast<char>(probeWindowRenderer());
        SDL_Quit();
    }
    ssize_t written = write(answerFd, &answer, 1);
    // Nothing of the parent's state may run here: no destructors, no exit handlers.
    _exit(written == 1 ? 0 : 1);
}

} // namespace

RendererProbeProcess::~RendererProbeProcess()
{
    reap(true);
}

void RendererProbeProcess::start()
{
    if (child_ > 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        probeAndExit(fds[1]);
    }
    // With the parent's write end closed, a child that dies without answering shows as end of
    // file: read() returns 0 instead of blocking.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    child_ = pid;
    answerFd_ = fds[0];
}

WindowRendererChoice RendererProbeProcess::answer(std::chrono::milliseconds patience)
{
    if (child_ <= 0) return WindowRendererChoice::kUnknown;
    char answer = 0;
    pollfd waiting{answerFd_, POLLIN, 0};
    int ready = 0;
    do ready = poll(&waiting, 1, int(patience.count()));
    while (ready < 0 && errno == EINTR);
    const bool answered = ready == 1 && read(answerFd_, &answer, 1) == 1;
    reap(!answered);
    switch (static_cast<WindowRendererChoice>(answered ? answer : 0)) {
    case WindowRendererChoice::kAccelerated: return WindowRendererChoice::kAccelerated;
    case WindowRendererChoice::kSoftware: return WindowRendererChoice::kSoftware;
    default: return WindowRendererChoice::kUnknown;
    }
}

void RendererProbeProcess::reap(bool stop)
{
    if (answerFd_ >= 0) close(answerFd_);
    answerFd_ = -1;
    if (child_ <= 0) return;
    if (stop) kill(child_, SIGKILL);
    // Even a killed child has to be waited for, or it stays behind as a zombie.
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
}

} // namespace engine
