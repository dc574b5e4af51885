// The scheduler: update order, intervals, repeats and delays, and unscheduling from inside a
// callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

using namespace engine;

namespace {

// 1/60 has no exact float value, so the exact step numbers expected in these tests also check that
// rounding never moves a run to a neighbouring step. At this rate 0.1 s is 6 steps, 0.2 s is 12
// and 0.5 s is 30.
constexpr float STEP = 1.0f / 60.0f;

int targets[8]; // distinct addresses to schedule against

TEST(Scheduler, UpdatesRunByPriorityThenInsertionOrder)
{
    Scheduler scheduler;
    std::vector<int> order;
    // Lower priorities run first and ties keep the order of scheduling: 4 (system), 2 (-3), then 0
    // and 3 (both 0), then 1 and 5 (both 5).
    const std::pair<int, int> entries[] = {{0, 0}, {1, 5}, {2, -3}, {3, 0}, {4, Scheduler::PRIORITY_SYSTEM}, {5, 5}};
    // The callback keeps its own copy of index, because the loop variable is gone by the time
    // update() runs the callbacks.
    for (auto [index, priority] : entries)
        scheduler.scheduleUpdate(&targets[index], priority, false, [&order, index = index](float) { order.push_back(index); });
    scheduler.update(STEP);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 0, 3, 1, 5}));
}

// One timer setup and the steps, counted from 1, on which it must run. The delay takes the place
// of the first interval: 0.5 s after a 1 s delay runs on steps 60 and 90, not 90 and 120.
struct TimerCase {
    const char* label;
    float interval;
    // Runs after the first one, so 2 gives three runs and 0 gives one.
    unsigned repeat;
    float delay;
    int steps;
    // Empty for the long case, where the test checks the number of runs and the last step instead
    // of listing 600 entries.
    std::vector<int> firesOnSteps;
};

TEST(Scheduler, IntervalRepeatAndDelayFireOnExactSteps)
{
    const TimerCase cases[] = {
        {"every step", 0, Scheduler::REPEAT_FOREVER, 0, 3, {1, 2, 3}},
        {"0.2 s is 12 steps", 0.2f, Scheduler::REPEAT_FOREVER, 0, 40, {12, 24, 36}},
        {"repeat counts extra runs", 0, 2, 0, 10, {1, 2, 3}},
        {"delay before the first run", 0.5f, 1, 1.0f, 200, {60, 90}},
        {"once after a delay", 0, 0, 0.2f, 60, {12}},
        {"tick every second, first after one", 1.0f, 4, 1.0f, 400, {60, 120, 180, 240, 300}},
        {"long run does not drift", 0.1f, Scheduler::REPEAT_FOREVER, 0, 3600, {}},
    };
    for (const TimerCase& c : cases) {
        // A fresh scheduler for each case, since every case uses the same key and target.
        Scheduler scheduler;
        std::vector<int> fired;
        int step = 0;
        // step is captured by reference, so each run records the number of the update() call that
        // caused it.
        scheduler.schedule([&](float) { fired.push_back(step); }, &targets[0], c.interval, c.repeat, c.delay, false, "t");
        for (step = 1; step <= c.steps; ++step) scheduler.update(STEP);
        if (c.firesOnSteps.empty()) {
            // 3600 steps are 60 s, which at 0.1 s makes 600 runs, the last on step 3600. The size
            // check has to be an ASSERT because back() on an empty vector is undefined.
            ASSERT_EQ(fired.size(), 600u) << c.label;
            EXPECT_EQ(fired.back(), 3600) << c.label;
        } else {
            EXPECT_EQ(fired, c.firesOnSteps) << c.label;
        }
        // A timer that has used up its repeats must be gone by the end. Each finite case runs for
        // more steps than its last firing needs.
        EXPECT_EQ(scheduler.isScheduled("t", &targets[0]), c.repeat == Scheduler::REPEAT_FOREVER) << c.label;
    }
}

TEST(Scheduler, CallbackReceivesTheTimeSinceItsLastRun)
{
    Scheduler scheduler;
    std::vector<float> received;
    scheduler.schedule([&](float dt) { received.push_back(dt); }, &targets[0], 0.1f, false, "t");
    // 12 steps are 0.2 s, so the timer runs twice. Each run must be given the 0.1 s that built up
    // over six steps, not the length of the single step that set it off.
    for (int i = 0; i < 12; ++i) scheduler.update(STEP);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NEAR(received[0], 0.1f, 1e-4f);
    EXPECT_NEAR(received[1], 0.1f, 1e-4f);
}

TEST(Scheduler, UnschedulingFromInsideACallbackTakesEffectAtOnce)
{
    Scheduler scheduler;
    std::vector<std::string> calls;
    // This entry removes itself while its own callback is still running, so the scheduler must
    // cope with the entry going away under it and still reach the ones behind it.
    scheduler.schedule(
        [&](float) {
            calls.push_back("self");
            scheduler.unschedule("self", &targets[0]);
        },
        &targets[0], 0, false, "self");
    // The killer is scheduled before the victim and both are due on every step, so it runs first
    // and the victim has to be skipped in the very step in which it was due.
    scheduler.schedule(
        [&](float) {
            calls.push_back("killer");
            scheduler.unschedule("victim", &targets[2]);
            scheduler.unscheduleUpdate(&targets[3]);
        },
        &targets[1], 0, false, "killer");
    scheduler.schedule([&](float) { calls.push_back("victim"); }, &targets[2], 0, false, "victim");
    scheduler.scheduleUpdate(&targets[3], 0, false, [&](float) { calls.push_back("update"); });

    scheduler.update(STEP);
    scheduler.update(STEP);
    // The update ran before the timers in the first step; the victim never ran.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "self", "killer", "killer"}));
}

