#pragma once
// Weighs the window renderers in a child process started before this process opens the display:
// a GL driver loaded to find out whether it draws quicker than the software renderer stays in the
// process once loaded — tens of megabytes and a thread per core — even after its renderer is gone.
// So the process that plays only ever loads the driver it keeps.
#include <chrono>

#include <sys/types.h>

#include "engine/render/render_backend.h"

namespace engine {

class RendererProbeProcess {
public:
    RendererProbeProcess() = default;
    RendererProbeProcess(const RendererProbeProcess&) = delete;
    RendererProbeProcess& operator=(const RendererProbeProcess&) = delete;
    ~RendererProbeProcess();

    // Call before SDL's video starts in this process. Nothing happens when no child can be made.
    void start();
    // The child's choice, waiting for it at most `patience`; kUnknown when it failed, was never
    // started or took longer (then the child is stopped and the caller weighs in place).
    WindowRendererChoice answer(std::chrono::milliseconds patience);

private:
    void reap(bool stop);

    pid_t child_ = -1;
    int answerFd_ = -1;
};

} // namespace engine
