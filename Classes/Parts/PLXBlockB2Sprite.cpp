/*
 * Builds obstacle sprites by passing this type to the inherited factory templates. The kind, body
 * and joint keep their defaults until the code that sets up the obstacle assigns them.
 */
#include "Parts/PLXBlockB2Sprite.h"

#include "base/log.h"
#include "nodes/sprite_frame_cache.h"

#include <string>

PLXBlockB2Sprite::~PLXBlockB2Sprite() {
    moveJoint = nullptr;
}

PLXBlockB2Sprite* PLXBlockB2Sprite::create() { return createOf<PLXBlockB2Sprite>(); }

PLXBlockB2Sprite* PLXBlockB2Sprite::createWithSpriteFrame(kit::SpriteFrame* frame) {
    return createOfFrame<PLXBlockB2Sprite>(frame);
}

PLXBlockB2Sprite* PLXBlockB2Sprite::createWithSpriteFrameName(const char* name) {
    return createOfFrameName<PLXBlockB2Sprite>(name);
}
