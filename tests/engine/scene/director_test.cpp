// The director: the design-size policy, scene replacement and the order of one step.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"
#include "platform/frame_clock.h"
#include "platform/main_thread_queue.h"

using namespace engine;

namespace {

// Records the frame brackets and what was drawn between them.
class LoggingRenderer : public Renderer {
public:
    // Borrows the log, which must outlive the renderer. Sharing it with the scenes puts frame
    // brackets and draw calls in one sequence.
    explicit LoggingRenderer(std::vector<std::string>* log) : log_(log) {}
    void beginFrame() override { log_->push_back("begin"); }
    void endFrame() override { log_->push_back("end"); }
    void drawTriangles(Texture2D*, const Vertex*, int, const uint16_t*, int, BlendFunc) override {}
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    const RenderStats& getStats() const override { return stats_; }
    void setDesignSize(const Size&) override {}
    Size getDesignSize() const override { return {}; }
    void setClearColor(const Color4B&) override {}
    void setClearsOnBegin(bool) override {}

private:
    std::vector<std::string>* log_;
    RenderStats stats_;
};

// Writes its enter, exit and draw calls to a borrowed log. The pointer starts null and is used
// unchecked, so it has to be set before the scene is run; loggingScene does that.
class LoggingScene : public Scene {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    void onEnter() override
    {
        // The base call comes first on entry and last on exit, so this scene's own lines are
        // written inside that pair of calls.
        Scene::onEnter();
        log->push_back("enter " + name);
    }
    void onExit() override
    {
        log->push_back("exit " + name);
        Scene::onExit();
    }
    void draw(Renderer&, const AffineTransform& nodeToWorld) override
    {
        // Only the horizontal offset is logged, cut to a whole number, which is enough to see that
        // the scene's position reached the transform.
        log->push_back("draw " + name + " at " + std::to_string(int(nodeToWorld.tx)));
    }
};

RefPtr<LoggingScene> loggingScene(std::vector<std::string>& log, const std::string& name)
{
    auto scene = createWith<LoggingScene>();
    scene->log = &log;
    scene->name = name;
    return scene;
}

// Tests share the one director, so each ends with a reset. Without it, a scene or frame count left
// by one test would upset the next, since some expect an exact number of frames.
class DirectorTest : public ::testing::Test {
protected:
    // The logging scenes write into this fixture's log, so they leave while it is still here.
    void TearDown() override { director.reset(); }
    Director& director = Director::getInstance();
    // Outlives TearDown, where the scene still running leaves and logs it.
    std::vector<std::string> log;
};

TEST_F(DirectorTest, FixedHeightPolicyKeepsTheDesignHeightAndFollowsTheAspect)
{
    const struct {
        // With the height held at 640, the visible width is 640 * pixelW / pixelH: 1920 x 1080
        // gives about 1137.8 and 800 x 600 about 853.3, narrower than the design width of 960.
        float pixelW, pixelH, visibleW;
    } cases[] = {{960, 640, 960}, {1920, 1080, 640.0f * 1920 / 1080}, {800, 600, 640.0f * 800 / 600}, {2400, 1080, 640.0f * 2400 / 1080}};
    director.setDesignResolutionSize(960, 640);
    for (const auto& c : cases) {
        director.setFrameSize(c.pixelW, c.pixelH);
        EXPECT_NEAR(director.getVisibleSize().width, c.visibleW, 1e-3f) << c.pixelW << "x" << c.pixelH;
        EXPECT_EQ(director.getVisibleSize().height, 640);
        EXPECT_EQ(director.getWinSize(), director.getVisibleSize());
        EXPECT_EQ(director.getVisibleOrigin(), Vec2(0, 0));
    }
    // Created after the loop, so it takes the size of the last case, about 1422.2 x 640.
    auto scene = Scene::create();
    EXPECT_EQ(scene->getContentSize(), director.getVisibleSize()) << "a scene covers what is visible";
}

TEST_F(DirectorTest, ReplaceSceneWaitsForTheEndOfTheStepAndCleansTheOldScene)
{
    auto first = loggingScene(log, "first");
    auto second = loggingScene(log, "second");
    // With no scene running, the first one starts at once and needs no step.
    director.runWithScene(first);
    EXPECT_EQ(director.getRunningScene(), first.get());

    int oldTicks = 0;
    first->schedule([&](float) { ++oldTicks; }, 0, "tick");
    // Lasts ten seconds, so it cannot have ended by itself when the running actions are counted
    // below.
    first->runAction(MoveBy::create(10, {600, 0}));
    director.replaceScene(second);
    EXPECT_EQ(director.getRunningScene(), first.get()) << "the switch waits for the step";
    EXPECT_TRUE(second->getReferenceCount() > 1) << "the pending scene is held";

    director.step();
    EXPECT_EQ(oldTicks, 1) << "the old scene still ran its last step";
    EXPECT_EQ(director.getRunningScene(), second.get());
    // The old scene leaves before the new one enters, so the two are not on screen together.
    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "exit first", "enter second"}));
    // The test still holds the first scene, so its callback and action are gone because of the
    // cleanup and not because the scene was destroyed.
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(first->isScheduled("tick"));
    EXPECT_EQ(first->getNumberOfRunningActions(), 0u);

    // A second step shows that the old callback really is out of the scheduler.
    director.step();
    EXPECT_EQ(oldTicks, 1);
}

