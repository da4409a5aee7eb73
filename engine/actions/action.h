#pragma once
// Actions change a node over time. The ActionManager steps every running action once a frame;
// an action that is done is stopped and dropped. Timed actions see their progress as t in 0..1
// and always receive t = 1 exactly once at the end, so they land exactly on their end value.

#include "base/ref.h"

#include <string>

namespace kit {

class Node;

class Action : public Ref {
public:
    /// The tag of an action that was given none.
    static constexpr int kInvalidTag = -1;

    /// Whether the action has finished.
    virtual bool isDone() const { return true; }
    /// Binds the action to target and resets it to its start.
    virtual void startWithTarget(Node* target);
    /// Called when the action finishes or is stopped through a composite; unbinds the target.
    virtual void stop();
    /// Advances by dt seconds (the ActionManager calls this once a frame).
    virtual void step(float dt) {}
    /// Applies progress t (0 = start, 1 = end).
    virtual void update(float t) {}

    /// The node the action runs on, null when not running.
    Node* getTarget() const { return target_; }
    /// The node the action was last started on (kept after stop).
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    /// Seconds from start to end.
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }

protected:
    FiniteTimeAction() = default;
    float duration_ = 0.f;
};

/// An action that spreads over its duration: step accumulates time and applies t = elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    /// Seconds run since the start.
    double getElapsed() const { return elapsed_; }

protected:
    ActionInterval() = default;
    bool initWithDuration(float seconds);
    double elapsed_ = 0.0;
};

/// An action that happens at once (its duration is 0).
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;

protected:
    ActionInstant() = default;
    /// The action itself; called once, by update(1).
    virtual void execute() {}
    bool done_ = false;
};

}  // namespace kit
