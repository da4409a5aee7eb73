#pragma once
// A rectangle of a texture with its trim information: what a sprite shows.

#include "base/geometry.h"
#include "base/ref.h"

namespace kit {

class Texture2D;

class SpriteFrame : public Ref {
public:
    /// A frame of texture: rectInPixels in the picture, offsetInPixels = the trimmed rectangle's
    /// centre minus the untrimmed centre (y up), originalSizeInPixels = the untrimmed size.
    /// Autoreleased; null without a texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, const Vec2& offsetInPixels,
                               const Size& originalSizeInPixels);
    /// An untrimmed frame of texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    /// The rectangle in the picture (pixels, y down from the top-left).
    const Rect& getRectInPixels() const { return rectInPixels_; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    /// The same in points (pixels divided by the content scale factor).
    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;

private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;
    Rect rectInPixels_;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
};

}  // namespace kit
