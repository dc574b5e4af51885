// The scene graph's node: child order, drawing order, transforms, cascading, enter and exit,
// pausing and ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/actions_interval.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

// Drawing goes nowhere; the nodes below record their own draw calls.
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

// Logs its name when drawn, entered or left. The enter and exit lines are written before the base
// call that passes the event on to the children, so a parent comes before its children in both
// directions. The log is borrowed and must outlive the node.
class RecordingNode : public Node {
public:
    RecordingNode(std::vector<std::string>* log, std::string name) : log_(log) { setName(std::move(name)); }
    void draw(Renderer&, const AffineTransform&) override { log_->push_back(getName()); }
    void onEnter() override
    {
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override
    {
        log_->push_back("exit " + getName());
        Node::onExit();
    }

private:
    std::vector<std::string>* log_;
};

RefPtr<RecordingNode> recording(std::vector<std::string>& log, const std::string& name)
{
    return makeRef<RecordingNode>(&log, name);
}

// Lists the names in the order getChildren gives, which the tests below use as the sorted order.
std::vector<std::string> childNames(const Node& node)
{
    std::vector<std::string> names;
    for (Node* child : node.getChildren()) names.push_back(child->getName());
    return names;
}

class NodeTest : public ::testing::Test {
protected:
    // A scene that is running, so its subtree counts as on screen.
    Scene* runScene()
    {
        auto scene = Scene::create();
        Director::getInstance().runWithScene(scene);
        // The local reference ends here and the director's keeps the scene alive, so the pointer
        // is good only while the director holds that scene.
        return scene.get();
    }
};

// Names and z orders in the order they are added, and the names in the order they must end up.
struct ZCase {
    const char* label;
    std::vector<std::pair<std::string, int>> adds;
    std::vector<std::string> expected;
};

// In the mixed case the -1 group comes first as b, e, then the 0 group as a, c, then d: within a
// group the order of adding decides.
TEST_F(NodeTest, ChildrenSortByZOrderKeepingInsertionOrderForTies)
{
    const ZCase cases[] = {
        {"all equal", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {"mixed", {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}}, {"b", "e", "a", "c", "d"}},
        {"descending", {{"a", 3}, {"b", 2}, {"c", 1}}, {"c", "b", "a"}},
        {"large gaps", {{"a", 9999}, {"b", -9999}, {"c", 4}, {"d", 9999}}, {"b", "c", "a", "d"}},
    };
    for (const ZCase& c : cases) {
        auto parent = Node::create();
        for (const auto& [name, z] : c.adds) {
            auto child = Node::create();
            parent->addChild(child, z, name);
        }
        EXPECT_EQ(childNames(*parent), c.expected) << c.label;
    }
}

TEST_F(NodeTest, ReorderedChildGoesAfterItsNewPeers)
{
    auto parent = Node::create();
    for (const char* name : {"a", "b", "c"}) {
        auto child = Node::create();
        parent->addChild(child, 0, name);
    }
    // The value does not change, yet setting it still moves the child behind its peers: a, b, c
    // becomes b, c, a.
    parent->getChildByName("a")->setLocalZOrder(0);
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"b", "c", "a"}));
    parent->reorderChild(parent->getChildByName("c"), -5);
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(parent->getChildByName("c")->getLocalZOrder(), -5);
}

// The children are added out of z order, so the drawing order cannot come from insertion. back at
// -1 is drawn with its whole subtree before root itself, then middle at 0 and front at 2. hidden
// at 1 is left out, and so is its child, although that child is not hidden itself.
TEST_F(NodeTest, VisitDrawsNegativeChildrenThenSelfThenTheRestAndSkipsHiddenSubtrees)
{
    std::vector<std::string> log;
    auto root = recording(log, "root");
    auto back = recording(log, "back");
    auto backChild = recording(log, "back.child");
    auto front = recording(log, "front");
    auto middle = recording(log, "middle");
    auto hidden = recording(log, "hidden");
    auto hiddenChild = recording(log, "hidden.child");
    back->addChild(backChild);
    hidden->addChild(hiddenChild);
    hidden->setVisible(false);
    root->addChild(front, 2);
    root->addChild(back, -1);
    root->addChild(middle, 0);
    root->addChild(hidden, 1);

    NullRenderer renderer;
    root->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"back", "back.child", "root", "middle", "front"}));
}

