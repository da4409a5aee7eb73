/*
 * Plays a list of sprite frames as a timed action. Animation holds the frames, delay and loop
 * count; Animate takes its duration from them, and update turns the progress t into a frame index.
 * The sprite is touched only when that index changes.
 */
#include "nodes/frame_animation.h"

#include "nodes/sprite.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"

#include <algorithm>

namespace kit {

Animation* Animation::create(float delayPerUnit) {
    auto* a = new Animation();
    a->delayPerUnit_ = delayPerUnit;
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit) {
    Animation* a = create(delayPerUnit);
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) { frames_.pushBack(frame); }

void Animation::addSpriteFrameWithName(const std::string& name) {
    addSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

float Animation::getDuration() const {
    // Four frames at 0.1 seconds with 2 loops last 0.8 seconds.
    return static_cast<float>(frames_.size()) * delayPerUnit_ * static_cast<float>(loops_);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    animation->retain();
    // The duration is fixed here, so later changes to the animation's delay, loops or frames do
    // not alter it.
    a->initWithDuration(animation->getDuration());
    a->autorelease();
    return a;
}

Animate::~Animate() {
    safeRelease(animation_);
    safeRelease(originalFrame_);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No index equals -1, so the first update sets a frame.
    shownIndex_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    safeAssign(originalFrame_, sprite ? sprite->getSpriteFrame() : nullptr);
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    // The frame is put back before the base class stops, while target_ is still needed.
    if (sprite && animation_->getRestoreOriginalFrame() && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const size_t n = frames.size();
    // A loop count of 0 is treated as 1.
    const double loops = std::max(1u, animation_->getLoops());
    // Frame k of a loop shows from k/n of it; t = 1 leaves the last frame.
    size_t index = n - 1;
    if (t < 1.f) {
        // The fraction is the place within the current loop: with 4 frames, 2 loops and t = 0.7,
        // 1.4 leaves 0.4, and 0.4 * 4 gives index 1.
        const double loopPos = t * loops - static_cast<unsigned>(t * loops);
        index = std::min(n - 1, static_cast<size_t>(loopPos * n));
    }
    if (static_cast<int>(index) == shownIndex_) return;
    shownIndex_ = static_cast<int>(index);
    sprite->setSpriteFrame(frames.at(index));
}

}  // namespace kit
