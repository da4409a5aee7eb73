#pragma once
// Actions made of actions: one after another, side by side, repeated.

#include "actions/action.h"
#include "base/vector.h"

#include <vector>

namespace kit {

/// Runs its actions one after another. Each one ends (update(1)) before the next starts, even
/// when a long frame passes over several of them.
class Sequence : public ActionInterval {
public:
    /// A sequence of the given actions (null entries are skipped); autoreleased.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Vector<FiniteTimeAction*> actions_;
    std::vector<double> starts_;  // start time of each action, seconds
    size_t index_ = 0;            // the action in progress
    bool started_ = false;        // actions_[index_] has been started
};

/// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

/// Runs an action a number of times; Scheduler-style kRepeatForever (UINT_MAX) never ends.
class Repeat : public ActionInterval {
public:
    /// times runs of action (times = UINT_MAX: for ever).
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return inner_; }
    ~Repeat() override;

protected:
    void stepForever(float dt);
    FiniteTimeAction* inner_ = nullptr;
    unsigned int times_ = 1;
    unsigned int completed_ = 0;
    double innerElapsed_ = 0.0;  // for ever: time into the current run
    bool forever_ = false;
};

/// Runs a timed action again and again until it is stopped.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return inner_; }
    ~RepeatForever() override;

protected:
    ActionInterval* inner_ = nullptr;
};

}  // namespace kit
