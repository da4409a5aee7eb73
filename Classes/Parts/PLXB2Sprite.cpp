/*
 * Links a sprite and a Box2D body both ways: the body field leads to the body, and the body's user
 * data leads back through toUserData() and fromBody(). Construction numbers the sprites, and the
 * factories delegate to the header's templates, which subclasses share.
 */
#include "Parts/PLXB2Sprite.h"

#include "base/log.h"
#include "nodes/sprite_frame_cache.h"
#include "physics/box2d_helpers.h"

#include <string>

long PLXB2Sprite::_identifierCnt = 0;

PLXB2Sprite::PLXB2Sprite() : identifier(addIdentifierCnt()) {}

PLXB2Sprite::~PLXB2Sprite() {
    // The world owns the body; a sprite only forgets it.
    body = nullptr;
}

long PLXB2Sprite::addIdentifierCnt() {
    _identifierCnt += 1;
    return _identifierCnt;
}

// Sprites still alive keep their numbers, so identifiers are unique only among sprites made since
// the last reset.
void PLXB2Sprite::clearIdentifierCnt() {
    _identifierCnt = 0;
}

PLXB2Sprite* PLXB2Sprite::fromBody(const b2Body* b) {
    return kit::bodyUserData<PLXB2Sprite>(b);
}

// A subclass pointer converts to PLXB2Sprite* on the way in, so the stored address has the type
// fromBody() reads back.
uintptr_t PLXB2Sprite::toUserData(PLXB2Sprite* sprite) {
    return reinterpret_cast<uintptr_t>(sprite);
}

PLXB2Sprite* PLXB2Sprite::create() { return createOf<PLXB2Sprite>(); }

PLXB2Sprite* PLXB2Sprite::createWithSpriteFrame(kit::SpriteFrame* frame) {
    return createOfFrame<PLXB2Sprite>(frame);
}

PLXB2Sprite* PLXB2Sprite::createWithSpriteFrameName(const char* name) {
    return createOfFrameName<PLXB2Sprite>(name);
}

kit::SpriteFrame* PLXB2Sprite::findFrame(const char* name) {
    kit::SpriteFrame* frame = kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(name ? name : "");
    if (!frame) {
        const std::string msg = std::string("Invalid spriteFrameName: ") + (name ? name : "");
        KIT_ASSERT(frame != nullptr, msg.c_str());
    }
    return frame;
}

void PLXB2Sprite::pauseSprites() {
    pauseSchedulerAndActions();
}

void PLXB2Sprite::resumeSprites() {
    resumeSchedulerAndActions();
}
