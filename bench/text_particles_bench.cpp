// Costs that grow with what a screen shows: painting label pictures again when their text
// changes (the play clock does it every second) and running the snowfall every frame.
// Run from the build directory, or with NORRIK_ASSET_DIR naming the asset folder.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/io/file_utils.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"

namespace {

// Draws nothing and only counts what it is given, so the snowfall benchmark measures the work done
// on the processor before any graphics call.
class NullRenderer : public engine::Renderer {
public:
    // Counters start again with each frame, so getStats describes one frame rather than a running
    // total.
    void beginFrame() override { stats_ = {}; }
    void endFrame() override {}
    void drawTriangles(engine::Texture2D*, const engine::Vertex*, int, const uint16_t*, int indexCount,
                       engine::BlendFunc) override
    {
        ++stats_.drawCalls;
        // Three indices make one triangle: 600 indices add 200.
        stats_.triangles += indexCount / 3;
    }
    void pushClipRect(const engine::Rect&) override {}
    void popClipRect() override {}
    const engine::RenderStats& getStats() const override { return stats_; }
    void setDesignSize(const engine::Size&) override {}
    engine::Size getDesignSize() const override { return {960, 640}; }
    void setClearColor(const engine::Color4B&) override {}
    void setClearsOnBegin(bool) override {}

private:
    engine::RenderStats stats_;
};

// Adds the asset folder to the search path and probes for one font. The snowfall benchmark uses
// the same probe as a sign that the folder is there, and checks its own file separately.
bool findAssets()
{
    engine::FileUtils::getInstance().addSearchPath("assets");
    return engine::FileUtils::getInstance().isFileExist("fonts/myriadprobold.ttf");
}

void BM_PaintOutlinedLabel(benchmark::State& state)
{
    if (!findAssets()) {
        state.SkipWithError("fonts/myriadprobold.ttf not found");
        return;
    }
    auto label = engine::Label::createWithTTF("00:00", "fonts/myriadprobold.ttf", 30);
    label->enableOutline(engine::Color4B(0, 0, 0, 80), 2);
    label->setAdditionalKerning(-4);
    int seconds = 0;
    for (auto _ : state) {
        // The text differs from the previous iteration each time, for example 75 seconds gives
        // "1:15" after "1:14", so an unchanged string can never spare the label its work.
        label->setString(std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60));
        ++seconds;
        // Asking for the texture inside the loop keeps the painting within the measured time,
        // whichever of the two calls does it.
        benchmark::DoNotOptimize(label->getTexture());
    }
}
BENCHMARK(BM_PaintOutlinedLabel);

void BM_PaintWrappedDialogText(benchmark::State& state)
{
    if (!findAssets()) {
        state.SkipWithError("fonts/myriadprobold.ttf not found");
        return;
    }
    auto label = engine::Label::createWithTTF("", "fonts/myriadprobold.ttf", 22, engine::Size(440, 0),
                                              engine::TextHAlignment::CENTER);
    const std::string text = "Your score will be sent to the server. Log in to keep your progress on every device.";
    int round = 0;
    for (auto _ : state) {
        // The rising number makes each string new, for the same reason as the clock text above.
        label->setString(text + std::to_string(++round));
        benchmark::DoNotOptimize(label->getTexture());
    }
}
BENCHMARK(BM_PaintWrappedDialogText);

void BM_SnowfallFrame(benchmark::State& state)
{
    if (!findAssets()) {
        state.SkipWithError("particle/snow.plist not found");
        return;
    }
    auto& director = engine::Director::getInstance();
    // The director is shared by the whole process, so it is cleared before the scene is set up and
    // again after the last frame.
    director.reset();
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    auto snow = engine::ParticleSystem::create("particle/snow.plist");
    if (!snow) {
        state.SkipWithError("particle/snow.plist not readable");
        return;
    }
    snow->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
    // The same 960 x 640 that NullRenderer reports as its design size.
    snow->setPosVar(engine::Vec2(960, 640));
    scene->addChild(snow);
    // Runs the effect ahead untimed, so that measuring does not begin with an empty sky.
    for (int i = 0; i < 600; ++i) director.step();
    NullRenderer renderer;
    for (auto _ : state) {
        director.step();
        director.drawScene(renderer);
    }
    // Reported beside the time, so that a change in cost can be told from a change in the number
    // of particles.
    state.counters["particles"] = snow->getParticleCount();
    director.reset();
}
BENCHMARK(BM_SnowfallFrame);

} // namespace
