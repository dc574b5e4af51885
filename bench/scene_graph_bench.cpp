// What the logic side of a busy frame costs: stepping many running actions, walking a large
// tree for drawing, firing many timers, and ranking a large scene for one touch.
#include <benchmark/benchmark.h>

#include "engine/actions/actions_interval.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace {

using namespace engine;

// Takes every draw call and does nothing with it, so drawing a scene through it costs only the
// walk over the nodes and the calls themselves.
class NullRenderer : public Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void drawTriangles(Texture2D*, const Vertex*, int, const uint16_t*, int, BlendFunc) override {}
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    const RenderStats& getStats() const override { return stats_; }
    void setDesignSize(const Size&) override {}
    Size getDesignSize() const override { return {}; }
    void setClearColor(const Color4B&) override {}
    void setClearsOnBegin(bool) override {}

private:
    RenderStats stats_;
};

// A running scene with `count` children, in rows of 30 as a tile map lays them out.
RefPtr<Scene> sceneOf(int count)
{
    // Clears what an earlier benchmark left in the shared director before the new scene runs.
    Director::getInstance().reset();
    auto scene = Scene::create();
    for (int i = 0; i < count; ++i) {
        auto node = Node::create();
        node->setPosition(float(i % 30) * 32, float(i / 30) * 32);
        node->setContentSize({32, 32});
        node->setRotation(float(i % 7));
        // The order value cycles through 0, 1 and 2, so it does not follow the order of insertion.
        scene->addChild(node, i % 3);
    }
    Director::getInstance().runWithScene(scene);
    return scene;
}

void BM_StepRunningActions(benchmark::State& state)
{
    auto scene = sceneOf(int(state.range(0)));
    // Each node gets actions of its own. The two moves cancel out, 5 one way in 1.2 s and 5 back
    // in 0.7 s, so the nodes do not drift away however many steps run.
    for (Node* node : scene->getChildren())
        node->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(1.2f, {0, 5}), MoveBy::create(0.7f, {0, -5})})));
    for (auto _ : state) Director::getInstance().step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Director::getInstance().reset();
}
BENCHMARK(BM_StepRunningActions)->Arg(100)->Arg(1000)->Arg(5000);

void BM_VisitTree(benchmark::State& state)
{
    auto scene = sceneOf(int(state.range(0)));
    NullRenderer renderer;
    for (auto _ : state) Director::getInstance().drawScene(renderer);
    // Items are nodes, so the rate can be compared between scene sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Director::getInstance().reset();
}
BENCHMARK(BM_VisitTree)->Arg(100)->Arg(1000)->Arg(5000);

void BM_FireTimers(benchmark::State& state)
{
    Scheduler scheduler;
    const int count = int(state.range(0));
    // Sized once and not resized afterwards: the address of each element serves as a timer's
    // target, and the callbacks hold a reference to the vector. Each timer has its own target
    // under the same key.
    std::vector<int> targets(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        scheduler.schedule([&targets, i](float) { ++targets[size_t(i)]; }, &targets[size_t(i)], 0, false, "tick");
    for (auto _ : state) scheduler.update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FireTimers)->Arg(10)->Arg(100)->Arg(1000);

void BM_TapOnALargeScene(benchmark::State& state)
{
    auto scene = sceneOf(int(state.range(0)));
    EventDispatcher& dispatcher = *Director::getInstance().getEventDispatcher();
    // Listeners on every tenth node, none claiming: the worst case, everybody is asked.
    int asked = 0;
    const auto& children = scene->getChildren();
    // A scene of 1000 nodes gets 100 listeners.
    for (size_t i = 0; i < children.size(); i += 10) {
        auto listener = EventListenerTouchOneByOne::create();
        // asked counts up from 0, so the comparison gives false and the listener does not claim
        // the touch.
        listener->onTouchBegan = [&asked](Touch*, Event*) { return ++asked < 0; };
        dispatcher.addEventListenerWithSceneGraphPriority(listener, children[i]);
    }
    for (auto _ : state) {
        // Begin and end are paired on touch id 0, so no iteration leaves a touch open for the
        // next.
        dispatcher.handleTouchesBegin({{0, {100, 100}}});
        dispatcher.handleTouchesEnd({{0, {100, 100}}});
    }
    benchmark::DoNotOptimize(asked);
    Director::getInstance().reset();
}
BENCHMARK(BM_TapOnALargeScene)->Arg(100)->Arg(1000)->Arg(5000);

} // namespace
