/*
 * Bends the progress of a timed action before passing it on. The wrapper runs its own clock over a
 * duration copied from the inner action when it is wrapped, and drives that action through update
 * alone.
 */
#include "actions/action_ease.h"

#include "base/geometry.h"

#include <cmath>

namespace kit {

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    action->retain();
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() { safeRelease(inner_); }

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (!target_) return;
    // The ends bypass the curve, so rounding in ease cannot keep the inner action from its exact
    // end value.
    inner_->update(t <= 0.f ? 0.f : (t >= 1.f ? 1.f : ease(t)));
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* e = new EaseBackOut();
    return autoreleasedOrNull(e, e->initWithAction(action));
}

float EaseBackOut::ease(float t) const {
    // Halfway, t - 1 = -0.5 yields about 1.088, already past the end; the curve then falls back to
    // 1.
    const float overshoot = 1.70158f;
    t -= 1.f;
    return t * t * ((overshoot + 1.f) * t + overshoot) + 1.f;
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    auto* e = new EaseSineInOut();
    return autoreleasedOrNull(e, e->initWithAction(action));
}

float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1.f); }

}  // namespace kit
