#pragma once
// The scene-graph node. Children are kept sorted by local z-order; equal z-orders keep the order
// in which they were added. A node is "running" while it is part of the running scene: entering
// the scene resumes its actions and schedules, leaving it pauses them, and cleanup stops them.
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/scene/geometry.h"

namespace engine {

class Action;
class Renderer;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- children -----------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    template <class T> void addChild(const RefPtr<T>& c) { addChild(c.get()); }
    template <class T> void addChild(const RefPtr<T>& c, int z) { addChild(c.get(), z); }
    template <class T> void addChild(const RefPtr<T>& c, int z, int tag) { addChild(c.get(), z, tag); }
    template <class T> void addChild(const RefPtr<T>& c, int z, const std::string& n) { addChild(c.get(), z, n); }

    // cleanup stops the child's actions and schedules (and those of its subtree).
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);

    // --- placement ----------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the position places the node's origin rather than its anchor (scenes, layers).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise positive (y is up, so a positive angle turns the node's +x towards -y).
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation3D_.z; }
    // 3D rotation in degrees about the x, y and z axes. There is no depth here: turning about
    // x or y foreshortens the node by the cosine of the angle, which is what a flat card
    // turned in space looks like under an orthographic camera.
    void setRotation3D(const Vec3& degrees);
    const Vec3& getRotation3D() const { return rotation3D_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // --- colour and opacity -------------------------------------------------------------
    // The displayed value is the node's own value times its parent's displayed value when
    // cascading is enabled on the parent.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- identity -----------------------------------------------------------------------
    static constexpr int INVALID_TAG = -1;
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- spaces -------------------------------------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, measured from the anchor point instead of the node's origin.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- life cycle ---------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and schedules of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions ------------------------------------------------------------------------
    Action* runAction(Action* action);
    template <class T> T* runAction(const RefPtr<T>& a) { runAction(static_cast<Action*>(a.get())); return a.get(); }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules ----------------------------------------------------------------------
    // Schedules, like actions, made while the node is not running wait until it enters the
    // running scene. update(dt) runs every step; lower priority values run first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    bool isScheduledUpdate() const;
    virtual void update(float dt);
    // interval 0 means every step; repeat is the number of extra runs (REPEAT_FOREVER for ever).
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu - 1;
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses/resumes this node's actions, schedules and event listeners (not its children's).
    // An explicit pause outlasts leaving and re-entering the scene; only resume() lifts it.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- drawing ------------------------------------------------------------------------
    // Walks the subtree in drawing order: children with z < 0, this node, the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Draws this node alone, in world space given by nodeToWorld.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

    // Draw-order index of the last traversal by the event dispatcher (higher = drawn later).
    int getEventPriorityIndex() const { return eventPriorityIndex_; }
    void setEventPriorityIndex(int index) { eventPriorityIndex_ = index; }

protected:
    // Called after a child was added or removed, or the children were reordered.
    virtual void onChildrenChanged() {}

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void placeInOrder(Node* child);
    bool targetsPaused() const { return !running_ || paused_; }

    Node* parent_ = nullptr;
    // Kept sorted at all times by (local z-order, order of arrival).
    std::vector<Node*> children_;
    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    Vec3 rotation3D_;
    bool ignoreAnchorPointForPosition_ = false;
    bool visible_ = true;

    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_ = Color3B::WHITE, displayedColor_ = Color3B::WHITE;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;

    bool running_ = false;
    bool paused_ = false;
    int eventPriorityIndex_ = 0;
};

using NodePtr = RefPtr<Node>;

} // namespace engine