// Settings for one node without a parent, a point in its own space, and where that point must land
// in the world.
struct TransformCase {
    const char* label;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY;
    Vec3 rotation;
    bool ignoreAnchor;
    Vec2 local;
    Vec2 world;
};

// Moves the point by the anchor, scales, turns, then adds the position. For the scale case the
// anchor is (20, 10), so (40, 20) becomes (20, 10), scales to (40, 30) and lands at (140, 80).
// Angles are clockwise with y up, so a quarter turn takes (10, 0) to (0, -10). A 60 degree turn
// about x or y halves the other axis, as its cosine is 0.5.
TEST_F(NodeTest, NodeToWorldPlacesPointsByPositionAnchorScaleAndRotation)
{
    const TransformCase cases[] = {
        {"plain offset", {100, 50}, {0, 0}, {10, 10}, 1, 1, {}, false, {1, 2}, {101, 52}},
        {"anchor subtracted", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, {}, false, {0, 0}, {80, 40}},
        {"anchor ignored", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, {}, true, {0, 0}, {100, 50}},
        {"scale about anchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 3, {}, false, {40, 20}, {140, 80}},
        {"clockwise quarter turn", {100, 100}, {0, 0}, {0, 0}, 1, 1, {0, 0, 90}, false, {10, 0}, {100, 90}},
        {"clockwise half turn", {0, 0}, {0, 0}, {0, 0}, 1, 1, {0, 0, 180}, false, {3, 4}, {-3, -4}},
        {"turn about x foreshortens y", {0, 0}, {0, 0}, {0, 0}, 1, 1, {60, 0, 0}, false, {10, 10}, {10, 5}},
        {"turn about y foreshortens x", {0, 0}, {0, 0}, {0, 0}, 1, 1, {0, 60, 0}, false, {10, 10}, {5, 10}},
        {"mirrored by negative scale", {50, 0}, {0.5f, 0}, {20, 10}, -1, 1, {}, false, {0, 0}, {60, 0}},
    };
    for (const TransformCase& c : cases) {
        auto node = Node::create();
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.size);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation3D(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x, 1e-3f) << c.label;
        EXPECT_NEAR(world.y, c.world.y, 1e-3f) << c.label;
        Vec2 back = node->convertToNodeSpace(world);
        // The way back is compared only for nodes turned within the plane; the two foreshortened
        // cases check the forward direction alone.
        if (c.rotation.x == 0 && c.rotation.y == 0) {
            EXPECT_NEAR(back.x, c.local.x, 1e-3f) << c.label;
            EXPECT_NEAR(back.y, c.local.y, 1e-3f) << c.label;
        }
    }
}

