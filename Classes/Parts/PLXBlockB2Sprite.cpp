#include "Parts/PLXBlockB2Sprite.h"

#include "base/log.h"
#include "nodes/sprite_frame_cache.h"

#include <string>

PLXBlockB2Sprite::~PLXBlockB2Sprite() {
    moveJoint = nullptr;
}

PLXBlockB2Sprite* PLXBlockB2Sprite::create() {
    auto* sprite = new PLXBlockB2Sprite();
    if (sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

PLXBlockB2Sprite* PLXBlockB2Sprite::createWithSpriteFrame(kit::SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* sprite = new PLXBlockB2Sprite();
    if (sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

PLXBlockB2Sprite* PLXBlockB2Sprite::createWithSpriteFrameName(const char* name) {
    kit::SpriteFrame* frame = kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(name ? name : "");
    if (!frame) {
        const std::string msg = std::string("Invalid spriteFrameName: ") + (name ? name : "");
        KIT_ASSERT(frame != nullptr, msg.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}
