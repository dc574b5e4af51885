// Actions: on which step timed actions end, and the sequences the game's notices and buttons use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/action_animate.h"
#include "engine/actions/actions_instant.h"
#include "engine/actions/actions_interval.h"
#include "engine/render/texture.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/sprites/flippable.h"
#include "engine/sprites/sprite.h"

using namespace engine;

namespace {

// Actions advance with Director::step(), so each test gets a fresh running scene and counts steps.
// The expected numbers treat one step as a sixtieth of a second.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_ = Scene::create();
        Director::getInstance().runWithScene(scene_);
    }
    // A running node; the scene holds it.
    Node* addNode()
    {
        auto node = Node::create();
        scene_->addChild(node);
        return node.get();
    }

    // Steps until the predicate holds; returns the step number (1-based), or 0 if it never did.
    static int stepsUntil(const std::function<bool()>& done, int limit = 1000)
    {
        // The predicate is asked after each step, so something that finishes during the first step
        // gives 1.
        for (int step = 1; step <= limit; ++step) {
            Director::getInstance().step();
            if (done()) return step;
        }
        return 0;
    }

    static void steps(int n)
    {
        for (int i = 0; i < n; ++i) Director::getInstance().step();
    }

    RefPtr<Scene> scene_;
};

TEST_F(ActionsTest, ActionOfDurationDFinishesOnStepCeilDTimesSixty)
{
    // The step count is the duration times 60, rounded up: 0.25 gives 15, and 0.01 gives 0.6, so
    // 1. A duration of 0 still needs one step, because an action finishes during a step and not
    // inside runAction.
    const std::pair<float, int> cases[] = {{0.2f, 12}, {0.1f, 6}, {0.25f, 15}, {1.0f / 3, 20}, {0.01f, 1},
                                           {0.6f, 36}, {1.2f, 72}, {3.4f, 204}, {0, 1}};
    for (auto [duration, expected] : cases) {
        Node* node = addNode();
        node->runAction(DelayTime::create(duration));
        EXPECT_EQ(stepsUntil([&] { return node->getNumberOfRunningActions() == 0; }), expected) << duration;
    }
}

