/*
 * Draws a flying obstacle by hanging a looping skeletal animation under a sprite that has no
 * picture of its own. The skeleton is found again through its tag, so pausing and resuming reach
 * that child as well as the sprite, whose own timers and actions the base calls handle.
 */
#include "Parts/PLXEnemyB2Sprite.h"
#include "GameAssets.h"

#include "base/log.h"
#include "skeleton/skeleton_animation.h"

namespace {
constexpr int kSpineTag = 1;
}

PLXEnemyB2Sprite* PLXEnemyB2Sprite::create() { return createOf<PLXEnemyB2Sprite>(); }

bool PLXEnemyB2Sprite::init() {
    if (!kit::Sprite::init()) return false;
    kit::SkeletonAnimation* spine = kit::SkeletonAnimation::create(GameAssets::kEnemySkeleton, GameAssets::kEnemyAtlas, 1.0f);
    if (!spine) {
        // Still an obstacle: its body works without the picture.
        kit::log("game_enemy skeleton could not be loaded");
        return true;
    }
    addChild(spine, 1, kSpineTag);
    const kit::Size size = getContentSize();
    spine->setPosition(kit::Vec2(size.width * 0.5f, size.height * 0.5f));
    spine->setScale(0.5f);
    spine->setAnimation(0, "fly", true);
    return true;
}

// Null when init could not load the skeleton, since no child then carries the tag; callers must
// test the result.
kit::SkeletonAnimation* PLXEnemyB2Sprite::getSpine() const {
    return dynamic_cast<kit::SkeletonAnimation*>(getChildByTag(kSpineTag));
}

void PLXEnemyB2Sprite::pauseSprites() {
    PLXBlockB2Sprite::pauseSprites();
    if (kit::SkeletonAnimation* spine = getSpine()) spine->pauseSchedulerAndActions();
}

void PLXEnemyB2Sprite::resumeSprites() {
    PLXBlockB2Sprite::resumeSprites();
    if (kit::SkeletonAnimation* spine = getSpine()) spine->resumeSchedulerAndActions();
}
