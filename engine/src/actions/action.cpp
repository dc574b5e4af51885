#include "engine/actions/action.h"

#include <algorithm>

#include "engine/scene/node.h"
#include "engine/scene/scheduler.h"

namespace engine {

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

void ActionInstant::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float)
{
    done_ = true;
    update(1);
}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    elapsed_ = 0;
}

bool ActionInterval::isDone() const { return elapsed_ + Scheduler::TIME_EPSILON >= getDuration(); }

void ActionInterval::step(float dt)
{
    elapsed_ += dt;
    update(progress());
}

float ActionInterval::progress() const
{
    if (isDone()) return 1;
    return std::clamp(static_cast<float>(elapsed_ / getDuration()), 0.0f, 1.0f);
}

ActionManager::Element* ActionManager::find(const Node* target) const
{
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        elements_.push_back(std::make_unique<Element>(Element{target, {}, paused}));
        element = elements_.back().get();
        byTarget_[target] = element;
    }
    element->actions.push_back({RefPtr<Action>::share(action), updating_, false});
    action->startWithTarget(target);
}

void ActionManager::compact()
{
    // Dropping an action can drop the last reference to a node, whose destructor stops its
    // actions and so comes back here: the removed actions die only once the lists are settled.
    std::vector<RefPtr<Action>> released;
    for (auto& element : elements_) {
        for (Entry& e : element->actions)
            if (e.removed) released.push_back(std::move(e.action));
        std::erase_if(element->actions, [](const Entry& e) { return e.removed; });
        for (Entry& e : element->actions) e.fresh = false;
        if (element->actions.empty()) byTarget_.erase(element->target);
    }
    std::erase_if(elements_, [](const std::unique_ptr<Element>& e) { return e->actions.empty(); });
    released.clear();
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    for (auto& element : elements_)
        for (Entry& e : element->actions)
            if (e.action.get() == action && !e.removed) e.removed = true;
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Element* element = find(target);
    if (!element) return;
    for (Entry& e : element->actions) e.removed = true;
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Element* element = find(target);
    if (!element) return;
    for (Entry& e : element->actions)
        if (!e.removed && e.action->getTag() == tag) {
            e.removed = true;
            break;
        }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    Element* element = find(target);
    if (!element) return;
    for (Entry& e : element->actions)
        if (!e.removed && e.action->getTag() == tag) e.removed = true;
    if (!updating_) compact();
}

void ActionManager::removeAllActions()
{
    for (auto& element : elements_)
        for (Entry& e : element->actions) e.removed = true;
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    Element* element = find(target);
    if (!element) return nullptr;
    for (const Entry& e : element->actions)
        if (!e.removed && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    Element* element = find(target);
    if (!element) return 0;
    return static_cast<size_t>(
        std::count_if(element->actions.begin(), element->actions.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionManager::pauseTarget(Node* target)
{
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    Element* element = find(target);
    if (!element || !element->paused) return;
    element->paused = false;
    // Resumed in the middle of a step (a node added by a call-function action), the actions
    // wait for the next step like new ones, whichever side of the walk the target is on.
    if (updating_)
        for (Entry& e : element->actions) e.fresh = true;
}

void ActionManager::update(float dt)
{
    updating_ = true;
    // Elements made during the step are appended and hold only fresh actions, so walking by
    // index over a growing list is both safe and correct.
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* element = elements_[i].get();
        auto live = [](const Entry& e) { return !e.removed && !e.fresh; };
        if (element->paused || std::none_of(element->actions.begin(), element->actions.end(), live)) continue;
        // The node may lose its last owner during the step (an action that removes it).
        RefPtr<Node> holdTarget = RefPtr<Node>::share(element->target);
        for (size_t j = 0; j < element->actions.size() && !element->paused; ++j) {
            if (!live(element->actions[j])) continue;
            RefPtr<Action> action = element->actions[j].action;
            action->step(dt);
            // The list may have grown during the step; index again.
            Entry& entry = element->actions[j];
            if (!entry.removed && action->isDone()) {
                entry.removed = true;
                action->stop();
            }
        }
    }
    updating_ = false;
    compact();
}

} // namespace engine