TEST_F(NodeTest, NestedSpacesComposeAndConvertBothWays)
{
    auto parent = Node::create();
    parent->setPosition(200, 100);
    parent->setScale(2);
    parent->setRotation(90);
    auto child = Node::create();
    child->setPosition(10, 0);
    child->setContentSize({20, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    parent->addChild(child);

    // The child's anchor sits at (10, 0) of the parent: scaled to (20, 0), turned to (0, -20).
    Vec2 anchorWorld = child->convertToWorldSpaceAR({0, 0});
    EXPECT_NEAR(anchorWorld.x, 200, 1e-3f);
    EXPECT_NEAR(anchorWorld.y, 80, 1e-3f);
    // The same point taken the other way: the world position of the anchor must come back as the
    // origin of anchor-relative space.
    Vec2 local = child->convertToNodeSpaceAR({200, 80});
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);

    // The box is in the parent's space, so the parent's scale and turn play no part: a 20 x 20
    // child centred on (10, 0) spans 0 to 20 across and starts at -10.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 0, 1e-3f);
    EXPECT_NEAR(box.getMinY(), -10, 1e-3f);
    EXPECT_NEAR(box.size.width, 20, 1e-3f);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyThroughCascadingParents)
{
    auto root = Node::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    root->addChild(child);
    child->addChild(grandchild);
    // The flag on the parent decides whether its fade reaches the children.
    root->setCascadeOpacityEnabled(true);
    root->setOpacity(128);
    child->setOpacity(128);

    // 128 * 128 / 255 is about 64. The child's own opacity stays 128, as the product is kept apart
    // from it.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);
    // The child does not cascade, so its own child is untouched.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    // Switching the flag on must update the existing children at once, with no new setOpacity
    // call.
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    // A child added later to a faded cascading parent is faded at once.
    auto late = Node::create();
    child->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 64);

    // With root no longer cascading, child shows its own 128 again. It still cascades itself, so
    // grandchild follows to 128.
    root->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    root->setCascadeColorEnabled(true);
    root->setColor({255, 0, 128});
    child->setColor({128, 255, 255});
    // Channels multiply like opacity: 255 * 128, 0 * 255 and 128 * 255, each over 255, give 128,
    // 0, 128.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 0, 128}));
    EXPECT_EQ(child->getColor(), (Color3B{128, 255, 255}));

    // Fades child to 64 again, so that the return to 128 below can only come from the removal.
    root->setCascadeOpacityEnabled(true);
    RefPtr<Node> keep = RefPtr<Node>::share(child.get());
    root->removeChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "a removed node forgets its old parent's fade";
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 255, 255}));
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree)
{
    std::vector<std::string> log;
    Scene* scene = runScene();
    auto parent = recording(log, "parent");
    auto child = recording(log, "child");
    parent->addChild(child);
    // Having a parent is not enough to run; the parent is not on a running scene yet.
    EXPECT_FALSE(child->isRunning());

    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    scene->removeChild(parent);
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    // The parent comes first on the way out as well, and each node is told once.
    EXPECT_EQ(log, (std::vector<std::string>{"enter parent", "enter child", "exit parent", "exit child"}));
}

// With cleanup, removal ends the subtree's callbacks and actions for good; without it they are
// kept but stand still. Both passes make one step on screen, one step removed and one step after
// being put back.
TEST_F(NodeTest, RemovalWithCleanupStopsTheSubtreeWithoutItPausesIt)
{
    Scene* scene = runScene();
    for (bool cleanup : {true, false}) {
        auto parent = Node::create();
        auto child = Node::create();
        parent->addChild(child);
        scene->addChild(parent);
        int ticks = 0;
        child->schedule([&](float) { ++ticks; }, 0, "tick");
        // 60 units in one second is one unit for each step of 1/60 second, so the x position
        // counts the steps the action has run.
        child->runAction(MoveBy::create(1, {60, 0}));

        Director::getInstance().step();
        EXPECT_EQ(ticks, 1);
        scene->removeChild(parent, cleanup);
        Director::getInstance().step();
        EXPECT_EQ(ticks, 1) << "a removed node does not tick, cleanup " << cleanup;
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(child->isScheduled("tick"), !cleanup);

        // Put back, a node that was only paused carries on where it stopped.
        scene->addChild(parent);
        Director::getInstance().step();
        // After a cleanup nothing is left to resume, so ticks and position stay at 1; otherwise
        // both go on to 2.
        EXPECT_EQ(ticks, cleanup ? 1 : 2);
        EXPECT_NEAR(child->getPositionX(), cleanup ? 1 : 2, 1e-3f);
        // The callback refers to this pass's ticks, so the subtree has to leave the scene before
        // the variable goes out of scope.
        scene->removeChild(parent);
    }
}

