/*
 * Runs actions inside other actions by acting as their clock. A composite turns its own t or dt
 * into seconds and hands each child its share of that time through update; the child's own step is
 * not used. A child is started, gets update(1) at its end and is then stopped, in that order. Its
 * update may run a call-back that stops the composite and clears its target, so the loops check
 * the target again before they go on to another child or run.
 */
#include "actions/action_composite.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kit {

namespace {
// Lets a child end on the frame where the summed float steps fall a hair short of its end, instead
// of one frame later.
constexpr double kTimeSlack = 1e-6;

float clamp01(double v) { return static_cast<float>(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v)); }

// One frame of an endlessly repeated action: the run in progress advances by dt; a run that
// ends gets update(1) and the next one starts with the time left over (one restart a frame).
void stepRepeatedForever(Action* outer, FiniteTimeAction* inner, double& innerElapsed, float dt) {
    Node* target = outer->getTarget();
    if (!target) return;
    const double d = inner->getDuration();
    innerElapsed += dt;
    if (innerElapsed + kTimeSlack < d) {
        inner->update(clamp01(innerElapsed / d));
        return;
    }
    inner->update(1.f);
    inner->stop();
    if (!outer->getTarget()) return;  // the run's last call-back stopped the repeat
    // The time past the end carries over, so the rhythm does not drift: with d = 0.5 and
    // innerElapsed = 0.6 the next run begins at 0.1. fmod drops whole runs skipped by a very long
    // frame, and max covers a run that the slack ended just before d.
    innerElapsed = d > 0.0 ? std::fmod(std::max(0.0, innerElapsed - d), d) : 0.0;
    inner->startWithTarget(target);
    if (innerElapsed > 0.0) inner->update(clamp01(innerElapsed / d));
}
}  // namespace

// --- Sequence ------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    // Built on every kick of play: one allocation per list, not one per growth step.
    s->actions_.reserve(actions.size());
    s->starts_.reserve(actions.size());
    double total = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        s->actions_.pushBack(a);
        // The total so far is the child's start: durations 0.5, 0.2 and 1 give starts 0, 0.5 and
        // 0.7, and a length of 1.7. Null entries enter neither list, so both share one index.
        s->starts_.push_back(total);
        total += a->getDuration();
    }
    s->initWithDuration(static_cast<float>(total));
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started here. update starts each one when its turn comes, so it reads the node
    // as the one before left it.
    index_ = 0;
    started_ = false;
}

void Sequence::stop() {
    // Only the child in progress needs stopping: earlier ones were stopped as they ended, later
    // ones have not begun.
    if (started_ && index_ < actions_.size()) actions_.at(index_)->stop();
    started_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = target_;
    if (!target) return;
    const double now = t >= 1.f ? static_cast<double>(duration_) : t * static_cast<double>(duration_);
    // One call may pass several children. With durations 0.5, 0.2 and 1, t = 0.5 means now = 0.85:
    // the first two end in order, then the third starts and sees (0.85 - 0.7) / 1 = 0.15. At t = 1
    // all that remain are finished, whatever the rounding.
    while (index_ < actions_.size()) {
        FiniteTimeAction* a = actions_.at(index_);
        if (!started_) {
            a->startWithTarget(target);
            started_ = true;
        }
        const double d = a->getDuration();
        const double end = starts_[index_] + d;
        if (t >= 1.f || now + kTimeSlack >= end) {
            a->update(1.f);
            a->stop();
            started_ = false;
            ++index_;
            // An action may stop the sequence itself (a call-back that stops all actions).
            if (!target_) return;
            continue;
        }
        a->update(clamp01(d > 0.0 ? (now - starts_[index_]) / d : 1.0));
        break;
    }
}

// --- Spawn ---------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    s->actions_.reserve(actions.size());
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        s->actions_.pushBack(a);
        longest = std::max(longest, a->getDuration());
    }
    s->finished_.assign(s->actions_.size(), false);
    s->initWithDuration(longest);
    s->autorelease();
    return s;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_.at(i)->stop();
    // With every flag set, a second stop reaches no child.
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) return;
    const double now = t >= 1.f ? static_cast<double>(duration_) : t * static_cast<double>(duration_);
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_.at(i);
        const double d = a->getDuration();
        if (t >= 1.f || now + kTimeSlack >= d) {
            // Set before update(1), so a call-back that stops the spawn does not make Spawn::stop
            // stop this child as well.
            finished_[i] = true;
            a->update(1.f);
            a->stop();
        } else {
            // With now at 0 or more, a child of zero duration took the branch above, so d is not 0
            // here. For children of 0.5 and 2 seconds, t = 0.5 gives now = 1: the first ends and
            // the second sees 0.5.
            a->update(clamp01(now / d));
        }
        if (!target_) return;
    }
}

// --- Repeat --------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    action->retain();
    r->times_ = times;
    r->forever_ = times == UINT_MAX;
    // Three runs of 0.5 s last 1.5 s. An endless repeat has no length to report, so it gets 0 and
    // isDone tests forever_ first.
    r->initWithDuration(r->forever_ ? 0.f : static_cast<float>(static_cast<double>(action->getDuration()) * times));
    r->autorelease();
    return r;
}

Repeat::~Repeat() { safeRelease(inner_); }

bool Repeat::isDone() const {
    if (forever_) return false;
    // The count matters when a composite drives update directly, because elapsed_ then stays at 0.
    return completed_ >= times_ || ActionInterval::isDone();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerElapsed_ = 0.0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last run update has already stopped the inner action and not restarted it. With
    // times_ = 0 it was never started.
    if (forever_ || completed_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    if (forever_) {
        stepRepeatedForever(this, inner_, innerElapsed_, dt);
        return;
    }
    ActionInterval::step(dt);
}

void Repeat::update(float t) {
    if (!target_) return;
    if (forever_) {
        // Driven by an easing: t spans one run.
        inner_->update(t);
        return;
    }
    const double d = inner_->getDuration();
    const double now = t >= 1.f ? static_cast<double>(duration_) : t * static_cast<double>(duration_);
    // With d = 0.5, three runs and t = 0.8, now is 1.2: the runs ending at 0.5 and 1.0 are closed,
    // and the third sees (1.2 - 1.0) / 0.5 = 0.4.
    while (completed_ < times_) {
        const double runEnd = (completed_ + 1.0) * d;
        if (t >= 1.f || now + kTimeSlack >= runEnd) {
            inner_->update(1.f);
            inner_->stop();
            ++completed_;
            if (!target_) return;
            if (completed_ < times_) inner_->startWithTarget(target_);
            continue;
        }
        inner_->update(clamp01((now - completed_ * d) / d));
        break;
    }
}

// --- RepeatForever -------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    // This reference keeps the inner action alive between runs; the destructor gives it back.
    action->retain();
    r->autorelease();
    return r;
}

RepeatForever::~RepeatForever() { safeRelease(inner_); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    // elapsed_ serves as the time into the current run, so it is wound back at each restart and
    // does not hold the total.
    stepRepeatedForever(this, inner_, elapsed_, dt);
}

}  // namespace kit