// A finished action may hold the last reference to another node that has actions of its own;
// that node's death stops them while the finished one is being cleared away.
TEST_F(ActionsTest, AFinishedActionMayHoldTheLastReferenceToABusyNode)
{
    Node* runner = addNode();
    bool released = false;
    struct Watched : Node {
        explicit Watched(bool* flag) : flag_(flag) {}
        ~Watched() override { *flag_ = true; }
        bool* flag_;
    };
    auto busy = makeRef<Watched>(&released);
    // Ten seconds is 600 steps, so this action is still pending when its node dies.
    busy->runAction(DelayTime::create(10));
    // The callback does nothing; its capture is what keeps the node alive.
    auto finish = Sequence::create({DelayTime::create(0.1f), CallFunc::create([keep = busy] {})});
    busy.reset();
    runner->runAction(finish);
    // Both local references have to go. If this one stayed, the sequence and the node in its
    // capture would outlive the steps below and released would remain false.
    finish.reset();
    steps(10);
    EXPECT_TRUE(released);
    EXPECT_EQ(runner->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, FadeOfAFifthOfASecondReachesFullOpacityOnStepTwelve)
{
    Node* node = addNode();
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.2f));
    steps(11);
    EXPECT_LT(node->getOpacity(), 255);
    // After 11 of 12 steps the opacity is about 255 * 11 / 12, or 234.
    EXPECT_GT(node->getOpacity(), 200);
    steps(1);
    EXPECT_EQ(node->getOpacity(), 255);

    node->runAction(FadeOut::create(0.2f));
    steps(6);
    // Half of the fade leaves 127.5, so the tolerance of 1 allows rounding either way.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    steps(6);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, NoticeSequenceRemovesItsNodeOnStep204AndReportsOnTheSameStep)
{
    auto notice = Node::create();
    scene_->addChild(notice);
    notice->setOpacity(0);
    int reportedOnStep = 0;
    int step = 0;
    // 0.2 + 3 + 0.2 seconds is 12 + 180 + 12 = 204 steps. RemoveSelf takes no time, so it falls on
    // the step that ends the fade-out.
    auto body = Sequence::create({FadeIn::create(0.2f), DelayTime::create(3), FadeOut::create(0.2f), RemoveSelf::create()});
    // The callback sits outside the body and runs after the node has left its parent. The local
    // reference keeps the node alive for the checks at the end.
    notice->runAction(Sequence::create({body, CallFunc::create([&] { reportedOnStep = step; })}));

    // Uses the outer counter that the callback reads. The loop leaves it at 204, the right number
    // for the single step taken after the checks.
    for (step = 1; step <= 203; ++step) Director::getInstance().step();
    EXPECT_EQ(notice->getParent(), scene_.get());
    EXPECT_GT(notice->getOpacity(), 0) << "the fade-out has one step to go";
    Director::getInstance().step();
    EXPECT_EQ(notice->getParent(), nullptr);
    EXPECT_EQ(reportedOnStep, 204);
    EXPECT_EQ(notice->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, InstantActionsRunAtTheirBoundaryOnTheSameStep)
{
    Node* node = addNode();
    std::vector<std::pair<std::string, int>> calls;
    int step = 0;
    // The name is copied while the list and the counter are captured by reference, so each call
    // records the step on which it runs, not the one on which it was built.
    auto mark = [&](const char* name) { return CallFunc::create([&calls, &step, name] { calls.push_back({name, step}); }); };
    node->runAction(Sequence::create({mark("start"), DelayTime::create(0.1f), mark("a"), mark("b"), Hide::create(),
                                      DelayTime::create(0.05f), mark("c")}));
    for (step = 1; step <= 10; ++step) Director::getInstance().step();
    // The first call has no wait before it and runs on step 1. The 0.1 second wait ends on step 6,
    // where a, b and the hiding all happen, and 0.05 seconds more is 3 steps, giving 9.
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, int>>{{"start", 1}, {"a", 6}, {"b", 6}, {"c", 9}}));
    EXPECT_FALSE(node->isVisible());
}

// Wrap builds the action under test around a call that notes the current step; callSteps lists
// when that call must happen within the given number of steps.
struct CallStepsCase {
    const char* label;
    std::function<RefPtr<Action>(RefPtr<CallFunc>)> wrap;
    int steps;
    std::vector<int> callSteps;
};

TEST_F(ActionsTest, CallsInsideRepeatsLandOnExactSteps)
{
    const CallStepsCase cases[] = {
        {"repeat a call then a wait", [](RefPtr<CallFunc> call) {
             // A new round starts on the step where the last one ends, so the calls belong to
             // times 0, 6 and 12, and time 0 is first reached on step 1. The third wait ends on
             // step 18; running on to 30 shows that no fourth call follows.
             return Repeat::create(Sequence::create({call, DelayTime::create(0.1f)}), 3);
         }, 30, {1, 6, 12}},
        {"forever a wait then a call", [](RefPtr<CallFunc> call) {
             // With the wait first, the call closes each 30-step round. Four rounds show that the
             // rhythm does not drift.
             return RepeatForever::create(Sequence::create({DelayTime::create(0.5f), call}));
         }, 120, {30, 60, 90, 120}},
        {"spawn runs its instant at once", [](RefPtr<CallFunc> call) {
             // The parts of a spawn start together, so the call does not wait for the 12-step
             // delay beside it.
             return Spawn::create({DelayTime::create(0.2f), call});
         }, 20, {1}},
    };
    for (const CallStepsCase& c : cases) {
        Node* node = addNode();
        std::vector<int> calls;
        int step = 0;
        node->runAction(c.wrap(CallFunc::create([&] { calls.push_back(step); })));
        for (step = 1; step <= c.steps; ++step) Director::getInstance().step();
        EXPECT_EQ(calls, c.callSteps) << c.label;
        // The endless case is still running here, and its callback refers to calls and step, which
        // end with this pass of the loop. Leaving it running would make the next case write
        // through dead references.
        node->stopAllActions();
    }
}

