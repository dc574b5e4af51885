/*
 * Changes a node in one go: runs a callback, shows, hides, places, removes or mirrors it. The
 * create functions just store parameters; the change happens in update, called by
 * ActionInstant::step or by a composite such as Sequence, and needs the target_ set by
 * startWithTarget.
 */
#include "engine/actions/actions_instant.h"

#include "engine/scene/node.h"
#include "engine/sprites/flippable.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> callback)
{
    auto action = makeRef<CallFunc>();
    action->callback_ = std::move(callback);
    return action;
}

void CallFunc::update(float)
{
    if (callback_) callback_();
}

RefPtr<Show> Show::create() { return makeRef<Show>(); }

void Show::update(float) { target_->setVisible(true); }

RefPtr<Hide> Hide::create() { return makeRef<Hide>(); }

void Hide::update(float) { target_->setVisible(false); }

RefPtr<Place> Place::create(const Vec2& position)
{
    auto action = makeRef<Place>();
    action->position_ = position;
    return action;
}

void Place::update(float) { target_->setPosition(position_); }

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup)
{
    auto action = makeRef<RemoveSelf>();
    action->cleanup_ = cleanup;
    return action;
}

// This may drop the parent's reference to the node; ActionManager::update holds its own until the
// step is over.
void RemoveSelf::update(float) { target_->removeFromParentAndCleanup(cleanup_); }

RefPtr<FlipX> FlipX::create(bool flipped)
{
    auto action = makeRef<FlipX>();
    action->flipped_ = flipped;
    return action;
}

void FlipX::update(float)
{
    // A target that is not Flippable is left as it is, and the action still finishes.
    if (auto* flippable = dynamic_cast<Flippable*>(target_)) flippable->setFlippedX(flipped_);
}

RefPtr<FlipY> FlipY::create(bool flipped)
{
    auto action = makeRef<FlipY>();
    action->flipped_ = flipped;
    return action;
}

void FlipY::update(float)
{
    if (auto* flippable = dynamic_cast<Flippable*>(target_)) flippable->setFlippedY(flipped_);
}

} // namespace engine
