#pragma once
// The per-frame scheduler. Two kinds of work run in every step:
//  - update targets, called once per step in priority order (lower first, ties in the order
//    they were scheduled); the action manager runs at PRIORITY_SYSTEM, before everything else;
//  - timed callbacks keyed by (target, key), with an interval, a repeat count and a delay.
// Anything may be scheduled or unscheduled from inside a callback: removals take effect at once
// (a removed entry is never called again, not even later in the same step), additions are first
// called in the next step.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu - 1;
    // Fixed steps of 1/60 s do not add up exactly in float; a deadline this close counts as met,
    // so that 0.2 s is exactly 12 steps.
    static constexpr float TIME_EPSILON = 1e-4f;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs one step: update targets first, then timed callbacks (in the order they were made).
    void update(float dt);

    // Per-step update of a target. Scheduling a target again replaces its callback and priority.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);
    bool isScheduledUpdate(void* target) const;

    // interval 0 runs every step. repeat = number of runs after the first (REPEAT_FOREVER for
    // ever). The first run comes once `delay` has elapsed when delay > 0, otherwise once
    // `interval` has. The callback receives the time since its previous run (or since it was
    // scheduled). Scheduling an existing (target, key) again restarts it with the new settings.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key)
    {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0, paused, key);
    }
    void scheduleOnce(Callback callback, void* target, float delay, bool paused, const std::string& key)
    {
        schedule(std::move(callback), target, 0, 0, delay, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    // Removes the target's timed callbacks (not its update).
    void unscheduleAllCallbacksForTarget(void* target);
    // Removes the target's update and timed callbacks.
    void unscheduleAllForTarget(void* target);
    // Removes everything, system entries included.
    void unscheduleAll();

    // Paused entries keep their accumulated time and are skipped until resumed.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    // True when the target has entries and all of them are paused.
    bool isTargetPaused(void* target) const;

private:
    struct UpdateEntry {
        void* target;
        int priority;
        uint64_t order;
        Callback callback;
        bool paused;
        bool removed;
    };
    struct Timer {
        void* target;
        std::string key;
        Callback callback;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed;
        unsigned runs;
        bool paused;
        bool removed;
    };

    UpdateEntry* findUpdate(void* target);
    const UpdateEntry* findUpdate(void* target) const;
    Timer* findTimer(const std::string& key, void* target);
    const Timer* findTimer(const std::string& key, void* target) const;
    void runTimer(Timer& timer, float dt);
    void collectRemoved();
    void mergePending();

    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    // Entries made while a step runs wait here until the step is over.
    std::vector<UpdateEntry> pendingUpdates_;
    std::vector<Timer> pendingTimers_;
    uint64_t nextOrder_ = 0;
    bool updating_ = false;
};

} // namespace engine