TEST_F(ActionsTest, ActionStartedDuringAStepFirstMovesInTheNextStep)
{
    Node* node = addNode();
    Node* other = addNode();
    // The move covers 60 units in 60 steps, one unit a step. The position therefore tells how many
    // steps the new action has taken: none in the step that started it, one in the next.
    node->runAction(CallFunc::create([other] { other->runAction(MoveBy::create(1, {60, 0})); }));
    steps(1);
    EXPECT_EQ(other->getPositionX(), 0);
    steps(1);
    EXPECT_NEAR(other->getPositionX(), 1, 1e-3f);
}

TEST_F(ActionsTest, NodeAddedDuringAStepStartsItsWaitingActionsInTheNextStep)
{
    // The passes differ in whether the adder joins the scene before or after the waiting node is
    // given its action. The first movement must come on the same step both ways.
    for (bool waitingNodeFirst : {true, false}) {
        auto waiting = Node::create();
        Node* adder = nullptr;
        if (!waitingNodeFirst) adder = addNode();
        waiting->runAction(MoveBy::create(1, {60, 0}));
        if (waitingNodeFirst) adder = addNode();
        adder->runAction(CallFunc::create([this, waiting] { scene_->addChild(waiting); }));
        steps(1);
        EXPECT_EQ(waiting->getPositionX(), 0) << "waiting node first " << waitingNodeFirst;
        steps(1);
        EXPECT_NEAR(waiting->getPositionX(), 1, 1e-3f) << "waiting node first " << waitingNodeFirst;
    }
}

// Make is a function, so each case builds its own action. The step count may also stop part-way,
// which lets check look at a middle state.
struct EndStateCase {
    const char* label;
    std::function<RefPtr<FiniteTimeAction>()> make;
    int steps;
    std::function<void(Node*)> prepare;
    std::function<void(const Node*)> check;
};

