#include "core/scheduler.h"

#include "base/log.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kit {

namespace {
// Frame steps are 1/60 s in float; a small slack keeps "0.1 s = 6 frames" exact despite rounding.
constexpr double kTimeSlack = 1e-6;
/// How many targets may keep a zero count before compact() sweeps them out.
constexpr size_t kSweepZeroCountsAt = 512;
}  // namespace

Scheduler::Scheduler() {
    // Room for the timers of a busy screen, so scheduling in play does not grow the lists.
    timers_.reserve(64);
    pending_.reserve(64);
    sparePending_.reserve(64);
    // And a few names' worth of storage for the first timers.
    spareKeys_.reserve(kSpareKeys);
    for (int i = 0; i < 8; ++i) {
        spareKeys_.emplace_back();
        spareKeys_.back().reserve(48);
    }
}

Scheduler::~Scheduler() = default;

// Covers pending_ as well, so a pause or removal also reaches entries added earlier in the same
// tick. f must not add entries, since that could move the list being walked.
template <typename F>
void Scheduler::forEachOfTarget(Ref* target, F&& f) {
    for (auto* list : {&updates_, &timers_, &pending_})
        for (Entry& e : *list)
            if (!e.removed && e.target == target) f(e);
}

// A target has at most one update entry, so the key counts only for timers. The pointer returned
// holds only until the lists next change through add() or compact().
Scheduler::Entry* Scheduler::find(Ref* target, const std::string& key, bool isUpdate) {
    for (auto* list : {&updates_, &timers_, &pending_})
        for (Entry& e : *list)
            if (!e.removed && e.target == target && e.isUpdate == isUpdate && (isUpdate || e.key == key))
                return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(Ref* target, const std::string& key, bool isUpdate) const {
    return const_cast<Scheduler*>(this)->find(target, key, isUpdate);
}

void Scheduler::markRemoved(Entry& e) {
    // Keeps a second removal of the same entry from lowering the count twice.
    if (e.removed) return;
    e.removed = true;
    dirty_ = true;
    auto it = liveCount_.find(e.target);
    if (it != liveCount_.end() && it->second > 0) --it->second;
}

// Counts the entry at once, even when it must wait in pending_ for the tick to end.
void Scheduler::add(Entry&& e) {
    ++liveCount_[e.target];
    if (ticking_) {
        pending_.push_back(std::move(e));
    } else if (e.isUpdate) {
        // Lower priorities run first, and equal ones in the order they were added: with 0, 0, 5 in
        // the list, a new 0 goes in just before the 5.
        auto pos = std::upper_bound(updates_.begin(), updates_.end(), e.priority,
                                    [](int p, const Entry& x) { return p < x.priority; });
        updates_.insert(pos, std::move(e));
    } else {
        timers_.push_back(std::move(e));
    }
}

void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval,
                         unsigned int repeat, float delay, bool suspended, const std::string& key) {
    if (!callback || !target) {
        log("Scheduler: schedule of '%s' without a callback or target ignored", key.c_str());
        return;
    }
    // A timer scheduled again starts afresh; its pause state carries over.
    bool paused = false;
    if (Entry* old = find(target, key, false)) {
        paused = old->paused;
        markRemoved(*old);
    }
    Entry e;
    e.target = target;
    // A name's storage from a timer that is gone: a timer scheduled at every landing does not
    // touch the heap once warm.
    if (!spareKeys_.empty()) {
        e.key = std::move(spareKeys_.back());
        spareKeys_.pop_back();
    }
    e.key.assign(key);
    e.callback = callback;
    e.interval = std::max(0.f, interval);
    e.delay = std::max(0.f, delay);
    e.repeat = repeat;
    e.useDelay = delay > 0.f;
    e.paused = paused;
    e.suspended = suspended;
    add(std::move(e));
}

void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval, bool suspended,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.f, suspended, key);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Entry* e = find(target, key, false)) markRemoved(*e);
    if (!ticking_) compact();
}

bool Scheduler::isScheduled(const std::string& key, Ref* target) const {
    return find(target, key, false) != nullptr;
}

void Scheduler::scheduleUpdate(const SchedulerFunc& callback, Ref* target, int priority,
                               bool suspended) {
    if (!callback || !target) return;
    bool paused = false;
    if (Entry* old = find(target, "", true)) {
        paused = old->paused;
        markRemoved(*old);
    }
    Entry e;
    e.target = target;
    e.callback = callback;
    e.isUpdate = true;
    e.priority = priority;
    // The pause state comes from the old entry, but the suspended state from the caller's
    // argument.
    e.paused = paused;
    e.suspended = suspended;
    if (!ticking_) compact();  // the old entry must not keep its place in the order
    add(std::move(e));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    if (Entry* e = find(target, "", true)) markRemoved(*e);
    if (!ticking_) compact();
}

bool Scheduler::hasUpdate(Ref* target) const { return find(target, "", true) != nullptr; }

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto live = liveCount_.find(target);
    if (live == liveCount_.end() || live->second == 0) return;  // the common case: nothing to do
    // markRemoved lowers the count but leaves the map's entry in place at zero, so the iterator
    // found above is not disturbed.
    forEachOfTarget(target, [this](Entry& e) { markRemoved(e); });
    if (!ticking_) compact();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&updates_, &timers_, &pending_})
        for (Entry& e : *list) markRemoved(e);
    if (!ticking_) compact();
}

