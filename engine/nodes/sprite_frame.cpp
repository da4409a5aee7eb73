/*
 * Builds frames that store their rectangle, offset and size in pixels and convert to points at
 * each request, so a changed content scale factor takes effect at the next call. A frame retains
 * its texture until it is destroyed.
 */
#include "nodes/sprite_frame.h"

#include "core/director.h"
#include "render/texture2d.h"

namespace kit {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, const Vec2& offsetInPixels,
                                 const Size& originalSizeInPixels) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    texture->retain();
    f->rectInPixels_ = rectInPixels;
    f->offsetInPixels_ = offsetInPixels;
    f->originalSizeInPixels_ = originalSizeInPixels;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels) {
    return create(texture, rectInPixels, Vec2(), rectInPixels.size);
}

SpriteFrame* SpriteFrame::createWithPieces(Texture2D* texture, const std::vector<SpriteFramePiece>& pieces,
                                           const Size& originalSizeInPixels) {
    // Checked first because front() needs at least one piece.
    if (pieces.empty()) return nullptr;
    SpriteFrame* f = create(texture, pieces.front().rectInPixels, pieces.front().offsetInPixels, originalSizeInPixels);
    // A single piece becomes an ordinary frame with an empty pieces_. With three pieces, pieces_
    // holds all three, the first included.
    if (f && pieces.size() > 1) f->pieces_ = pieces;
    return f;
}

SpriteFrame::~SpriteFrame() { safeRelease(texture_); }

Rect SpriteFrame::getRect() const {
    // With a factor of 2, a 100x60 pixel rectangle at (20, 40) becomes 50x30 points at (10, 20).
    const float s = Director::getInstance()->getContentScaleFactor();
    return Rect(rectInPixels_.origin / s, rectInPixels_.size / s);
}

Vec2 SpriteFrame::getOffset() const { return offsetInPixels_ / Director::getInstance()->getContentScaleFactor(); }

Size SpriteFrame::getOriginalSize() const {
    return originalSizeInPixels_ / Director::getInstance()->getContentScaleFactor();
}

}  // namespace kit
