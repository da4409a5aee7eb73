#pragma once
// Runs the actions of every node, once a frame, before the scheduler's callbacks.
//
// Pausing follows the Scheduler's rules: pauseTarget holds the actions a node has at that
// moment (actions run later start at once); setTargetSuspended is what nodes use while off the
// stage, and an action both paused and suspended stays held when the suspension ends. Any
// action may start, stop or pause anything during the frame; a stopped action is never stepped
// again, and a node destroyed meanwhile is never touched again.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace kit {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts action on target (retaining the action); a suspended one waits for the stage.
    void addAction(Action* action, Node* target, bool suspended);
    /// Stops every action of every node.
    void removeAllActions();
    /// Stops every action of target.
    void removeAllActionsFromTarget(Node* target);
    /// Stops one action.
    void removeAction(Action* action);
    /// Stops the first running action of target with tag.
    void removeActionByTag(int tag, Node* target);
    /// The first running action of target with tag, or null.
    Action* getActionByTag(int tag, Node* target) const;
    /// The number of running actions of target.
    size_t getNumberOfRunningActionsInTarget(Node* target) const;

    /// Holds every action target has now.
    void pauseTarget(Node* target);
    /// Releases the actions of target held by pauseTarget.
    void resumeTarget(Node* target);
    /// Suspends or wakes every action of target (nodes: off or on the stage).
    void setTargetSuspended(Node* target, bool suspended);

    /// Steps every running action by dt seconds; finished actions are stopped and dropped.
    void update(float dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool suspended;
        bool removed;
    };
    void markRemoved(Entry& e, bool stopAction);
    void compact();
    template <typename F>
    void forEachOfTarget(Node* target, F&& f);

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;  // added during update
    // Live actions per target. A count that drops to 0 stays (steady play starts actions on the
    // same nodes again and again, and a new key would allocate); compact() sweeps zeros once many
    // have gathered.
    std::unordered_map<Node*, unsigned> liveCount_;
    std::vector<Action*> spareDead_;  // capacity reused by compact()
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace kit
