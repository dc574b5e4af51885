#pragma once
// Actions change a node over time (move, fade, ...) or at one instant (call, hide, ...). The
// action manager steps every running action once per frame, before any other update.
//
// Timing rule: an action that is running when a step begins is advanced by that step's whole dt,
// so at a fixed step of 1/60 s an action of duration d started before step 1 finishes on step
// ceil(d * 60). An action started while a step is under way (from an update, a callback or a
// call-function action) is first advanced in the next step. Deadlines are met with an epsilon of
// Scheduler::TIME_EPSILON, so float step sums never cost an extra frame.
//
// Stopping actions is safe at any time. An action that is being stepped when it is removed (a
// call-function action that stops its own sequence, or removes its node) finishes the current
// step: instant actions that fall on the same boundary still run, which lets a sequence remove
// its node and then report that it did. A removed action is never stepped again.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Binds the action to its node and resets its progress.
    virtual void startWithTarget(Node* target);
    // Called once when the action has finished.
    virtual void stop();
    virtual bool isDone() const = 0;
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies the state at progress t in [0, 1].
    virtual void update(float t) = 0;

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;

private:
    int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    void setDuration(float duration) { duration_ = duration > 0 ? duration : 0; }

private:
    float duration_ = 0;
};

// Takes no time: its whole effect happens in update(1).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

private:
    bool done_ = false;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    // Seconds since start; may pass the duration by the last step's overshoot.
    double getElapsed() const { return elapsed_; }

protected:
    // Progress in [0, 1] with the deadline epsilon applied.
    float progress() const;

private:
    double elapsed_ = 0;
};

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (startWithTarget is called here). An action instance runs
    // on one target at a time. Paused targets keep their actions without stepping them.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // The first action with the tag / every action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One step of every running action; finished actions are stopped and dropped.
    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        bool fresh;    // added during the step under way; first stepped in the next one
        bool removed;
    };
    struct Element {
        Node* target;
        std::vector<Entry> actions;
        bool paused;
    };

    Element* find(const Node* target) const;
    void compact();

    std::vector<std::unique_ptr<Element>> elements_; // in the order targets got their first action
    std::unordered_map<const Node*, Element*> byTarget_;
    bool updating_ = false;
};

} // namespace engine
