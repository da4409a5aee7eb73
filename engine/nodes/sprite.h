#pragma once
// A textured rectangle: an image file, part of a texture, or a sprite frame of a sheet. The
// content size is the frame's untrimmed size in points (pixels / content scale factor), known
// without GL. A sprite draws its quad itself, or as part of its SpriteBatchNode's single call.

#include "nodes/node.h"

#include <string>
#include <vector>

namespace kit {

class SpriteBatchNode;
class SpriteFrame;
struct SpriteFramePiece;
class Texture2D;

class Sprite : public Node {
public:
    /// A sprite with no picture (content size 0) until it gets a frame; autoreleased.
    static Sprite* create();
    /// A sprite of an image file (resolved through FileUtils, "hd/" first); null if unreadable.
    static Sprite* create(const std::string& file);
    /// A sprite of a whole texture, or of rectInPoints of it.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPoints);
    /// A sprite showing frame; null without a frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// A sprite showing the cached frame of name; null (logged) if the cache has none.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPoints);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    /// Shows frame (texture, rectangle, trim) and takes its untrimmed size as content size.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Shows the cached frame of name; false (and nothing changes) if there is none.
    bool setSpriteFrame(const std::string& name);
    /// The frame last shown, or null.
    SpriteFrame* getSpriteFrame() const { return frame_; }
    /// Whether frame is the one shown.
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == frame_; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    /// Shows rectInPoints of the texture, untrimmed: the content size becomes its size.
    void setTextureRect(const Rect& rectInPoints);
    /// The shown part of the texture (points).
    Rect getTextureRect() const;
    /// Where the shown rectangle sits in the content (points, lower-left corner).
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    /// Mirrors the picture left-right / top-bottom (content and anchor stay).
    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    /// The batch node that draws this sprite, or null.
    SpriteBatchNode* getBatchNode() const { return batchNode_; }
    /// Set by the batch node for the sprites it holds (and their sprite children).
    void setBatchNode(SpriteBatchNode* batch);

    /// This sprite's quad in world space with the given node-to-world transform; false when
    /// it has nothing to draw. For a frame of pieces: the first piece's quad.
    bool computeQuad(const AffineTransform& nodeToWorld, Quad* quad) const;
    /// How many quads the sprite draws: 0 (nothing), 1, or one per piece of its frame.
    size_t quadCount() const;
    /// The quad of piece i (0 <= i < quadCount()) in world space.
    bool computeQuad(const AffineTransform& nodeToWorld, size_t piece, Quad* quad) const;
    /// All quadCount() quads in world space, kept from the last call and made again only when
    /// the transform, the frame (texture, rectangle, flip) or the drawn colour or opacity differ.
    const Quad* worldQuads(const AffineTransform& nodeToWorld, size_t* count) const;
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();
    void onChildAdded(Node* child) override;
    void setTextureRectInPixels(const Rect& rectInPixels, const Vec2& offsetInPixels,
                                const Size& untrimmedInPixels);
    void updateOffsetPosition();
    const SpriteFramePiece* pieceAt(size_t i) const;
    Color4B quadColor() const;

    Texture2D* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    SpriteBatchNode* batchNode_ = nullptr;
    Rect rectInPixels_;
    Vec2 unflippedOffsetInPixels_;
    Vec2 offsetPosition_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;

private:
    void forgetQuads() { localKept_ = quadsKept_ = false; }
    // A quad before the transform: its corners in node space and its texture coordinates (the
    // colour is left out).
    void makeNodeQuad(size_t piece, Quad* out) const;
    static void placeQuad(const AffineTransform& m, const Quad& node, const Color4B& color, Quad* q);
    // The world quads of the last draw and what they were made from: one inline, or for a frame
    // of pieces n world quads followed by their n node-space quads in one array. The node-space
    // quads are kept, so a sprite that only moved costs four transformed points a quad.
    mutable Quad quad_;
    mutable Quad nodeQuad_;
    mutable std::vector<Quad> pieceQuads_;
    mutable size_t quadsCount_ = 0;
    mutable AffineTransform quadsTransform_;
    mutable Color3B quadsDisplayedColor_;
    mutable uint8_t quadsDisplayedOpacity_ = 0;
    mutable Color4B quadsColor_;
    mutable float quadsScale_ = 0.f;
    mutable bool localKept_ = false;  // quadsCount_ and the node-space quads
    mutable bool quadsKept_ = false;  // the world quads
};

}  // namespace kit
