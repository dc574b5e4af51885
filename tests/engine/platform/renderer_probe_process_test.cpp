// The renderer is weighed in a child process, so the answer has to come back across it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/renderer_probe_process.h"

namespace {

using engine::RendererProbeProcess;
using engine::WindowRendererChoice;

TEST(RendererProbeProcess, BringsBackTheChildsChoice)
{
    // SDL's dummy video driver opens windows but has no accelerated renderer.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    RendererProbeProcess probe;
    probe.start();
    EXPECT_EQ(probe.answer(std::chrono::seconds(20)), WindowRendererChoice::kSoftware);
    // One answer: asked again, the weighing falls back to the caller.
    EXPECT_EQ(probe.answer(std::chrono::seconds(1)), WindowRendererChoice::kUnknown);
    ::unsetenv("SDL_VIDEODRIVER");
}

TEST(RendererProbeProcess, KnowsNothingWhenNeverStarted)
{
    RendererProbeProcess probe;
    EXPECT_EQ(probe.answer(std::chrono::milliseconds(10)), WindowRendererChoice::kUnknown);
}

} // namespace