TEST_F(DirectorTest, StepDrainsTheQueueThenRunsActionsThenUpdates)
{
    auto scene = Scene::create();
    director.runWithScene(scene);
    std::vector<std::string> order;
    struct Probe : Node {
        std::vector<std::string>* order = nullptr;
        void update(float) override { order->push_back("update"); }
    };
    auto probe = makeRef<Probe>();
    probe->order = &order;
    scene->addChild(probe);
    // Even with a priority of -100 the update comes after the actions.
    probe->scheduleUpdateWithPriority(-100);
    // A delay of zero ends within the step that starts it, so the call that follows runs in that
    // same step.
    probe->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([&] { order.push_back("action"); })}));
    runOnMainThread([&] { order.push_back("queued"); });
    director.step();
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "action", "update"}));
    EXPECT_EQ(director.getTotalFrames(), 1u);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoLogic)
{
    auto scene = Scene::create();
    director.runWithScene(scene);
    int ticks = 0;
    bool queued = false;
    scene->schedule([&](float) { ++ticks; }, 0, "tick");
    director.stopAnimation();
    // Refers to a local variable, so it has to run before the test returns; the step after
    // startAnimation sees to that.
    runOnMainThread([&] { queued = true; });
    director.step();
    EXPECT_EQ(ticks, 0);
    // Queued work is kept, not dropped: it runs once the animation starts again.
    EXPECT_FALSE(queued);
    EXPECT_EQ(director.getTotalFrames(), 0u);
    director.startAnimation();
    director.step();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(queued);
}

TEST_F(DirectorTest, DrawSceneBracketsOneVisitOfTheRunningScene)
{
    LoggingRenderer renderer(&log);
    director.drawScene(renderer);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"})) << "no scene, an empty frame";

    log.clear();
    auto scene = loggingScene(log, "s");
    scene->setPosition(5, 0);
    director.runWithScene(scene);
    // Removes the line written on entering, leaving just what the frame itself produces.
    log.clear();
    director.drawScene(renderer);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "draw s at 5", "end"}));
}