TEST_F(ActionsTest, IntervalActionsEndExactlyWhereTheySay)
{
    // Part-way rows follow from the fraction done. From 350 to 10 degrees the short way is +20
    // over 12 steps, so after 6 the angle is 360. Two jumps in 24 steps touch down at step 12,
    // half-way along x. Nine steps of a 6-step move repeated three times are one and a half
    // rounds, 15 units.
    const EndStateCase cases[] = {
        {"move by", [] { return MoveBy::create(0.5f, {30, -10}); }, 30, [](Node* n) { n->setPosition(5, 5); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(35, -5)); }},
        {"move to", [] { return MoveTo::create(0.5f, {30, -10}); }, 30, [](Node* n) { n->setPosition(5, 5); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(30, -10)); }},
        {"jump lands on its delta", [] { return JumpBy::create(0.4f, {0, 20}, 30, 1); }, 24, [](Node*) {},
         [](const Node* n) { EXPECT_NEAR(n->getPositionY(), 20, 1e-4f); }},
        {"jump peaks mid-way", [] { return JumpBy::create(0.4f, {0, 0}, 30, 1); }, 12, [](Node*) {},
         [](const Node* n) { EXPECT_NEAR(n->getPositionY(), 30, 1e-3f); }},
        {"two jumps touch down half-way", [] { return JumpBy::create(0.4f, {10, 0}, 30, 2); }, 12, [](Node*) {},
         [](const Node* n) { EXPECT_NEAR(n->getPositionY(), 0, 1e-3f); EXPECT_NEAR(n->getPositionX(), 5, 1e-3f); }},
        {"scale to", [] { return ScaleTo::create(0.6f, 1.0f); }, 36, [](Node* n) { n->setScale(0.9f); },
         [](const Node* n) { EXPECT_EQ(n->getScaleX(), 1.0f); EXPECT_EQ(n->getScaleY(), 1.0f); }},
        {"scale by", [] { return ScaleBy::create(0.1f, 2, 3); }, 6, [](Node* n) { n->setScale(1.5f); },
         [](const Node* n) { EXPECT_EQ(n->getScaleX(), 3.0f); EXPECT_EQ(n->getScaleY(), 4.5f); }},
        {"rotate to takes the short way", [] { return RotateTo::create(0.2f, 10); }, 6, [](Node* n) { n->setRotation(350); },
         [](const Node* n) { EXPECT_NEAR(n->getRotation(), 360, 1e-3f); }},
        {"rotate by", [] { return RotateBy::create(0.2f, -45); }, 12, [](Node* n) { n->setRotation(10); },
         [](const Node* n) { EXPECT_NEAR(n->getRotation(), -35, 1e-4f); }},
        {"rotate by in 3D accumulates", [] { return RepeatForever::create(RotateBy3D::create(0.2f, {30, 60, 60})); }, 60,
         [](Node*) {}, [](const Node* n) {
             // One round lasts 12 steps, so 60 steps make five rounds: 5 * 30 = 150 and 5 * 60 =
             // 300. Each round has to start from the angle the last one reached.
             EXPECT_NEAR(n->getRotation3D().x, 150, 1e-2f);
             EXPECT_NEAR(n->getRotation3D().y, 300, 1e-2f);
             EXPECT_NEAR(n->getRotation3D().z, 300, 1e-2f);
         }},
        {"tint", [] { return TintTo::create(0.1f, {255, 77, 30}); }, 6, [](Node*) {},
         [](const Node* n) { EXPECT_EQ(n->getColor(), (Color3B{255, 77, 30})); }},
        {"spawn ends with its longest part", [] { return Spawn::create({FadeTo::create(0.2f, 100), MoveBy::create(0.4f, {40, 0})}); }, 12,
         [](Node*) {}, [](const Node* n) { EXPECT_EQ(n->getOpacity(), 100); EXPECT_NEAR(n->getPositionX(), 20, 1e-3f); }},
        {"repeat three times", [] { return Repeat::create(MoveBy::create(0.1f, {10, 0}), 3); }, 18, [](Node*) {},
         [](const Node* n) { EXPECT_NEAR(n->getPositionX(), 30, 1e-3f); }},
        {"repeat mid-way", [] { return Repeat::create(MoveBy::create(0.1f, {10, 0}), 3); }, 9, [](Node*) {},
         [](const Node* n) { EXPECT_NEAR(n->getPositionX(), 15, 1e-3f); }},
        {"bobbing forever keeps its cycle", [] {
             // Up takes 72 steps and down 42, so a cycle is 114 steps. After ten cycles the node
             // must be back at its start, with rounding errors not adding up beyond the tolerance.
             return RepeatForever::create(Sequence::create({MoveBy::create(1.2f, {0, 5}), MoveBy::create(0.7f, {0, -5})}));
         }, 114 * 10, [](Node*) {}, [](const Node* n) { EXPECT_NEAR(n->getPositionY(), 0, 1e-2f); }},
        {"ease in ends at the end", [] { return EaseIn::create(MoveBy::create(0.5f, {0, 40}), 2); }, 30, [](Node*) {},
         [](const Node* n) { EXPECT_EQ(n->getPositionY(), 40); }},
        {"place", [] { return Place::create({7, 8}); }, 1, [](Node*) {}, [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
        {"show", [] { return Show::create(); }, 1, [](Node* n) { n->setVisible(false); }, [](const Node* n) { EXPECT_TRUE(n->isVisible()); }},
    };
    for (const EndStateCase& c : cases) {
        SCOPED_TRACE(c.label);
        Node* node = addNode();
        // The start state must be in place before the action runs, since the relative ones build
        // on it: a scale of 1.5 scaled by 2 and 3 ends at 3 and 4.5.
        c.prepare(node);
        node->runAction(c.make());
        steps(c.steps);
        c.check(node);
    }
}

