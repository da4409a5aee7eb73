#pragma once
// Per-frame updates and keyed timers, ticked once a frame by the Director.
//
// A target (usually a node) owns at most one per-frame update and any number of timers, each
// named by a key. Two independent things hold a target's callbacks:
//  - pauseTarget/resumeTarget: an explicit pause. It holds the callbacks the target has at that
//    moment; callbacks scheduled later start running.
//  - setTargetSuspended: what nodes use while they are off the stage. A suspended callback that
//    is also paused stays held when the suspension ends, so an explicit pause survives a trip off
//    and back onto the stage.
// Callbacks may schedule, unschedule, pause or resume anything (themselves included) while the
// tick runs: removals take effect at once, additions from the next tick on.

#include "base/ref.h"

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit {

/// A scheduled callback; receives the seconds since its previous call (or since it was scheduled).
using SchedulerFunc = std::function<void(float dt)>;

class Scheduler {
public:
    /// The repeat count of a timer that runs until it is unscheduled.
    static constexpr unsigned int kRepeatForever = UINT_MAX;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Schedules (or replaces) the timer key of target. It is first called after delay seconds
    /// (after interval seconds when delay is 0), then every interval seconds (0 = every frame),
    /// repeat + 1 times in all; kRepeatForever calls it until it is unscheduled. A suspended timer
    /// waits for setTargetSuspended(target, false).
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, unsigned int repeat,
                  float delay, bool suspended, const std::string& key);
    /// Schedules (or replaces) a timer called every interval seconds until unscheduled.
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, bool suspended,
                  const std::string& key);
    /// Stops the timer key of target (safe from inside any callback).
    void unschedule(const std::string& key, Ref* target);
    /// Whether target has the timer key (one scheduled during this tick counts).
    bool isScheduled(const std::string& key, Ref* target) const;

    /// Gives target a per-frame update (replacing its previous one). Updates run before timers,
    /// lower priority values first, equal ones in the order they were scheduled.
    void scheduleUpdate(const SchedulerFunc& callback, Ref* target, int priority, bool suspended);
    /// Removes the per-frame update of target.
    void unscheduleUpdate(Ref* target);
    /// Whether target has a per-frame update.
    bool hasUpdate(Ref* target) const;

    /// Removes the update and every timer of target.
    void unscheduleAllForTarget(Ref* target);
    /// Removes every update and timer of every target.
    void unscheduleAll();

    /// Holds every callback target has now.
    void pauseTarget(Ref* target);
    /// Releases the callbacks of target held by pauseTarget.
    void resumeTarget(Ref* target);
    /// Whether some callback of target is held by pauseTarget.
    bool isTargetPaused(Ref* target) const;
    /// Suspends or wakes every callback target has (nodes: off or on the stage).
    void setTargetSuspended(Ref* target, bool suspended);

    /// One tick: updates, then timers, with dt seconds. Not re-entrant.
    void update(float dt);

    /// The number of live timers and updates (benchmarks, tests).
    size_t getCallbackCount() const;

private:
    // Names of finished timers kept for new ones (their storage), at most kSpareKeys.
    static constexpr size_t kSpareKeys = 32;
    std::vector<std::string> spareKeys_;
    struct Entry {
        Ref* target = nullptr;
        std::string key;        // empty for the per-frame update
        SchedulerFunc callback;
        bool isUpdate = false;
        int priority = 0;
        float interval = 0.f;
        float delay = 0.f;
        unsigned int repeat = 0;
        unsigned int timesExecuted = 0;
        double elapsed = 0.0;    // towards the next call
        double sinceLast = 0.0;  // passed to the callback
        bool useDelay = false;
        bool paused = false;
        bool suspended = false;
        bool removed = false;
    };

    Entry* find(Ref* target, const std::string& key, bool isUpdate);
    const Entry* find(Ref* target, const std::string& key, bool isUpdate) const;
    void add(Entry&& e);
    void markRemoved(Entry& e);
    void compact();
    void runTimer(Entry& e, float dt);
    template <typename F>
    void forEachOfTarget(Ref* target, F&& f);

    std::vector<Entry> updates_;  // sorted by priority, then scheduling order
    std::vector<Entry> timers_;   // in scheduling order
    std::vector<Entry> pending_;  // scheduled during a tick
    // Live entries per target. A count that drops to 0 stays (timers come and go on the same
    // nodes in steady play, and a new key would allocate); compact() sweeps zeros once many gather.
    std::unordered_map<Ref*, unsigned> liveCount_;
    std::vector<Entry> sparePending_;  // capacity reused by compact()
    bool ticking_ = false;
    bool dirty_ = false;
};

}  // namespace kit