TEST_F(DirectorTest, ResetDropsTheSceneAndEverythingScheduled)
{
    auto scene = loggingScene(log, "s");
    director.runWithScene(scene);
    int ticks = 0;
    // The address of ticks serves as the target, tying the callback to no node. Removing the scene
    // would not stop it, so the reset has to clear the scheduler itself.
    director.getScheduler()->schedule([&](float) { ++ticks; }, &ticks, 0, false, "free");
    director.step();
    director.reset();
    EXPECT_EQ(director.getRunningScene(), nullptr);
    EXPECT_EQ(log.back(), "exit s");
    director.step();
    // Still 1 after another step, so the free callback went with the reset.
    EXPECT_EQ(ticks, 1);

    // Actions still run after a reset: the action manager is scheduled again.
    auto next = Scene::create();
    director.runWithScene(next);
    // The action lasts exactly one step of 1/60 second, so a single step must carry it the whole
    // distance.
    next->runAction(MoveBy::create(1.0f / 60, {1, 0}));
    director.step();
    EXPECT_NEAR(next->getPositionX(), 1, 1e-4f);
}

// Work from one thread must run in the order it was queued, and work queued during a drain must
// wait for the next drain, or a task that queues itself again would keep the drain from ending.
TEST(MainThreadQueue, RunsWorkFromOtherThreadsInOrderAndDefersWhatItQueues)
{
    // The queue is shared by the whole process, so anything left by an earlier test is run off
    // first.
    drainMainThreadQueue();
    std::vector<int> seen;
    std::thread producer([&] {
        // The producer only queues; the pushes to seen happen on this thread during the drain, so
        // the vector needs no lock.
        for (int i = 0; i < 100; ++i) runOnMainThread([&seen, i] { seen.push_back(i); });
    });
    producer.join();
    runOnMainThread([&] { runOnMainThread([&] { seen.push_back(-1); }); });
    drainMainThreadQueue();
    // 100 and not 101: the outer task has run, but the one it queued is still waiting.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[size_t(i)], i);
    drainMainThreadQueue();
    EXPECT_EQ(seen.back(), -1);
}

// Each entry in feed is the time in seconds passed to one advance call, and the entry at the same
// place in steps is what that call must return.
struct ClockCase {
    const char* label;
    std::vector<double> feed;
    std::vector<int> steps;
};

// A frame of 0.6 steps already pays one, and the missing 0.4 comes out of the next frame of 1.4,
// which also pays one. A hitch of a second, 60 steps, pays four, and the following frame pays one
// again, so the other 56 are forgotten. Negative time leaves no debt behind.
TEST(FrameClock, PaysOutWholeStepsWithoutDriftAndCapsCatchUp)
{
    const double s = 1.0 / 60;
    const ClockCase cases[] = {
        {"steady display", {s, s, s, s, s}, {1, 1, 1, 1, 1}},
        {"jitter below half a step", {s * 0.6, s * 1.4, s * 0.7, s * 1.3, s}, {1, 1, 1, 1, 1}},
        {"120 Hz display", {s / 2, s / 2, s / 2, s / 2}, {1, 0, 1, 0}},
        {"30 Hz display", {2 * s, 2 * s, 2 * s}, {2, 2, 2}},
        {"hitch is capped and the rest dropped", {s, 1.0, s, s}, {1, 4, 1, 1}},
        {"just under the cap is paid in full", {4 * s, s}, {4, 1}},
        {"clock going back adds nothing", {-1.0, s, 0, s}, {0, 1, 0, 1}},
    };
    for (const ClockCase& c : cases) {
        // A new clock for each case, as the time carried over from one must not reach the next.
        FrameClock clock;
        std::vector<int> got;
        for (double elapsed : c.feed) got.push_back(clock.advance(elapsed));
        EXPECT_EQ(got, c.steps) << c.label;
    }
}

TEST(FrameClock, SlowDisplayGetsTheRightNumberOfStepsOverTime)
{
    FrameClock clock;
    int total = 0;
    // 5900 frames at 59 Hz are 100 seconds, or 6000 steps, where one step per frame would give
    // only 5900. The tolerance of one allows for time still held at the end.
    for (int frame = 0; frame < 5900; ++frame) total += clock.advance(1.0 / 59.0);
    EXPECT_NEAR(total, 6000, 1);
}

} // namespace
