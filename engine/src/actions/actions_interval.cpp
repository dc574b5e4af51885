/*
 * Changes a node over time and combines such changes into larger ones. The simple actions read the
 * node's state in startWithTarget and, in update, set a value for a progress t from 0 to 1.
 * Sequence, Spawn, Repeat and the eases keep the only running clock and hand their inner actions a
 * progress through update, while RepeatForever steps its inner action instead. An inner action
 * goes through startWithTarget, update and stop in that order, and may then be started again.
 */
#include "engine/actions/actions_interval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/scene/scheduler.h"

namespace engine {
namespace {

// Rounds to the nearest value, so 255 to 0 at t = 0.5 gives 128. t has to stay within 0 to 1, or
// the result may not fit a byte.
uint8_t lerpByte(uint8_t from, uint8_t to, float t)
{
    return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}

float longestDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    float longest = 0;
    for (const auto& a : actions) longest = std::max(longest, a->getDuration());
    return longest;
}

} // namespace

// --- DelayTime --------------------------------------------------------------------------

RefPtr<DelayTime> DelayTime::create(float duration)
{
    auto action = makeRef<DelayTime>();
    action->setDuration(duration);
    return action;
}

// Nothing to change: the time passes in the elapsed count of this action or of the composite
// around it.
void DelayTime::update(float) {}

// --- moves ------------------------------------------------------------------------------

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta)
{
    auto action = makeRef<MoveBy>();
    action->setDuration(duration);
    action->delta_ = delta;
    return action;
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// Example: a move by 100 from x = 0 sets x to 50 at t = 0.5. If something else then moves the node
// to 60, the start becomes 10 and t = 0.6 gives 70. This is how two moves can run on one node and
// add up.
void MoveBy::update(float t)
{
    // Whatever moved the node since our last step is kept: it shifts our path.
    start_ += target_->getPosition() - previous_;
    previous_ = start_ + delta_ * t;
    target_->setPosition(previous_);
}

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& position)
{
    auto action = makeRef<MoveTo>();
    action->setDuration(duration);
    action->end_ = position;
    return action;
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // start_ is known only once the base class has read the position, so the offset is worked out
    // here and not in create. It stays fixed afterwards: a shift from outside also shifts the end
    // point.
    delta_ = end_ - start_;
}

RefPtr<JumpBy> JumpBy::create(float duration, const Vec2& delta, float height, int jumps)
{
    auto action = makeRef<JumpBy>();
    action->setDuration(duration);
    action->delta_ = delta;
    action->height_ = height;
    // With 0 jumps the hop stays 0 and the node travels in a straight line.
    action->jumps_ = std::max(0, jumps);
    return action;
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// hop is the progress within the current jump, and 4 * hop * (1 - hop) is a parabola that is 0 at
// both ends and 1 in the middle. With 2 jumps, t = 0.25 gives hop 0.5 and the full height, and t =
// 0.5 gives hop 0, back on the path. previous_ includes the lift, so the next update does not take
// the jump itself for a movement from outside.
void JumpBy::update(float t)
{
    float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    float lift = height_ * 4 * hop * (1 - hop);
    start_ += target_->getPosition() - previous_;
    previous_ = start_ + Vec2(delta_.x * t, delta_.y * t + lift);
    target_->setPosition(previous_);
}

// --- scale ------------------------------------------------------------------------------

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto action = makeRef<ScaleTo>();
    action->setDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return action;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

// Written from the start values alone, unlike the moves: a scale set by other code during the
// action is overwritten at the next update.
void ScaleTo::update(float t)
{
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

RefPtr<ScaleBy> ScaleBy::create(float duration, float factorX, float factorY)
{
    auto action = makeRef<ScaleBy>();
    action->setDuration(duration);
    action->factorX_ = factorX;
    action->factorY_ = factorY;
    return action;
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    // The factors apply to the scale found at the start, so a node at 2 with factor 1.5 ends at 3.
    // Repeating the action multiplies again.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// --- rotation ---------------------------------------------------------------------------

RefPtr<RotateTo> RotateTo::create(float duration, float degrees)
{
    auto action = makeRef<RotateTo>();
    action->setDuration(duration);
    action->end_ = degrees;
    return action;
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Turns the shorter way round. From 350 to 10 the difference is -340, corrected to 20, so the
    // node turns on to 370 instead of going back. fmod leaves the start between -360 and 360,
    // which makes one correction enough for an end_ from -180 to 180.
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = end_ - start_;
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) { target_->setRotation(start_ + diff_ * t); }

RefPtr<RotateBy> RotateBy::create(float duration, float degrees)
{
    auto action = makeRef<RotateBy>();
    action->setDuration(duration);
    action->delta_ = degrees;
    return action;
}

// The angle is not reduced as in RotateTo, so a turn by 720 really makes two full turns.
void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) { target_->setRotation(start_ + delta_ * t); }

RefPtr<RotateBy3D> RotateBy3D::create(float duration, const Vec3& degrees)
{
    auto action = makeRef<RotateBy3D>();
    action->setDuration(duration);
    action->delta_ = degrees;
    return action;
}

void RotateBy3D::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation3D();
}

void RotateBy3D::update(float t)
{
    target_->setRotation3D({start_.x + delta_.x * t, start_.y + delta_.y * t, start_.z + delta_.z * t});
}

// --- opacity and colour -----------------------------------------------------------------

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity)
{
    auto action = makeRef<FadeTo>();
    action->setDuration(duration);
    action->to_ = opacity;
    return action;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) { target_->setOpacity(lerpByte(from_, to_, t)); }