TEST_F(ActionsTest, EaseInStartsSlowAndEaseOutStartsFast)
{
    Node* in = addNode();
    Node* out = addNode();
    Node* linear = addNode();
    in->runAction(EaseIn::create(MoveBy::create(1, {100, 0}), 2));
    out->runAction(EaseOut::create(MoveBy::create(1, {100, 0}), 2));
    linear->runAction(MoveBy::create(1, {100, 0}));
    // A quarter of the way, with rate 2, ease-in gives 0.25 squared = 0.0625 and ease-out gives
    // the square root, 0.5. Over 100 units that is 6.25 and 50, against 25 for the plain move.
    steps(15);
    EXPECT_NEAR(in->getPositionX(), 6.25f, 1e-2f);
    EXPECT_NEAR(out->getPositionX(), 50, 1e-2f);
    EXPECT_NEAR(linear->getPositionX(), 25, 1e-2f);
}

TEST_F(ActionsTest, MovesStackWithEachOtherAndWithDirectPlacement)
{
    Node* node = addNode();
    node->runAction(MoveBy::create(0.5f, {30, 0}));
    node->runAction(JumpBy::create(0.5f, {0, 20}, 10, 1));
    steps(15);
    // The node is at 15 and is pushed to 115 in the middle of the move; the remaining 15 steps
    // take it to 130. An action that wrote positions from its own start point would undo the push
    // and end at 30.
    node->setPositionX(node->getPositionX() + 100);
    steps(15);
    EXPECT_NEAR(node->getPositionX(), 130, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3f);
}

TEST_F(ActionsTest, StoppingFromInsideASequenceIsSafeAndFinal)
{
    Node* node = addNode();
    int later = 0;
    // The callback stops the very sequence that is running it, so the sequence must survive until
    // its own step returns.
    node->runAction(Sequence::create({CallFunc::create([node] { node->stopAllActions(); }), MoveBy::create(0.5f, {30, 0}),
                                      CallFunc::create([&] { ++later; })}));
    // Added second, this move is stopped before its first turn, which is why y must still be 0 at
    // the end.
    node->runAction(MoveBy::create(0.5f, {0, 30}));
    steps(1);
    // The stopped sequence finished the step it was in; nothing of it runs afterwards.
    Vec2 afterStop = node->getPosition();
    // One step of the first move is worth 1 unit, so the sequence may have gone that far within
    // the step that stopped it, but no further.
    EXPECT_LE(afterStop.x, 1.0f + 1e-3f);
    // Twice the 30 steps either move needs, so anything still alive would show.
    steps(60);
    EXPECT_EQ(node->getPosition(), afterStop);
    EXPECT_EQ(node->getPositionY(), 0);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceThatDropsTheLastOwnerOfItsNodeIsSafe)
{
    bool destroyed = false;
    struct Watched : Node {
        bool* destroyed = nullptr;
        ~Watched() override { *destroyed = true; }
    };
    {
        // This reference ends with the block. From then on the scene holds the node, and
        // RemoveSelf gives up that last hold.
        auto node = makeRef<Watched>();
        node->destroyed = &destroyed;
        scene_->addChild(node);
        // Show comes after the removal on purpose: the sequence still has an action to apply to
        // its node once the scene has let go.
        node->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), Show::create()}));
        // Still running when the node goes on step 6. The 60 steps at the end would touch the dead
        // node if this action had not gone with it.
        node->runAction(RotateBy::create(1, 90));
    }
    steps(5);
    EXPECT_FALSE(destroyed);
    steps(1);
    EXPECT_TRUE(destroyed);
    steps(60);
}

TEST_F(ActionsTest, TagsFindAndStopActions)
{
    Node* node = addNode();
    auto a = DelayTime::create(1);
    auto b = DelayTime::create(1);
    auto c = DelayTime::create(1);
    a->setTag(5);
    b->setTag(5);
    c->setTag(6);
    node->runAction(a);
    node->runAction(b);
    node->runAction(c);
    // Two actions share tag 5; the one added first is found, and stopping by tag takes that one
    // alone, so b is found next.
    EXPECT_EQ(node->getActionByTag(5), a.get());
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), b.get());
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // A stopped action can be run again. Now b, c and a are running; removing all with tag 5
    // leaves c.
    node->runAction(a);
    node->stopAllActionsByTag(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAction(c);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ActionsOfANodeOffTheSceneWaitForIt)
{
    auto node = Node::create();
    node->runAction(MoveBy::create(0.1f, {6, 0}));
    // Ten steps are more than the 6 this move needs. If time counted while the node was off the
    // scene, the move would already be over; instead it begins after addChild and covers 3 of its
    // 6 units in 3 steps.
    steps(10);
    EXPECT_EQ(node->getPositionX(), 0);
    scene_->addChild(node);
    steps(3);
    EXPECT_NEAR(node->getPositionX(), 3, 1e-3f);
}

