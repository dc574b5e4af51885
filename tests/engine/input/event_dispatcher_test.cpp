// Touch and key dispatch: who hears first, claiming, swallowing and the touch's locations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

// Feeds touches, keys, text and custom events to the Director's EventDispatcher and compares what
// the listeners noted with an expected list. Listeners write to log_ or to a list of the test's
// own, so one comparison covers who heard, in which order and in which phase. A listener tied to a
// node is ranked by the node's place in the scene and hears while that node is running, so the
// fixture starts a scene before each test. Listeners with a fixed priority are ranked by their
// number.
class EventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_ = Scene::create();
        Director::getInstance().runWithScene(scene_);
    }
    EventDispatcher& dispatcher() { return *Director::getInstance().getEventDispatcher(); }

    // The parent holds the reference that keeps the node alive, so the returned plain pointer is
    // good just as long as the node stays in the tree.
    Node* addNode(Node* parent, const std::string& name, int z = 0)
    {
        auto node = Node::create();
        parent->addChild(node, z, name);
        return node.get();
    }

    // A one-by-one listener that logs "<name> <phase>" and claims when told to.
    RefPtr<EventListenerTouchOneByOne> touchLogger(const std::string& name, bool claims, bool swallows)
    {
        auto listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        // The name and the claim are captured by value, because the parameters are gone by the
        // time a touch arrives.
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log_.push_back(name + " began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log_.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log_.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log_.push_back(name + " cancelled"); };
        return listener;
    }

    // Begins and ends one touch at the same point. A listener that does not claim it logs its
    // "began" and nothing more.
    void tap(int id, Vec2 at)
    {
        dispatcher().handleTouchesBegin({{id, at}});
        dispatcher().handleTouchesEnd({{id, at}});
    }

    RefPtr<Scene> scene_;
    std::vector<std::string> log_;
};

TEST_F(EventDispatcherTest, NodesDrawnLaterHearFirst)
{
    Node* back = addNode(scene_, "back", -1);
    Node* panel = addNode(scene_, "panel", 0);
    Node* panelChild = addNode(panel, "panel.child", 0);
    Node* underPanel = addNode(panel, "under.panel", -1);
    Node* front = addNode(scene_, "front", 5);
    Node* hidden = addNode(scene_, "hidden", 1);
    // Hiding a node does not silence its listener: "hidden" still appears in the expected order,
    // at its rank of 1.
    hidden->setVisible(false);
    for (Node* node : {back, panel, panelChild, underPanel, front, hidden})
        dispatcher().addEventListenerWithSceneGraphPriority(touchLogger(node->getName(), false, false), node);

    // The order is that of drawing, reversed: front at 5, hidden at 1, the panel with its
    // children, then back at -1. Within the panel, the child at 0 is drawn over its parent and the
    // one at -1 under it, so the panel itself hears between them.
    tap(0, {10, 10});
    EXPECT_EQ(log_, (std::vector<std::string>{"front began", "hidden began", "panel.child began", "panel began",
                                              "under.panel began", "back began"}));

    // Ranks follow the tree as it is when the event comes.
    log_.clear();
    // Rising from -1 to 10 takes this node from last to first without its listener being added
    // again.
    back->setLocalZOrder(10);
    tap(0, {10, 10});
    EXPECT_EQ(log_.front(), "back began");
}

TEST_F(EventDispatcherTest, FixedPrioritiesBracketTheSceneGraph)
{
    Node* node = addNode(scene_, "node");
    dispatcher().addEventListenerWithFixedPriority(touchLogger("late", false, false), 5);
    dispatcher().addEventListenerWithSceneGraphPriority(touchLogger("node", false, false), node);
    dispatcher().addEventListenerWithFixedPriority(touchLogger("first", false, false), -10);
    dispatcher().addEventListenerWithFixedPriority(touchLogger("second", false, false), -1);
    // Priority 0 is kept for the scene graph, so this listener is not taken on and must be absent
    // from the log.
    dispatcher().addEventListenerWithFixedPriority(touchLogger("refused", false, false), 0);
    // Lower numbers hear first, negative ones before the nodes and positive ones after them. The
    // order of adding does not matter here: "late" was added first and hears last. The position
    // does not matter either, as these listeners never look at it.
    tap(0, {});
    EXPECT_EQ(log_, (std::vector<std::string>{"first began", "second began", "node began", "late began"}));
}

// One row of the table: how the top listener answers, and the log that must follow. The bottom
// listener claims without swallowing in each row.
struct ClaimCase {
    const char* label;
    bool topClaims, topSwallows;
    std::vector<std::string> expected;
};