RefPtr<FadeIn> FadeIn::create(float duration)
{
    auto action = makeRef<FadeIn>();
    action->setDuration(duration);
    // Only the goal is set. The fade begins at the opacity the node has when the action starts, so
    // a node that should appear from nothing must be at 0 by then.
    action->to_ = 255;
    return action;
}

RefPtr<FadeOut> FadeOut::create(float duration)
{
    auto action = makeRef<FadeOut>();
    action->setDuration(duration);
    action->to_ = 0;
    return action;
}

RefPtr<TintTo> TintTo::create(float duration, const Color3B& color)
{
    auto action = makeRef<TintTo>();
    action->setDuration(duration);
    action->to_ = color;
    return action;
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t)
{
    target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

// --- Sequence ---------------------------------------------------------------------------

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions)
{
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

// Null entries, such as the result of Animate::create without an animation, are dropped. ends_
// holds the time at which each action ends, counted from the start of the sequence: durations 0.5,
// 1 and 0.25 give 0.5, 1.5 and 1.75.
RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions)
{
    auto sequence = makeRef<Sequence>();
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    double end = 0;
    for (const auto& a : actions) {
        end += a->getDuration();
        sequence->ends_.push_back(end);
    }
    sequence->setDuration(static_cast<float>(end));
    sequence->actions_ = std::move(actions);
    return sequence;
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // No inner action is started yet. Each one starts when its turn comes, so that it reads the
    // node as the actions before it left it; a MoveTo started here would measure its path from the
    // wrong place.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop()
{
    // Actions before current_ were stopped as they finished and later ones never started, so at
    // most one needs stopping.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// One call may pass several ends. With durations 0.5, 0 and 1, an update at time 0.6 finishes the
// first two, each with a final update(1), then starts the third and gives it 0.1. An action
// skipped by a long frame thus still has its full effect, and callbacks run in order.
void Sequence::update(float t)
{
    double time = static_cast<double>(t) * getDuration();
    // At the end everything left is finished whatever the times say, so rounding in the float
    // duration cannot leave the last action short.
    bool finishing = t >= 1;
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_].get();
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        double end = ends_[current_];
        if (finishing || time + Scheduler::TIME_EPSILON >= end) {
            action->update(1);
            action->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        // Not zero here: an action without length ends when the one before it does, so the branch
        // above has already finished it.
        double duration = action->getDuration();
        action->update(std::clamp(static_cast<float>((time - (end - duration)) / duration), 0.0f, 1.0f));
        break;
    }
}

// --- Spawn ------------------------------------------------------------------------------

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions)
{
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions)
{
    auto spawn = makeRef<Spawn>();
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    spawn->setDuration(longestDuration(actions));
    spawn->actions_ = std::move(actions);
    return spawn;
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Sizes the flags that update and stop index, so this has to run before either.
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop()
{
    // Finished actions were stopped in update; stopping them again would repeat effects such as
    // Animate putting back the original frame.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

// Each action runs on its own length and not on that of the longest. With durations 1 and 2, time
// 1.5 finds the first finished and gives the second 0.75. An action without length finishes at the
// first update, before the division.
void Spawn::update(float t)
{
    double time = static_cast<double>(t) * getDuration();
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i].get();
        double duration = action->getDuration();
        if (t >= 1 || time + Scheduler::TIME_EPSILON >= duration) {
            finished_[i] = true;
            action->update(1);
            action->stop();
        } else {
            action->update(static_cast<float>(time / duration));
        }
    }
}

