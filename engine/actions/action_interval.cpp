/*
 * Changes a node's position, scale, opacity or rotation over time, or just waits. The changing
 * actions store an end value or a delta at creation, read the node's current state when started,
 * and blend from there in update. Since the start is read anew each time, a repeated action
 * continues from wherever the node is then. Values are computed from that start and not added
 * frame by frame, so errors do not build up.
 */
#include "actions/action_interval.h"

#include "nodes/node.h"

#include <cmath>

// The last update of an action is t = 1 exactly (easing maps its end to 1 too); an eased t may
// pass 1 on the way (back-out), which interpolates beyond the end value instead of snapping.

namespace kit {

namespace {
// A negative duration becomes 0, which makes the first step jump to the end. The result is
// autoreleased, so a caller that wants to keep it must retain it.
template <typename T>
T* finish(T* a, float seconds) {
    a->setDuration(seconds > 0.f ? seconds : 0.f);
    a->autorelease();
    return a;
}
}  // namespace

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    auto* a = new MoveTo();
    a->end_ = position;
    return finish(a, seconds);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // end_ is used directly at 1 because start_ + (end_ - start_) can miss it by a rounding error.
    target_->setPosition(t == 1.f ? end_ : start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    auto* a = new MoveBy();
    a->delta_ = delta;
    return finish(a, seconds);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    // Fixed once per start: from x = 10 with a delta of 5, halfway is 12.5 and the end 15. A
    // repeat then goes on from 15 to 20.
    end_ = start_ + delta_;
}

void MoveBy::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.f ? end_ : start_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return finish(a, seconds);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    // Each axis blends on its own: from (1, 2) to (3, 3), halfway is (2, 2.5).
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    auto* a = new FadeTo();
    a->to_ = opacity;
    return finish(a, seconds);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t == 1.f) {
        target_->setOpacity(to_);
        return;
    }
    // The clamp that follows is needed because converting a float outside the range of uint8_t is
    // undefined. The cast drops the fraction: from 255 to 0 at t = 0.25 gives 191.25, set as 191.
    float v = from_ + (static_cast<float>(to_) - from_) * t;
    v = v < 0.f ? 0.f : (v > 255.f ? 255.f : v);  // back-out easing overshoots
    target_->setOpacity(static_cast<uint8_t>(v));
}

FadeIn* FadeIn::create(float seconds) {
    auto* a = new FadeIn();
    a->to_ = 255;
    return finish(a, seconds);
}

FadeOut* FadeOut::create(float seconds) {
    auto* a = new FadeOut();
    a->to_ = 0;
    return finish(a, seconds);
}

RotateBy* RotateBy::create(float seconds, float deltaDegrees) {
    auto* a = new RotateBy();
    a->delta_ = deltaDegrees;
    return finish(a, seconds);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    // The delta is not wrapped, so 720 degrees makes two full turns.
    target_->setRotation(t == 1.f ? start_ + delta_ : start_ + delta_ * t);
}

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* a = new RotateTo();
    a->end_ = degrees;
    return finish(a, seconds);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The shortest way: the difference brought into -180..180.
    float diff = std::fmod(end_ - start_, 360.f);
    // From 350 to 10 the raw difference is -340, which becomes 20. The fmod before this removes
    // full turns, so one correction is enough.
    if (diff > 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    diff_ = diff;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // From 350 to 10 the angle climbs towards 370, and the last update stores 10, the same
    // heading.
    target_->setRotation(t == 1.f ? end_ : start_ + diff_ * t);
}

// Only its length counts: in a Sequence it pushes back the start of whatever follows.
DelayTime* DelayTime::create(float seconds) { return finish(new DelayTime(), seconds); }

}  // namespace kit