TEST_F(ActionsTest, FlipActionsReachFlippableNodesAndLeaveOthersAlone)
{
    // Flip actions reach a node through the Flippable interface, so a node that records the two
    // calls is enough and no sprite is needed.
    struct Card : Node, Flippable {
        bool x = false, y = false;
        void setFlippedX(bool f) override { x = f; }
        void setFlippedY(bool f) override { y = f; }
    };
    auto card = makeRef<Card>();
    scene_->addChild(card);
    card->runAction(Sequence::create({FlipX::create(true), FlipY::create(true)}));
    Node* plain = addNode();
    // A plain node has nothing to flip, and the action must pass over it without harm.
    plain->runAction(FlipX::create(true));
    steps(1);
    EXPECT_TRUE(card->x);
    EXPECT_TRUE(card->y);
}

// Adds four frames cut from one small texture, so that a test can tell by index which frame a
// sprite is showing.
class AnimateTest : public ActionsTest {
protected:
    void SetUp() override
    {
        // Runs first because the sprites need the running scene that the base fixture sets up.
        ActionsTest::SetUp();
        RgbaImage image;
        image.width = 4;
        image.height = 1;
        // 4 * 1 pixels of 4 bytes each.
        image.rgba.assign(16, 255);
        texture_ = Texture2D::create(image);
        // The frames share a texture and differ in their x offset, which is what tells them apart
        // in shownFrame().
        for (int i = 0; i < 4; ++i) frames_.push_back(SpriteFrame::create(texture_.get(), Rect(float(i), 0, 1, 1)));
    }

    // Returns the index of the displayed frame, or -1 if it is none of the four.
    int shownFrame(const Sprite* sprite) const
    {
        for (size_t i = 0; i < frames_.size(); ++i)
            if (sprite->isFrameDisplayed(frames_[i].get())) return int(i);
        return -1;
    }

    RefPtr<Texture2D> texture_;
    std::vector<RefPtr<SpriteFrame>> frames_;
};

TEST_F(AnimateTest, FramesChangeEveryDelayAndLoop)
{
    // Starts on frame 3, which the animation does not contain, so a 0 in the results proves that
    // the first frame was really set.
    auto sprite = Sprite::createWithSpriteFrame(frames_[3].get());
    scene_->addChild(sprite);
    std::vector<RefPtr<SpriteFrame>> three(frames_.begin(), frames_.begin() + 3);
    // Three frames of 0.1 seconds played twice are 36 steps, the length of the loop below.
    auto animation = Animation::create(three, 0.1f, 2);
    sprite->runAction(Animate::create(animation));

    std::vector<int> shown;
    for (int step = 1; step <= 36; ++step) {
        Director::getInstance().step();
        // Samples the last step before each change and the step of the change itself: step 5 still
        // shows frame 0 and step 6 shows frame 1. At step 18 the second round begins with frame 0
        // again.
        if (step % 6 == 5 || step % 6 == 0) shown.push_back(shownFrame(sprite.get()));
    }
    // Frame i of a loop shows from step 6 * i; the last frame stays at the end.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked)
{
    auto sprite = Sprite::createWithSpriteFrame(frames_[3].get());
    scene_->addChild(sprite);
    auto animation = Animation::create({frames_[0], frames_[1]}, 0.1f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    steps(3);
    EXPECT_EQ(shownFrame(sprite.get()), 0);
    // Two frames of 6 steps each end on step 12, and the sprite goes back to the frame it had
    // before the action ran.
    steps(9);
    EXPECT_EQ(shownFrame(sprite.get()), 3);
}

} // namespace