// Two kinds of pause must stay apart: the one caused by leaving the scene, which entering lifts,
// and the one asked for by pause, which only resume lifts.
TEST_F(NodeTest, ExplicitPauseOutlastsLeavingAndEnteringTheScene)
{
    Scene* scene = runScene();
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, {60, 0}));
    node->pause();
    Director::getInstance().step();
    EXPECT_EQ(node->getPositionX(), 0);

    // Without cleanup the action survives the removal, so a node that stands still below is paused
    // and has not merely lost its action.
    scene->removeChild(node, false);
    scene->addChild(node);
    Director::getInstance().step();
    EXPECT_EQ(node->getPositionX(), 0) << "re-entering does not undo an explicit pause";

    node->resume();
    Director::getInstance().step();
    // Just one unit: the steps spent paused are not made up for.
    EXPECT_NEAR(node->getPositionX(), 1, 1e-3f);
}

// The callback removes the node while that callback is running, which drops the scene's reference,
// the last one. The node must outlive the call and still be gone afterwards.
TEST_F(NodeTest, NodeThatRemovesItselfFromItsOwnCallbackIsSafe)
{
    Scene* scene = runScene();
    bool destroyed = false;
    struct Watched : Node {
        bool* destroyed = nullptr;
        // Reads the pointer unchecked, so destroyed has to be set before the node can be released.
        ~Watched() override { *destroyed = true; }
    };
    {
        auto node = makeRef<Watched>();
        node->destroyed = &destroyed;
        scene->addChild(node);
        // Captures a plain pointer on purpose: a counted one would let the node's own callback
        // keep it alive. The scene holds the only reference once the block ends.
        node->scheduleOnce([n = node.get()](float) { n->removeFromParent(); }, 0.1f, "bye");
    }
    // Six steps of 1/60 second make up the 0.1 second delay.
    for (int i = 0; i < 6; ++i) Director::getInstance().step();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, ChildThatRemovesASiblingDuringExitDoesNotBreakTheParent)
{
    Scene* scene = runScene();
    // Removes its victim from the shared parent while that parent is still busy removing this
    // node, so the list of children changes under the removal. The victim is a plain pointer, and
    // the test's own reference keeps it alive.
    struct Remover : Node {
        Node* victim = nullptr;
        void onExit() override
        {
            Node::onExit();
            if (victim) victim->removeFromParent();
        }
    };
    auto parent = Node::create();
    auto remover = makeRef<Remover>();
    auto sibling = Node::create();
    remover->victim = sibling.get();
    parent->addChild(remover);
    parent->addChild(sibling);
    // The pair has to be on a running scene, so that removing remover calls its onExit.
    scene->addChild(parent);

    parent->removeChild(remover);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(sibling->getParent(), nullptr);
    // Only the test's reference is left, so the nested removal released the sibling exactly once.
    EXPECT_EQ(sibling->getReferenceCount(), 1u);
}

TEST_F(NodeTest, ParentRetainsChildrenAndReleasesThemWhenDestroyed)
{
    auto child = Node::create();
    {
        auto parent = Node::create();
        parent->addChild(child);
        // One reference for the test's variable and one for the parent.
        EXPECT_EQ(child->getReferenceCount(), 2u);
        EXPECT_EQ(child->getParent(), parent.get());
    }
    EXPECT_EQ(child->getReferenceCount(), 1u);
    // The child outlives its parent, so the parent clears the back pointer as it goes; otherwise
    // it would point to a destroyed node.
    EXPECT_EQ(child->getParent(), nullptr);

    auto other = Node::create();
    auto first = Node::create();
    first->addChild(child);
    // The second add leaves the child where it is; moving it takes a removal from the first parent
    // beforehand.
    other->addChild(child);
    EXPECT_EQ(child->getParent(), first.get()) << "a child with a parent is not taken by another";
}

TEST_F(NodeTest, ChildrenAreFoundByTagAndName)
{
    auto parent = Node::create();
    auto a = Node::create();
    auto b = Node::create();
    // The third argument is either a tag or a name, chosen by its type: the integer 7 here, a
    // string for the next child.
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(parent->getChildByTag(7), a.get());
    EXPECT_EQ(parent->getChildByName("bee"), b.get());
    // A tag nobody has gives null, so callers have to check the result.
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeChildByTag(7);
    parent->removeChildByName("bee");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

} // namespace
