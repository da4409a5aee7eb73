/*
 * Shows the player as a skeletal animation plus a short jump effect, switched between four states.
 * Each state method first passes through updatePattern, which clears what a hold left behind and
 * applies the facing, then starts its animation; jump also runs the growing effect, and hold
 * starts a timer that shakes the skeleton. Both divide their times by timeScale when they start,
 * so a later change does not alter one in progress.
 */
#include "Parts/PLXHumanSprite.h"
#include "GameAssets.h"

#include "actions/action_composite.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"
#include "base/log.h"
#include "skeleton/skeleton_animation.h"

namespace {
constexpr int kSpineTag = 1;
// A string made once: a timer's name passed as text would be a new string at every hold.
const std::string kHoldTimer = "PLXHumanSprite::onHold";
}  // namespace

PLXHumanSprite* PLXHumanSprite::create() { return createOf<PLXHumanSprite>(); }

PLXHumanSprite::~PLXHumanSprite() {
    kit::safeRelease(jumpEffectAction);
    kit::safeRelease(jumpEffect);
}

bool PLXHumanSprite::init() {
    if (!kit::Sprite::init()) return false;
    timeScale = 1.0f;
    if (directionEnable) direction = kHumanDirectionRight;

    kit::Sprite* effect = kit::Sprite::createWithSpriteFrameName("game_human_jump_eff.png");
    if (!effect) effect = kit::Sprite::create();  // the effect is decoration; play goes on without it
    if (effect) {
        kit::safeAssign(jumpEffect, effect);
        addChild(jumpEffect, 0);
        // Anchored at its bottom centre, the picture keeps its foot in place while jump scales it
        // from 0.4 to 0.8.
        jumpEffect->setAnchorPoint(kit::Vec2(0.5f, 0.f));
        jumpEffect->setPosition(kit::Vec2(0.f, -20.f));
        jumpEffect->setVisible(false);
    }

    kit::SkeletonAnimation* spine = kit::SkeletonAnimation::create(GameAssets::kPlayerSkeleton, GameAssets::kPlayerAtlas, 1.0f);
    if (spine) {
        addChild(spine, 1, kSpineTag);
        spine->setScale(0.5f);
        spine->setAnimation(0, "stand", true);
    } else {
        kit::log("game_player skeleton could not be loaded");
    }
    updatePattern(kHumanPatternStand);
    return true;
}

kit::SkeletonAnimation* PLXHumanSprite::getSpine() const {
    return dynamic_cast<kit::SkeletonAnimation*>(getChildByTag(kSpineTag));
}

void PLXHumanSprite::pauseSprites() {
    PLXB2Sprite::pauseSprites();
    if (kit::SkeletonAnimation* spine = getSpine()) spine->pauseSchedulerAndActions();
    // The effect's growth runs on the effect itself: holding only the player would let it grow
    // and vanish behind the pause panel.
    if (jumpEffect) jumpEffect->pauseSchedulerAndActions();
}

void PLXHumanSprite::resumeSprites() {
    PLXB2Sprite::resumeSprites();
    if (kit::SkeletonAnimation* spine = getSpine()) spine->resumeSchedulerAndActions();
    if (jumpEffect) jumpEffect->resumeSchedulerAndActions();
}

void PLXHumanSprite::updateDirection(HumanDirection d) {
    // A facing given while changes are off is dropped, not kept for later.
    if (directionEnable) direction = d;
}

void PLXHumanSprite::updatePattern(HumanPattern p) {
    kit::SkeletonAnimation* spine = getSpine();
    // Holding again also passes here, so the old timer ends before a new one starts. Without the
    // reset to the origin, the skeleton would keep its last sideways offset in the next state.
    if (pattern == kHumanPatternHold) {
        unschedule(kHoldTimer);
        if (spine) spine->setPosition(kit::Vec2(0.f, 0.f));
    }
    pattern = p;
    if (spine) spine->setScaleX(direction == kHumanDirectionLeft ? -0.5f : 0.5f);
}

void PLXHumanSprite::playAnimation(const char* name, bool loop) {
    if (kit::SkeletonAnimation* spine = getSpine()) spine->setAnimation(0, name, loop);
}

void PLXHumanSprite::stand() {
    updatePattern(kHumanPatternStand);
    playAnimation("stand", true);
}

void PLXHumanSprite::jump() {
    updatePattern(kHumanPatternJump);
    playAnimation("jump", false);
    if (!jumpEffect) return;
    jumpEffect->setVisible(true);
    jumpEffect->setScale(0.4f);
    // The same action object is run again at each kick, so a run still in progress must end first.
    jumpEffect->stopAllActions();
    // One grow-and-hide action, made again only when the time scale changes: a kick does not
    // touch the heap.
    if (!jumpEffectAction || jumpEffectTimeScale != timeScale) {
        kit::Action* grow = kit::Sequence::create(kit::ScaleTo::create(0.14f / timeScale, 0.8f),
                                                  kit::CallFunc::create([this]() { onJumpEffFinished(0.f); }));
        kit::safeAssign(jumpEffectAction, grow);
        jumpEffectTimeScale = timeScale;
    }
    if (jumpEffectAction) jumpEffect->runAction(jumpEffectAction);
}

void PLXHumanSprite::hold() {
    updatePattern(kHumanPatternHold);
    playAnimation("hold", false);
    holdShake = 0.f;
    holdShakeSign = 1;
    // The shiver waits 1 / timeScale seconds, then steps every 0.1 / timeScale: at a time scale of
    // 2, 0.5 s and 0.05 s.
    schedule([this](float dt) { onHold(dt); }, 0.1f / timeScale, kit::Scheduler::kRepeatForever, 1.0f / timeScale, kHoldTimer);
}

void PLXHumanSprite::drop() {
    updatePattern(kHumanPatternDrop);
    playAnimation("drop", false);
}

void PLXHumanSprite::stop() {
    // The pattern stays as it is and the skeleton keeps its offset until the next updatePattern.
    unschedule(kHoldTimer);
}

void PLXHumanSprite::onJumpEffFinished(float) {
    if (jumpEffect) jumpEffect->setVisible(false);
}

void PLXHumanSprite::onHold(float) {
    // The sign flips before use, so from hold's start values x runs -0.05, 0.10, -0.15 and so on,
    // widening until the timer stops.
    holdShake += 0.05f;
    holdShakeSign = -holdShakeSign;
    if (kit::SkeletonAnimation* spine = getSpine()) {
        spine->setPosition(kit::Vec2(holdShake * static_cast<float>(holdShakeSign), spine->getPositionY()));
    }
}
