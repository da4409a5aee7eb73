#pragma once
// A rectangle of a texture with its trim information: what a sprite shows.

#include "base/geometry.h"
#include "base/ref.h"

#include <vector>

namespace kit {

class Texture2D;

/// One rectangle of a frame made of several (see SpriteFrame::createWithPieces).
struct SpriteFramePiece {
    Rect rectInPixels;    ///< in the texture (pixels, y down from the top-left)
    Vec2 offsetInPixels;  ///< the piece's centre minus the picture's centre (pixels, y up)
};

class SpriteFrame : public Ref {
public:
    /// A frame of texture: rectInPixels in the picture, offsetInPixels = the trimmed rectangle's
    /// centre minus the untrimmed centre (y up), originalSizeInPixels = the untrimmed size.
    /// Autoreleased; null without a texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, const Vec2& offsetInPixels,
                               const Size& originalSizeInPixels);
    /// An untrimmed frame of texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels);
    /// A frame of several rectangles of texture, each placed in the picture by its offset; the
    /// rest of the picture is transparent. Autoreleased; null without a texture or pieces.
    static SpriteFrame* createWithPieces(Texture2D* texture, const std::vector<SpriteFramePiece>& pieces,
                                         const Size& originalSizeInPixels);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    /// The rectangle in the texture (pixels, y down from the top-left); a frame of pieces: the
    /// first piece's.
    const Rect& getRectInPixels() const { return rectInPixels_; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    /// The same in points (pixels divided by the content scale factor).
    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;
    /// The pieces of a frame made of several rectangles; empty for a frame of one.
    const std::vector<SpriteFramePiece>& getPieces() const { return pieces_; }

private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;
    Rect rectInPixels_;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
    std::vector<SpriteFramePiece> pieces_;
};

}  // namespace kit
