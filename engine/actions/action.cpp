/*
 * Turns frame time into progress for actions. A start binds the target and rewinds the clock; each
 * step of a timed action then adds dt and passes update the elapsed share of the duration, while
 * an instant action goes straight to update(1).
 */
#include "actions/action.h"

namespace kit {

namespace {
// Frame steps are float; a little slack keeps a 0.1 s action at exactly 6 frames of 1/60 s.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = seconds > 0.f ? seconds : 0.f;
    elapsed_ = 0.0;
    return true;
}

bool ActionInterval::isDone() const { return elapsed_ + kTimeSlack >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = 1.f;
    // A zero duration skips the division and gets t = 1 at once.
    if (duration_ > 0.f && elapsed_ + kTimeSlack < duration_) {
        t = static_cast<float>(elapsed_ / duration_);
        if (t < 0.f) t = 0.f;
        if (t > 1.f) t = 1.f;
    }
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) { update(1.f); }

void ActionInstant::update(float t) {
    // done_ is set before execute, so a further update(1), even from inside the call-back, does
    // not run it twice.
    if (done_ || t < 1.f) return;
    done_ = true;
    execute();
}

}  // namespace kit