TEST_F(EventDispatcherTest, ClaimsDecideWhoHearsTheRestAndSwallowingHidesTheTouchBelow)
{
    // Claiming and swallowing keeps the whole touch, from start to end, from the listeners below.
    // Claiming alone lets them hear each phase too. Swallowing without a claim has no effect, and
    // the top listener then hears neither the move nor the end.
    const ClaimCase cases[] = {
        {"claim and swallow", true, true, {"top began", "top moved", "top ended"}},
        {"claim without swallowing", true, false,
         {"top began", "bottom began", "all began", "top moved", "bottom moved", "all moved", "top ended", "bottom ended",
          "all ended"}},
        {"no claim", false, true, {"top began", "bottom began", "all began", "bottom moved", "all moved", "bottom ended", "all ended"}},
    };
    for (const ClaimCase& c : cases) {
        // The rows share one test body, so listeners, log and nodes of the row before have to go
        // first.
        dispatcher().removeAllEventListeners();
        log_.clear();
        scene_->removeAllChildren();
        Node* bottom = addNode(scene_, "bottom", 0);
        Node* top = addNode(scene_, "top", 1);
        Node* layer = addNode(scene_, "layer", -1);
        dispatcher().addEventListenerWithSceneGraphPriority(touchLogger("top", c.topClaims, c.topSwallows), top);
        dispatcher().addEventListenerWithSceneGraphPriority(touchLogger("bottom", true, false), bottom);
        auto all = EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<Touch*>&, Event*) { log_.push_back("all began"); };
        all->onTouchesMoved = [this](const std::vector<Touch*>&, Event*) { log_.push_back("all moved"); };
        all->onTouchesEnded = [this](const std::vector<Touch*>&, Event*) { log_.push_back("all ended"); };
        dispatcher().addEventListenerWithSceneGraphPriority(all, layer);

        dispatcher().handleTouchesBegin({{0, {1, 1}}});
        dispatcher().handleTouchesMove({{0, {2, 2}}});
        dispatcher().handleTouchesEnd({{0, {2, 2}}});
        EXPECT_EQ(log_, c.expected) << c.label;
    }
}

