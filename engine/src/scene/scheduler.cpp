/*
 * Calls per-frame updates in order of priority, then timers in the order they were added. Entries
 * are filed under a target address, timers under a key as well. While update() walks the lists,
 * removals only set a flag and additions wait in the pending lists; afterwards the flagged entries
 * are erased and the pending ones merged. Something scheduled from a callback therefore first runs
 * in the next update.
 */
#include "engine/scene/scheduler.h"

#include <algorithm>
#include <utility>

namespace engine {

// Not to be called from a callback: the inner call would clear updating_ and erase entries the
// outer loop still refers to.
void Scheduler::update(float dt)
{
    updating_ = true;
    // Neither list grows while the step runs (additions wait in the pending lists), so the
    // references below stay valid whatever the callbacks do.
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry& entry = updates_[i];
        if (!entry.removed && !entry.paused) entry.callback(dt);
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& timer = timers_[i];
        if (!timer.removed && !timer.paused) runTimer(timer, dt);
    }
    updating_ = false;
    collectRemoved();
    mergePending();
}

// Runs the callback at most once per update, however long dt was; time left over makes later
// updates catch up. With an interval of 1 and steps of 0.4 it fires at 1.2, passes 1.2 to the
// callback and keeps 0.2.
void Scheduler::runTimer(Timer& timer, float dt)
{
    timer.elapsed += dt;
    // The delay replaces the interval for the first run only. Without a delay the first run waits
    // a full interval.
    float due = (timer.runs == 0 && timer.delay > 0) ? timer.delay : timer.interval;
    // The epsilon lets a sum of steps that falls just short through rounding count as due.
    if (timer.elapsed + TIME_EPSILON < due) return;
    float passed = timer.elapsed;
    // Keep what is left over so that a steady interval does not drift; the epsilon may leave a
    // hair below zero, which is nothing.
    timer.elapsed = due > 0 ? std::max(0.0f, timer.elapsed - due) : 0.0f;
    // repeat counts the runs after the first: with a repeat of 2 the timer is marked at its third
    // run, as 3 > 2.
    ++timer.runs;
    // Marked before the call, so that the callback may schedule the same key again.
    if (timer.repeat != REPEAT_FOREVER && timer.runs > timer.repeat) timer.removed = true;
    timer.callback(passed);
}

// Moves entries about in memory, so callers hold it back while updating_ is set.
void Scheduler::collectRemoved()
{
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

void Scheduler::mergePending()
{
    for (UpdateEntry& entry : pendingUpdates_) {
        // Scheduled and unscheduled again within the same step.
        if (entry.removed) continue;
        // Lower numbers run first, and equal priorities keep the order in which they were
        // scheduled.
        auto at = std::upper_bound(updates_.begin(), updates_.end(), entry.priority,
                                   [](int priority, const UpdateEntry& e) { return priority < e.priority; });
        updates_.insert(at, std::move(entry));
    }
    pendingUpdates_.clear();
    for (Timer& timer : pendingTimers_)
        if (!timer.removed) timers_.push_back(std::move(timer));
    pendingTimers_.clear();
}

Scheduler::UpdateEntry* Scheduler::findUpdate(void* target)
{
    return const_cast<UpdateEntry*>(std::as_const(*this).findUpdate(target));
}

// Searches the pending list too and skips flagged entries, so callers see the result of a change
// at once, even in the middle of a step.
const Scheduler::UpdateEntry* Scheduler::findUpdate(void* target) const
{
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const UpdateEntry& e : *list)
            if (e.target == target && !e.removed) return &e;
    return nullptr;
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target)
{
    return const_cast<Timer*>(std::as_const(*this).findTimer(key, target));
}

const Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target) const
{
    for (const auto* list : {&timers_, &pendingTimers_})
        for (const Timer& t : *list)
            if (t.target == target && !t.removed && t.key == key) return &t;
    return nullptr;
}

// A target has at most one live update, so the old one goes first. During a step the old entry is
// only flagged and the new one joins at the end.
void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback)
{
    unscheduleUpdate(target);
    pendingUpdates_.push_back({target, priority, nextOrder_++, std::move(callback), paused, false});
    if (!updating_) mergePending();
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (UpdateEntry* entry = findUpdate(target)) entry->removed = true;
    if (!updating_) collectRemoved();
}

bool Scheduler::isScheduledUpdate(void* target) const { return findUpdate(target) != nullptr; }

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key)
{
    // Key and target together identify a timer, so a second one replaces the first and its count
    // and elapsed time start afresh.
    unschedule(key, target);
    // Negative times are raised to zero. An interval of zero runs the timer in every update.
    Timer timer{target, key, std::move(callback), std::max(0.0f, interval), repeat, std::max(0.0f, delay),
                0.0f, 0, paused, false};
    if (updating_)
        pendingTimers_.push_back(std::move(timer));
    else
        timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (Timer* timer = findTimer(key, target)) timer->removed = true;
    if (!updating_) collectRemoved();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const { return findTimer(key, target) != nullptr; }

void Scheduler::unscheduleAllCallbacksForTarget(void* target)
{
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target) t.removed = true;
    if (!updating_) collectRemoved();
}

// The flagged updates are erased by the collectRemoved() inside the last call.
void Scheduler::unscheduleAllForTarget(void* target)
{
    for (auto* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.target == target) e.removed = true;
    unscheduleAllCallbacksForTarget(target);
}

void Scheduler::unscheduleAll()
{
    for (auto* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list) e.removed = true;
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list) t.removed = true;
    if (!updating_) collectRemoved();
}

// Affects entries that exist now; later ones bring their own paused argument. A paused timer
// gathers no time, so it resumes with the wait it had left.
void Scheduler::pauseTarget(void* target)
{
    for (auto* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.target == target) e.paused = true;
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target) t.paused = true;
}

void Scheduler::resumeTarget(void* target)
{
    for (auto* list : {&updates_, &pendingUpdates_})
        for (UpdateEntry& e : *list)
            if (e.target == target) e.paused = false;
    for (auto* list : {&timers_, &pendingTimers_})
        for (Timer& t : *list)
            if (t.target == target) t.paused = false;
}

// True only when the target has at least one live entry and none of them is running. A target with
// nothing scheduled counts as not paused.
bool Scheduler::isTargetPaused(void* target) const
{
    bool any = false;
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const UpdateEntry& e : *list)
            if (e.target == target && !e.removed) {
                if (!e.paused) return false;
                any = true;
            }
    for (const auto* list : {&timers_, &pendingTimers_})
        for (const Timer& t : *list)
            if (t.target == target && !t.removed) {
                if (!t.paused) return false;
                any = true;
            }
    return any;
}

} // namespace engine
