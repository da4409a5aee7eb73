#pragma once
// Easing: the inner action sees its progress through a curve.

#include "actions/action.h"

namespace kit {

/// Wraps a timed action; subclasses bend its progress.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }
    /// The bent progress for t in 0..1; 0 and 1 map to exactly 0 and 1.
    virtual float ease(float t) const = 0;
    ~ActionEase() override;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* inner_ = nullptr;
};

/// Overshoots the end a little and settles back (overshoot 1.70158).
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
};

/// Slow at both ends: -(cos(pi t) - 1) / 2.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    float ease(float t) const override;
};

}  // namespace kit