TEST_F(EventDispatcherTest, TouchCarriesItsStartPreviousAndCurrentLocation)
{
    Node* node = addNode(scene_, "node");
    auto listener = EventListenerTouchOneByOne::create();
    std::vector<std::string> seen;
    // Notes x alone, cut to a whole number, so that the text compares exactly; y is 0 in each of
    // these events.
    auto describe = [&](const char* phase, Touch* t) {
        seen.push_back(std::string(phase) + " id " + std::to_string(t->getId()) + " at " + std::to_string(int(t->getLocation().x)) +
                       " from " + std::to_string(int(t->getPreviousLocation().x)) + " start " +
                       std::to_string(int(t->getStartLocation().x)) + " delta " + std::to_string(int(t->getDelta().x)));
    };
    listener->onTouchBegan = [&](Touch* t, Event*) {
        describe("began", t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) { describe("moved", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { describe("ended", t); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);

    dispatcher().handleTouchesBegin({{3, {10, 0}}});
    // Touch 9 never began, so its move is dropped while touch 3, in the same call, is delivered.
    dispatcher().handleTouchesMove({{3, {15, 0}}, {9, {99, 0}}});
    dispatcher().handleTouchesEnd({{3, {22, 0}}});
    // Touch 3 has already ended, so this move reaches nobody and adds no fourth entry.
    dispatcher().handleTouchesMove({{3, {50, 0}}});
    // The previous location follows from event to event while the start stays: the end at 22 comes
    // after the move to 15, which gives a delta of 7 with the start still at 10.
    EXPECT_EQ(seen, (std::vector<std::string>{"began id 3 at 10 from 10 start 10 delta 0", "moved id 3 at 15 from 10 start 10 delta 5",
                                              "ended id 3 at 22 from 15 start 10 delta 7"}));
    // Neither the ended touch nor the unknown one may stay behind in the dispatcher.
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 0u);
}

TEST_F(EventDispatcherTest, OnlyRunningUnpausedEnabledNodesHear)
{
    Node* paused = addNode(scene_, "paused");
    Node* disabled = addNode(scene_, "disabled");
    Node* awake = addNode(scene_, "awake");
    // This node is kept alive by the local reference alone. Its listener is added, but has to wait
    // until the node joins the running scene.
    auto offScene = Node::create();
    offScene->setName("off");
    dispatcher().addEventListenerWithSceneGraphPriority(touchLogger("paused", false, false), paused);
    auto disabledListener = touchLogger("disabled", false, false);
    dispatcher().addEventListenerWithSceneGraphPriority(disabledListener, disabled);
    dispatcher().addEventListenerWithSceneGraphPriority(touchLogger("awake", false, false), awake);
    dispatcher().addEventListenerWithSceneGraphPriority(touchLogger("off", false, false), offScene.get());
    // Two separate switches: pausing works on the node, disabling on the listener itself. Both
    // keep the listener registered, so undoing them is enough to hear again.
    paused->pause();
    disabledListener->setEnabled(false);
    tap(0, {});
    EXPECT_EQ(log_, (std::vector<std::string>{"awake began"}));

    log_.clear();
    paused->resume();
    disabledListener->setEnabled(true);
    scene_->addChild(offScene);
    tap(0, {});
    // The nodes share one z-order, so the one added last is drawn on top and hears first. "off"
    // joined the scene last and therefore leads.
    EXPECT_EQ(log_, (std::vector<std::string>{"off began", "awake began", "disabled began", "paused began"}));
}

TEST_F(EventDispatcherTest, ListenerThatRemovesItselfOrItsNodeDuringDispatchIsSafe)
{
    Node* survivor = addNode(scene_, "survivor", 0);
    bool destroyed = false;
    // Sets a flag in its destructor, which shows that the node really died during the dispatch and
    // was not merely detached.
    struct Watched : Node {
        bool* destroyed = nullptr;
        ~Watched() override { *destroyed = true; }
    };
    auto doomed = makeRef<Watched>();
    doomed->destroyed = &destroyed;
    scene_->addChild(doomed, 2);
    Node* selfRemover = addNode(scene_, "self", 1);

    auto doomedListener = EventListenerTouchOneByOne::create();
    // The node is captured as a plain pointer, because a counted reference held by its listener
    // would keep it alive and destroyed would stay false.
    doomedListener->onTouchBegan = [this, node = doomed.get()](Touch*, Event*) {
        log_.push_back("doomed began");
        // This drops the last reference, so the node is destroyed while its own listener is still
        // being called. Nothing after this line may touch it.
        node->removeFromParent();
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(doomedListener, doomed.get());
    doomed.reset(); // the scene holds the last reference

    auto selfListener = EventListenerTouchOneByOne::create();
    // A plain pointer again: a listener holding a counted reference to itself through its own
    // callback would never be freed.
    selfListener->onTouchBegan = [this, l = selfListener.get()](Touch*, Event*) {
        log_.push_back("self began");
        Director::getInstance().getEventDispatcher()->removeEventListener(l);
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(selfListener, selfRemover);
    dispatcher().addEventListenerWithSceneGraphPriority(touchLogger("survivor", true, false), survivor);

    dispatcher().handleTouchesBegin({{0, {}}});
    EXPECT_TRUE(destroyed);
    // The two removed listeners had claimed this touch with their return value, yet neither may
    // hear its end; the survivor alone does.
    dispatcher().handleTouchesEnd({{0, {}}});
    // A second touch shows that the removals last: again just the survivor answers.
    tap(1, {});
    EXPECT_EQ(log_, (std::vector<std::string>{"doomed began", "self began", "survivor began", "survivor ended", "survivor began",
                                              "survivor ended"}));
    EXPECT_FALSE(selfListener->isRegistered());
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchHearsFromTheNextEvent)
{
    Node* node = addNode(scene_, "node");
    auto adder = EventListenerKeyboard::create();
    bool added = false;
    adder->onKeyPressed = [&](KeyCode, Event*) {
        log_.push_back("adder");
        // The flag limits the adding to the first press; without it each press would bring one
        // more "late" listener.
        if (added) return;
        added = true;
        // The local reference ends with this callback, so from then on the dispatcher's own
        // reference keeps the listener alive.
        auto late = EventListenerKeyboard::create();
        late->onKeyPressed = [this](KeyCode, Event*) { log_.push_back("late"); };
        dispatcher().addEventListenerWithFixedPriority(late, 1);
    };
    dispatcher().addEventListenerWithSceneGraphPriority(adder, node);
    dispatcher().handleKeyPressed(KeyCode::KEY_SPACE);
    dispatcher().handleKeyPressed(KeyCode::KEY_SPACE);
    // The first press logs "adder" alone, although "late" was added while it was being handled.
    // The second logs both, with "late" behind because its fixed priority of 1 comes after the
    // nodes.
    EXPECT_EQ(log_, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST_F(EventDispatcherTest, StoppedEventGoesNoFurtherEvenToAllAtOnceListeners)
{
    Node* top = addNode(scene_, "top", 1);
    Node* layer = addNode(scene_, "layer", 0);
    auto stopper = EventListenerTouchOneByOne::create();
    // Claims without logging. Without the claim, the move would not reach onTouchMoved and nothing
    // would stop the event.
    stopper->onTouchBegan = [](Touch*, Event*) { return true; };
    stopper->onTouchMoved = [this](Touch*, Event* e) {
        log_.push_back("stopper moved");
        e->stopPropagation();
    };
    dispatcher().addEventListenerWithSceneGraphPriority(stopper, top);
    auto all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { log_.push_back("all began " + std::to_string(t.size())); };
    all->onTouchesMoved = [this](const std::vector<Touch*>&, Event*) { log_.push_back("all moved"); };
    dispatcher().addEventListenerWithSceneGraphPriority(all, layer);

    // Two touches in one event: the all-at-once listener has to get them in a single call, hence
    // "all began 2". The claims on top do not hide them, as nothing is swallowed here.
    dispatcher().handleTouchesBegin({{0, {}}, {1, {}}});
    dispatcher().handleTouchesMove({{0, {5, 5}}});
    // "all moved" has to be missing: stopping the event on top also ends it for the other kind of
    // listener.
    EXPECT_EQ(log_, (std::vector<std::string>{"all began 2", "stopper moved"}));
}

TEST_F(EventDispatcherTest, KeysReachKeyboardListenersWithTheirCodes)
{
    // Fixes the numbers behind the names, so that a key slipped into the enumeration cannot shift
    // them unnoticed.
    EXPECT_EQ(int(KeyCode::KEY_LEFT_ARROW), 23);
    EXPECT_EQ(int(KeyCode::KEY_RIGHT_ARROW), 24);
    EXPECT_EQ(int(KeyCode::KEY_SPACE), 56);
    Node* node = addNode(scene_, "node");
    auto keys = EventListenerKeyboard::create();
    std::vector<std::pair<int, bool>> seen;
    keys->onKeyPressed = [&](KeyCode k, Event*) { seen.push_back({int(k), true}); };
    keys->onKeyReleased = [&](KeyCode k, Event*) { seen.push_back({int(k), false}); };
    dispatcher().addEventListenerWithSceneGraphPriority(keys, node);
    dispatcher().handleKeyPressed(KeyCode::KEY_LEFT_ARROW);
    dispatcher().handleKeyReleased(KeyCode::KEY_LEFT_ARROW);
    dispatcher().handleKeyPressed(KeyCode::KEY_ESCAPE);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{23, true}, {23, false}, {int(KeyCode::KEY_ESCAPE), true}}));
}

TEST_F(EventDispatcherTest, TextInputAndCustomEventsReachTheirListeners)
{
    auto text = EventListenerTextInput::create();
    // Typed pieces are added up, while each editing event replaces the text still being composed.
    std::string typed, composing;
    text->onTextInput = [&](const std::string& s) { typed += s; };
    text->onTextEditing = [&](const std::string& s) { composing = s; };
    dispatcher().addEventListenerWithFixedPriority(text, 1);
    dispatcher().handleTextInput("n");
    // One character of two UTF-8 bytes, which has to arrive whole and unchanged.
    dispatcher().handleTextInput("\xc3\xb6");
    dispatcher().handleTextEditing("ka");
    EXPECT_EQ(typed, "n\xc3\xb6");
    EXPECT_EQ(composing, "ka");

    // The event carries just the address, so the value has to live through the dispatch, and the
    // listener has to cast back to the same type.
    int payload = 42;
    std::vector<std::string> heard;
    dispatcher().addCustomEventListener("login", [&](EventCustom* e) {
        heard.push_back(e->getEventName() + " " + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    // Must stay silent, since custom events are matched by name.
    dispatcher().addCustomEventListener("other", [&](EventCustom*) { heard.push_back("other"); });
    dispatcher().dispatchCustomEvent("login", &payload);
    dispatcher().removeCustomEventListeners("login");
    // The same event after the removal: no second "login 42" may appear.
    dispatcher().dispatchCustomEvent("login", &payload);
    EXPECT_EQ(heard, (std::vector<std::string>{"login 42"}));
}

TEST_F(EventDispatcherTest, CleanupAndDestructionRemoveTheNodesListeners)
{
    // The test keeps its own reference, so the listener can still be asked about its state after
    // the dispatcher has let it go.
    auto listener = touchLogger("node", true, true);
    {
        auto node = Node::create();
        scene_->addChild(node);
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node.get());
        EXPECT_TRUE(listener->isRegistered());
        scene_->removeChild(node);
        EXPECT_FALSE(listener->isRegistered()) << "removed with cleanup";
    }
    auto keep = touchLogger("kept", true, true);
    {
        auto node = Node::create();
        // This node never joins a scene, so no removal cleans up after it. Its destruction at the
        // end of the block has to take the listener out.
        dispatcher().addEventListenerWithSceneGraphPriority(keep, node.get());
    }
    EXPECT_FALSE(keep->isRegistered()) << "destroyed";
    // The link back to the node must be cleared as well, or it would point at a destroyed object.
    EXPECT_EQ(keep->getSceneGraphNode(), nullptr);
    // Both listeners would claim and log this touch if either were still registered.
    tap(0, {});
    EXPECT_TRUE(log_.empty());
}

} // namespace