TEST(Scheduler, EntriesMadeDuringAStepFirstRunInTheNextOne)
{
    Scheduler scheduler;
    std::vector<std::string> calls;
    scheduler.scheduleUpdate(&targets[0], 0, false, [&](float) {
        calls.push_back("update");
        // Without this check the timer would be scheduled anew on every step.
        if (!scheduler.isScheduled("late", &targets[1]))
            scheduler.schedule([&](float) { calls.push_back("late"); }, &targets[1], 0, false, "late");
        // Priority -1 sorts ahead of the update now running, yet the entry must wait for the next
        // step. It is scheduled again on each run, and the second step still expects a single
        // "early".
        scheduler.scheduleUpdate(&targets[2], -1, false, [&](float) { calls.push_back("early"); });
    });
    scheduler.update(STEP);
    EXPECT_EQ(calls, (std::vector<std::string>{"update"}));
    calls.clear();
    scheduler.update(STEP);
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "update", "late"}));
}

TEST(Scheduler, ACallbackMayScheduleItsOwnKeyAgain)
{
    Scheduler scheduler;
    int runs = 0;
    // A named std::function lets the callback refer to itself, which a lambda held in an auto
    // variable cannot do in its own initialiser.
    std::function<void(float)> chain = [&](float) {
        ++runs;
        // The one-shot timer is on its last run here, so clearing it away afterwards must not take
        // the new entry with the same key along. The runs fall near steps 6, 12 and 18, well
        // within the 60 steps below.
        if (runs < 3) scheduler.schedule(chain, &targets[0], 0, 0, 0.1f, false, "chain");
    };
    scheduler.schedule(chain, &targets[0], 0, 0, 0.1f, false, "chain");
    for (int i = 0; i < 60; ++i) scheduler.update(STEP);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(scheduler.isScheduled("chain", &targets[0]));
}

TEST(Scheduler, PausedTargetsKeepTheirTimeWithoutAdvancing)
{
    Scheduler scheduler;
    int fired = 0;
    int updates = 0;
    scheduler.schedule([&](float) { ++fired; }, &targets[0], 0.1f, false, "t");
    scheduler.scheduleUpdate(&targets[0], 0, false, [&](float) { ++updates; });
    // Three steps are 0.05 s, half of the interval.
    for (int i = 0; i < 3; ++i) scheduler.update(STEP);
    scheduler.pauseTarget(&targets[0]);
    EXPECT_TRUE(scheduler.isTargetPaused(&targets[0]));
    // 100 steps are about 1.7 s, enough for many runs if a paused timer still gathered time.
    for (int i = 0; i < 100; ++i) scheduler.update(STEP);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(updates, 3);
    scheduler.resumeTarget(&targets[0]);
    for (int i = 0; i < 2; ++i) scheduler.update(STEP);
    EXPECT_EQ(fired, 0);
    scheduler.update(STEP);
    EXPECT_EQ(fired, 1) << "three steps before the pause and three after make 0.1 s";
}

TEST(Scheduler, UnscheduleAllForTargetLeavesOtherTargetsAlone)
{
    Scheduler scheduler;
    int mine = 0, theirs = 0;
    scheduler.schedule([&](float) { ++mine; }, &targets[0], 0, false, "a");
    scheduler.scheduleUpdate(&targets[0], 0, false, [&](float) { ++mine; });
    // The same key as the first timer but on another target, so removal must go by target and not
    // by key.
    scheduler.schedule([&](float) { ++theirs; }, &targets[1], 0, false, "a");
    scheduler.unscheduleAllForTarget(&targets[0]);
    scheduler.update(STEP);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(theirs, 1);
    EXPECT_FALSE(scheduler.isScheduledUpdate(&targets[0]));
}

// The director is shared by the whole process, so each of these tests starts by running a new
// scene of its own.
class NodeScheduleTest : public ::testing::Test {};

TEST_F(NodeScheduleTest, NodeSchedulesWaitUntilTheNodeIsRunning)
{
    auto scene = Scene::create();
    Director::getInstance().runWithScene(scene);
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto node = makeRef<Counter>();
    int ticks = 0;
    // Both schedules are made while the node has no parent. They must be kept but stay idle until
    // addChild() puts the node into the running scene.
    node->scheduleUpdate();
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    Director::getInstance().step();
    EXPECT_EQ(node->updates, 0);
    EXPECT_EQ(ticks, 0);

    scene->addChild(node);
    Director::getInstance().step();
    EXPECT_EQ(node->updates, 1);
    EXPECT_EQ(ticks, 1);

    node->unscheduleUpdate();
    Director::getInstance().step();
    EXPECT_EQ(node->updates, 1);
    EXPECT_FALSE(node->isScheduledUpdate());
}

TEST_F(NodeScheduleTest, DestroyedNodeLeavesNoScheduleBehind)
{
    auto scene = Scene::create();
    Director::getInstance().runWithScene(scene);
    int ticks = 0;
    {
        auto node = Node::create();
        scene->addChild(node);
        node->schedule([&](float) { ++ticks; }, 0, "tick");
        // Removal drops the scene's reference and the end of the block drops the local one, so
        // destroying the node must also take its tick away.
        scene->removeChild(node, false);
    }
    // A new node may be given the address just freed, where an entry left behind for the old node
    // could start to run again.
    scene->addChild(Node::create());
    Director::getInstance().step();
    EXPECT_EQ(ticks, 0);
}

} // namespace