// Marks only the entries that exist now; a timer added later under a new key starts unpaused. A
// paused timer gathers no time, so after resuming it waits out what was left of its interval.
void Scheduler::pauseTarget(Ref* target) {
    if (liveCount_.count(target)) forEachOfTarget(target, [](Entry& e) { e.paused = true; });
}

void Scheduler::resumeTarget(Ref* target) {
    if (liveCount_.count(target)) forEachOfTarget(target, [](Entry& e) { e.paused = false; });
}

// True as soon as one entry is paused, and false for a target without entries.
bool Scheduler::isTargetPaused(Ref* target) const {
    bool paused = false;
    const_cast<Scheduler*>(this)->forEachOfTarget(target, [&](Entry& e) { paused |= e.paused; });
    return paused;
}

// Kept apart from the pause flag: an entry runs only when both are off, so resumeTarget does not
// lift a suspension.
void Scheduler::setTargetSuspended(Ref* target, bool suspended) {
    if (liveCount_.count(target))
        forEachOfTarget(target, [suspended](Entry& e) { e.suspended = suspended; });
}

size_t Scheduler::getCallbackCount() const {
    size_t n = 0;
    for (const auto& kv : liveCount_) n += kv.second;
    return n;
}

void Scheduler::compact() {
    if (ticking_) return;
    if (dirty_) {
        auto dead = [](const Entry& e) { return e.removed; };
        if (spareKeys_.capacity() < kSpareKeys) spareKeys_.reserve(kSpareKeys);
        for (std::vector<Entry>* list : {&timers_, &pending_})
            for (Entry& e : *list)
                if (e.removed && e.key.capacity() > std::string().capacity() && spareKeys_.size() < kSpareKeys)
                    spareKeys_.push_back(std::move(e.key));
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(), dead), pending_.end());
        dirty_ = false;
        if (liveCount_.size() > kSweepZeroCountsAt) {
            for (auto it = liveCount_.begin(); it != liveCount_.end();)
                it = it->second == 0 ? liveCount_.erase(it) : std::next(it);
        }
    }
    if (!pending_.empty()) {
        std::vector<Entry> incoming;
        incoming.swap(pending_);
        pending_.swap(sparePending_);  // empty, with the capacity of earlier ticks
        for (Entry& e : incoming) {
            --liveCount_[e.target];  // add() counts it again
            add(std::move(e));
        }
        incoming.clear();
        if (incoming.capacity() > sparePending_.capacity()) sparePending_.swap(incoming);
    }
}

// Advances one timer by dt and calls it at most once. elapsed measures towards the next call,
// while sinceLast is the time handed to the callback, including any start delay.
void Scheduler::runTimer(Entry& e, float dt) {
    e.elapsed += dt;
    e.sinceLast += dt;
    const double due = e.useDelay ? e.delay : e.interval;
    if (e.elapsed + kTimeSlack < due) return;

    if (e.useDelay) {
        // Time beyond the delay counts towards the first interval: a delay of 0.5 s reached at
        // 0.52 s leaves 0.02 s.
        e.elapsed -= e.delay;
        e.useDelay = false;
    } else if (e.interval > 0.f) {
        // At most one call a tick; a long frame does not queue a burst of calls.
        e.elapsed = std::fmod(e.elapsed - e.interval, static_cast<double>(e.interval));
    } else {
        e.elapsed = 0.0;
    }
    // The slack lets a timer fire slightly early, which can leave a tiny negative rest here.
    if (e.elapsed < 0.0) e.elapsed = 0.0;
    const float since = static_cast<float>(e.sinceLast);
    e.sinceLast = 0.0;
    ++e.timesExecuted;
    // repeat counts the calls after the first: 0 gives one call, and 2 gives three.
    const bool last = e.repeat != kRepeatForever && e.timesExecuted > e.repeat;
    Ref* target = e.target;
    // The entry stays in place during the call (additions go to pending_), so the callback
    // object outlives it even if the callback unschedules itself.
    if (last) markRemoved(e);
    // The callback may drop the last other reference to its target, so the target is held until
    // the call returns.
    target->retain();
    e.callback(since);
    target->release();
}

void Scheduler::update(float dt) {
    if (ticking_) {
        log("Scheduler: update called from inside a tick; ignored");
        return;
    }
    ticking_ = true;
    // Indices, not iterators: the vectors do not grow during the tick, but entries may be
    // marked removed by any callback.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Entry& e = updates_[i];
        // Checked at each entry's turn, so a callback can still stop or pause one that comes later
        // in the same tick.
        if (e.removed || e.paused || e.suspended) continue;
        Ref* target = e.target;
        target->retain();
        e.callback(dt);
        target->release();
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        Entry& e = timers_[i];
        if (e.removed || e.paused || e.suspended) continue;
        runTimer(e, dt);
    }
    // Must be off before compact(), which would otherwise return at once and leave the pending
    // entries waiting.
    ticking_ = false;
    compact();
}

}  // namespace kit
