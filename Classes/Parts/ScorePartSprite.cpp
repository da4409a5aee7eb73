/*
 * Enlarges a picture above the base scale its layout sets while its value is counting, and lets it
 * shrink back afterwards. Both moves start from the stored base scale, so the layout sets that
 * first.
 */
#include "Parts/ScorePartSprite.h"

#include "actions/action_composite.h"
#include "actions/action_interval.h"

namespace {
constexpr const char* kInitialFrame = "score_std_0.png";
constexpr float kUpdateScaleUp = 0.2f;
constexpr float kShrinkDelay = 0.15f;
constexpr float kShrinkSeconds = 0.05f;
}  // namespace

ScorePartSprite* ScorePartSprite::create() {
    auto* part = new ScorePartSprite();
    return kit::autoreleasedOrNull(part, part->init());
}

ScorePartSprite::~ScorePartSprite() {
    kit::safeRelease(shrink_);
}

bool ScorePartSprite::init() {
    if (!kit::Sprite::init()) return false;
    // A missing sheet leaves an empty picture; the label still lays out.
    setSpriteFrame(kInitialFrame);
    return true;
}

void ScorePartSprite::setIsStroke(bool stroke) {
    isStroke = stroke;
}

void ScorePartSprite::setBaseScale(float s) {
    if (s == baseScale) return;
    baseScale = s;
    setScale(s);
}

void ScorePartSprite::setIsUpdate(bool on) {
    if (on == isUpdate) return;
    isUpdate = on;
    // A shrink still waiting or running must stop here, or it would pull a freshly enlarged part
    // back down.
    stopAllActions();
    if (on) {
        setScale(baseScale + kUpdateScaleUp);
    } else {
        // The action's target scale is fixed when built: one made for 0.5 cannot serve a base
        // scale of 0.7.
        if (!shrink_ || shrinkScale_ != baseScale) {
            kit::safeAssign(shrink_, static_cast<kit::Action*>(kit::Sequence::create(
                                         kit::DelayTime::create(kShrinkDelay), kit::ScaleTo::create(kShrinkSeconds, baseScale))));
            shrinkScale_ = baseScale;
        }
        runAction(shrink_);
    }
}