// --- Repeat -----------------------------------------------------------------------------

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times)
{
    if (!action) return nullptr;
    auto repeat = makeRef<Repeat>();
    repeat->setDuration(action->getDuration() * static_cast<float>(times));
    repeat->inner_ = std::move(action);
    repeat->times_ = times;
    return repeat;
}

void Repeat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop()
{
    // Once the last run is over the inner action is already stopped. With 0 times it was never
    // started.
    if (completed_ < times_) inner_->stop();
    ActionInterval::stop();
}

// With 3 runs of 0.5, time 1.2 makes 2 runs due: both are completed, the third is started and gets
// (1.2 - 1) / 0.5 = 0.4. An inner action without length has all its runs due at once, so the
// division below is never reached with zero.
void Repeat::update(float t)
{
    double each = inner_->getDuration();
    double time = static_cast<double>(t) * getDuration();
    unsigned due = times_;
    if (t < 1 && each > 0)
        due = std::min<unsigned>(times_, static_cast<unsigned>(std::floor((time + Scheduler::TIME_EPSILON) / each)));
    while (completed_ < due) {
        inner_->update(1);
        inner_->stop();
        // Restarting reads the node afresh, so relative actions add up: a MoveBy of 10 repeated 3
        // times moves 30.
        if (++completed_ < times_) inner_->startWithTarget(target_);
    }
    if (completed_ < times_)
        inner_->update(std::clamp(static_cast<float>((time - completed_ * each) / each), 0.0f, 1.0f));
}

// --- RepeatForever ----------------------------------------------------------------------

RefPtr<RepeatForever> RepeatForever::create(RefPtr<ActionInterval> action)
{
    if (!action) return nullptr;
    auto repeat = makeRef<RepeatForever>();
    repeat->inner_ = std::move(action);
    return repeat;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop()
{
    inner_->stop();
    ActionInterval::stop();
}

// The inner action keeps its own clock. Time beyond its end is carried into the next run, so the
// loop does not drift: a run of 0.5 that has reached 0.52 restarts and is stepped by 0.02 at once.
void RepeatForever::step(float dt)
{
    inner_->step(dt);
    if (!inner_->isDone()) return;
    // A zero-length action restarts once per step rather than spinning within it.
    double overshoot = inner_->getElapsed() - inner_->getDuration();
    // The overshoot must be read before this restart, which sets the elapsed time back to 0.
    inner_->stop();
    inner_->startWithTarget(target_);
    if (inner_->getDuration() > 0) inner_->step(static_cast<float>(overshoot));
}

// Empty because step drives the inner action directly.
void RepeatForever::update(float) {}

// --- easing -----------------------------------------------------------------------------

RefPtr<EaseIn> EaseIn::create(RefPtr<ActionInterval> action, float rate)
{
    if (!action) return nullptr;
    auto ease = makeRef<EaseIn>();
    ease->setDuration(action->getDuration());
    ease->inner_ = std::move(action);
    ease->rate_ = rate;
    return ease;
}

void EaseIn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseIn::stop()
{
    inner_->stop();
    ActionInterval::stop();
}

// With rate 2, t = 0.5 becomes 0.25: a slow start that catches up later. For a positive rate 0 and
// 1 stay as they are, so the inner action begins and ends on time.
void EaseIn::update(float t) { inner_->update(std::pow(t, rate_)); }

RefPtr<EaseOut> EaseOut::create(RefPtr<ActionInterval> action, float rate)
{
    if (!action) return nullptr;
    auto ease = makeRef<EaseOut>();
    ease->setDuration(action->getDuration());
    ease->inner_ = std::move(action);
    ease->rate_ = rate;
    return ease;
}

void EaseOut::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseOut::stop()
{
    inner_->stop();
    ActionInterval::stop();
}

// The inverse curve of EaseIn: with rate 2, t = 0.25 becomes 0.5, fast at first and slowing
// towards the end. The rate must not be 0.
void EaseOut::update(float t) { inner_->update(std::pow(t, 1 / rate_)); }

} // namespace engine
