/*
 * Keeps one list entry per started action and steps those that are not held, once per update. An
 * entry owns a reference to its action but none to its node, so a node's actions must be removed
 * before the node dies. Removal only marks an entry; compact() later erases it and releases the
 * action, and does nothing while update() is looping. Additions made during that loop wait in
 * pending_ until the same compact(). liveCount_ counts the unmarked entries of both lists and has
 * to change together with the marks.
 */
#include "core/action_manager.h"

#include "actions/action.h"
#include "base/log.h"
#include "nodes/node.h"

#include <algorithm>
#include <iterator>

namespace kit {

namespace {
/// How many targets may keep a zero count before compact() sweeps them out.
constexpr size_t kSweepZeroCountsAt = 512;
}  // namespace

ActionManager::~ActionManager() { removeAllActions(); }

template <typename F>
void ActionManager::forEachOfTarget(Node* target, F&& f) {
    auto live = liveCount_.find(target);
    if (live == liveCount_.end() || live->second == 0) return;
    for (auto* list : {&entries_, &pending_})
        for (size_t i = 0; i < list->size(); ++i) {
            // Looked up by index on every pass, because f may stop an action whose code adds
            // entries and so moves the vector's storage. For the same reason f must not use e
            // after such a call.
            Entry& e = (*list)[i];
            if (!e.removed && e.target == target) f(e);
        }
}

void ActionManager::addAction(Action* action, Node* target, bool suspended) {
    if (!action || !target) return;
    // Marked entries do not count: an action stopped earlier in this frame can be added again at
    // once, and then has two entries, each with its own reference.
    for (auto* list : {&entries_, &pending_})
        for (const Entry& e : *list)
            if (!e.removed && e.action == action) {
                log("ActionManager: an action can run only once at a time; ignored");
                return;
            }
    action->retain();
    ++liveCount_[target];
    Entry e{action, target, false, suspended, false};
    (updating_ ? pending_ : entries_).push_back(e);
    // Comes last, so code run by the start already finds the entry and its count.
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& e, bool stopAction) {
    // A second removal must not lower the count again.
    if (e.removed) return;
    e.removed = true;
    dirty_ = true;
    auto it = liveCount_.find(e.target);
    if (it != liveCount_.end() && it->second > 0) --it->second;
    // Unbinding lets composites notice that a call-back stopped them mid-step.
    if (stopAction && e.action->getTarget()) e.action->stop();
}

void ActionManager::removeAllActions() {
    for (auto* list : {&entries_, &pending_})
        for (size_t i = 0; i < list->size(); ++i) markRemoved((*list)[i], true);
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    forEachOfTarget(target, [this](Entry& e) { markRemoved(e, true); });
    compact();
}

void ActionManager::removeAction(Action* action) {
    for (auto* list : {&entries_, &pending_})
        for (size_t i = 0; i < list->size(); ++i) {
            Entry& e = (*list)[i];
            if (!e.removed && e.action == action) {
                markRemoved(e, true);
                compact();
                return;
            }
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    bool done = false;
    forEachOfTarget(target, [&](Entry& e) {
        if (!done && e.action->getTag() == tag) {
            markRemoved(e, true);
            done = true;
        }
    });
    // Waits until the walk is over, since it erases from the lists being walked.
    compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Action* found = nullptr;
    const_cast<ActionManager*>(this)->forEachOfTarget(target, [&](Entry& e) {
        if (!found && e.action->getTag() == tag) found = e.action;
    });
    return found;
}

// Answers from the count, without a scan. Paused, suspended and pending actions are included; of
// three actions with one stopped mid-update, it gives 2 at once although the entry is still
// listed.
size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const {
    auto it = liveCount_.find(target);
    return it == liveCount_.end() ? 0 : it->second;
}

void ActionManager::pauseTarget(Node* target) {
    forEachOfTarget(target, [](Entry& e) { e.paused = true; });
}

void ActionManager::resumeTarget(Node* target) {
    forEachOfTarget(target, [](Entry& e) { e.paused = false; });
}

void ActionManager::setTargetSuspended(Node* target, bool suspended) {
    forEachOfTarget(target, [suspended](Entry& e) { e.suspended = suspended; });
}

void ActionManager::compact() {
    if (updating_) return;
    if (dirty_) {
        std::vector<Action*> dead;
        dead.swap(spareDead_);  // empty, with the capacity of earlier sweeps
        auto sweep = [&](std::vector<Entry>& list) {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const Entry& e) {
                                          if (e.removed) dead.push_back(e.action);
                                          return e.removed;
                                      }),
                       list.end());
        };
        sweep(entries_);
        sweep(pending_);
        // Cleared before the releases, so that a removal made from a destructor can set it again
        // and run its own sweep.
        dirty_ = false;
        // Released last: an action's destructor may release nodes that stop more actions.
        for (Action* a : dead) a->release();
        dead.clear();
        if (dead.capacity() > spareDead_.capacity()) spareDead_.swap(dead);
        if (liveCount_.size() > kSweepZeroCountsAt) {
            for (auto it = liveCount_.begin(); it != liveCount_.end();)
                it = it->second == 0 ? liveCount_.erase(it) : std::next(it);
        }
    }
    if (!pending_.empty()) {
        // An action added during a frame joins behind the older ones and gets its first step in
        // the next frame.
        entries_.insert(entries_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
}

void ActionManager::update(float dt) {
    if (updating_) return;
    updating_ = true;
    // entries_ does not grow during the loop (additions go to pending_), so indices stay valid.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].paused || entries_[i].suspended) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        // The node stays alive through the step even if a call-back removes it. The action
        // needs no reference of its own: the entry's is released only by compact(), which
        // waits for the end of the loop.
        target->retain();
        action->step(dt);
        // The step may have stopped this action already; without the check it would be stopped
        // twice.
        if (!entries_[i].removed && action->isDone()) {
            markRemoved(entries_[i], false);
            action->stop();
        }
        target->release();
    }
    // compact() returns at once while this is set.
    updating_ = false;
    compact();
}

}  // namespace kit
