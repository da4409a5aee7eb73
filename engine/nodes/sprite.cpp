/*
 * Shows a rectangle of a texture, or a sprite frame of one or more pieces, as textured quads.
 * Setters store rectangles in pixels, derive content size and offset in points, and call
 * forgetQuads() when the quads' shape or texture changes. Drawing then works in two stages:
 * makeNodeQuad() builds quads in the node's own space, and worldQuads() places them with the
 * transform and colour, keeping both results for later calls. A frame's pieces count only while
 * the frame's texture is the one shown.
 */
#include "nodes/sprite.h"

#include "base/log.h"
#include "core/director.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"

namespace kit {

namespace {
// The director lives until the process ends; sprites ask for its scale on every draw.
inline float scaleFactor() {
    // Only the pointer is kept; the scale is read on each call, so a change of scale is noticed.
    static Director* const director = Director::getInstance();
    return director->getContentScaleFactor();
}
}  // namespace

Sprite::Sprite() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    isSprite_ = true;
}

Sprite::~Sprite() {
    safeRelease(texture_);
    safeRelease(frame_);
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->init());
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithFile(file));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // Checked here because the texture's size is read next; the overload with a rectangle leaves
    // the null test to initWithTexture(). The size is divided into points since setTextureRect()
    // multiplies it back: 100 pixels at scale 2 go in as 50 points.
    if (!texture) return nullptr;
    const float f = scaleFactor();
    return createWithTexture(texture, Rect(0.f, 0.f, texture->getPixelsWide() / f, texture->getPixelsHigh() / f));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectInPoints) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithTexture(texture, rectInPoints));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    return autoreleasedOrNull(s, s->initWithSpriteFrameName(name));
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    const float s = scaleFactor();
    return initWithTexture(texture, Rect(0.f, 0.f, texture->getPixelsWide() / s, texture->getPixelsHigh() / s));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rectInPoints) {
    if (!texture || !Node::init()) return false;
    setTexture(texture);
    setTextureRect(rectInPoints);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !Node::init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame && initWithSpriteFrame(frame);
}

// Replaces the blend function with the one that suits the texture's alpha, so a custom blend must
// be set afterwards. A null texture leaves the blend as it was. The frame stays, but pieceAt()
// ignores it once its texture differs from this one.
void Sprite::setTexture(Texture2D* texture) {
    forgetQuads();
    safeAssign(texture_, texture);
    if (texture_)
        blend_ = texture_->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();  // frame may be the one shown already
    safeRelease(frame_);
    frame_ = frame;
    setTexture(frame->getTexture());
    // Goes straight to the pixel version, because setTextureRect() would release the frame just
    // stored.
    setTextureRectInPixels(frame->getRectInPixels(), frame->getOffsetInPixels(), frame->getOriginalSizeInPixels());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTextureRect(const Rect& rectInPoints) {
    const float s = scaleFactor();
    const Rect px(rectInPoints.origin * s, rectInPoints.size * s);
    // A plain rectangle takes the frame's place, so the sprite becomes a single quad. It counts as
    // untrimmed with no offset, which makes the content size equal to the rectangle.
    safeRelease(frame_);
    setTextureRectInPixels(px, Vec2(), px.size);
}

void Sprite::setTextureRectInPixels(const Rect& rectInPixels, const Vec2& offsetInPixels,
                                    const Size& untrimmedInPixels) {
    forgetQuads();
    rectInPixels_ = rectInPixels;
    unflippedOffsetInPixels_ = offsetInPixels;
    // The content size is that of the untrimmed picture, so trimming does not alter layout. It
    // must be set before updateOffsetPosition(), which centres the rectangle in it.
    setContentSize(untrimmedInPixels / scaleFactor());
    updateOffsetPosition();
}

Rect Sprite::getTextureRect() const {
    const float s = scaleFactor();
    return Rect(rectInPixels_.origin / s, rectInPixels_.size / s);
}

void Sprite::updateOffsetPosition() {
    forgetQuads();
    const float s = scaleFactor();
    Vec2 offset = unflippedOffsetInPixels_ / s;
    if (flipX_) offset.x = -offset.x;
    if (flipY_) offset.y = -offset.y;
    const Size rect = rectInPixels_.size / s;
    // Centres the trimmed rectangle in the content, then shifts it. With content 100 wide, a
    // rectangle 60 wide and an offset of 5, the left edge is at 20 + 5 = 25; flipped, it is at 20
    // - 5 = 15.
    offsetPosition_ = Vec2((contentSize_.width - rect.width) * 0.5f + offset.x,
                           (contentSize_.height - rect.height) * 0.5f + offset.y);
}

void Sprite::setFlipX(bool flip) {
    if (flipX_ == flip) return;
    flipX_ = flip;
    updateOffsetPosition();
}

void Sprite::setFlipY(bool flip) {
    if (flipY_ == flip) return;
    flipY_ = flip;
    updateOffsetPosition();
}

// Hands the batch, or null, down through child sprites. The descent stops at a child that is not a
// sprite, and no reference to the batch is taken here.
void Sprite::setBatchNode(SpriteBatchNode* batch) {
    batchNode_ = batch;
    for (Node* child : children_)
        if (auto* s = dynamic_cast<Sprite*>(child)) s->setBatchNode(batch);
}

// Children present when the batch was set got it from setBatchNode(); this covers those added
// later.
void Sprite::onChildAdded(Node* child) {
    if (!batchNode_) return;
    if (auto* s = dynamic_cast<Sprite*>(child)) s->setBatchNode(batchNode_);
}

// Needs a texture. computeQuad() and worldQuads() ensure it by asking quadCount() first, which is
// 0 without one. For premultiplied textures a channel of 90 at opacity 128 becomes 11520 / 255,
// cut to 45.
Color4B Sprite::quadColor() const {
    Color4B c(displayedColor_, displayedOpacity_);
    if (texture_->hasPremultipliedAlpha()) {
        c.r = static_cast<uint8_t>(c.r * c.a / 255);
        c.g = static_cast<uint8_t>(c.g * c.a / 255);
        c.b = static_cast<uint8_t>(c.b * c.a / 255);
    }
    return c;
}

// Null means there is no usable frame or i is past its last piece; makeNodeQuad() then falls back
// to the sprite's own rectangle.
const SpriteFramePiece* Sprite::pieceAt(size_t i) const {
    if (!frame_ || frame_->getTexture() != texture_) return nullptr;
    const auto& pieces = frame_->getPieces();
    return i < pieces.size() ? &pieces[i] : nullptr;
}

size_t Sprite::quadCount() const {
    if (!texture_ || rectInPixels_.size.width <= 0.f || rectInPixels_.size.height <= 0.f) return 0;
    // A frame without pieces still gives one quad, made from rectInPixels_.
    return pieceAt(0) ? frame_->getPieces().size() : 1;
}

bool Sprite::computeQuad(const AffineTransform& m, Quad* q) const { return computeQuad(m, 0, q); }

void Sprite::makeNodeQuad(size_t piece, Quad* out) const {
    const float s = scaleFactor();
    const Rect* texRect = &rectInPixels_;
    float x1, y1, x2, y2;
    if (const SpriteFramePiece* p = pieceAt(piece)) {
        // Placed in whole picture pixels first, so pieces that meet share their edge exactly.
        const Size& source = frame_->getOriginalSizeInPixels();
        const Size& size = p->rectInPixels.size;
        const float ox = flipX_ ? -p->offsetInPixels.x : p->offsetInPixels.x;
        const float oy = flipY_ ? -p->offsetInPixels.y : p->offsetInPixels.y;
        // In a source 100 wide, a piece 40 wide with offset 10 spans 40 to 80, and one 20 wide
        // with offset 40 starts at 80. Flipped, they span 20 to 60 and 0 to 20, so they still
        // meet.
        const float left = (source.width - size.width) * 0.5f + ox;
        const float bottom = (source.height - size.height) * 0.5f + oy;
        x1 = left / s;
        y1 = bottom / s;
        x2 = (left + size.width) / s;
        y2 = (bottom + size.height) / s;
        texRect = &p->rectInPixels;
    } else {
        // offsetPosition_ is already in points and already flipped, so neither is applied again.
        x1 = offsetPosition_.x;
        y1 = offsetPosition_.y;
        x2 = x1 + rectInPixels_.size.width / s;
        y2 = y1 + rectInPixels_.size.height / s;
    }
    const float tw = static_cast<float>(texture_->getPixelsWide());
    const float th = static_cast<float>(texture_->getPixelsHigh());
    float left = texRect->getMinX() / tw, right = texRect->getMaxX() / tw;
    float top = texRect->getMinY() / th, bottom = texRect->getMaxY() / th;
    // Flipping mirrors the picture by swapping texture coordinates; the corners keep their places,
    // so bl remains the lower left one.
    if (flipX_) std::swap(left, right);
    if (flipY_) std::swap(top, bottom);
    out->bl = {Vec2(x1, y1), Color4B(), left, bottom};
    out->br = {Vec2(x2, y1), Color4B(), right, bottom};
    out->tl = {Vec2(x1, y2), Color4B(), left, top};
    out->tr = {Vec2(x2, y2), Color4B(), right, top};
}

namespace {
// A node quad's corners in world space. makeNodeQuad's corners share their x and y two by two
// (bl and tl, br and tr; bl and br, tl and tr), so each product is made once; every corner is the
// sum m.apply makes, in its order, so the result is the same to the bit.
[[gnu::always_inline]] inline void placeCorners(const AffineTransform& m, const Quad& node, Quad* q) {
    const float xl = node.bl.vertices.x, xr = node.br.vertices.x, yb = node.bl.vertices.y, yt = node.tl.vertices.y;
    const float axl = m.a * xl, axr = m.a * xr, bxl = m.b * xl, bxr = m.b * xr;
    const float cyb = m.c * yb, cyt = m.c * yt, dyb = m.d * yb, dyt = m.d * yt;
    q->bl.vertices = Vec2(axl + cyb + m.tx, bxl + dyb + m.ty);
    q->br.vertices = Vec2(axr + cyb + m.tx, bxr + dyb + m.ty);
    q->tl.vertices = Vec2(axl + cyt + m.tx, bxl + dyt + m.ty);
    q->tr.vertices = Vec2(axr + cyt + m.tx, bxr + dyt + m.ty);
}
}  // namespace

// Writes colour and texture coordinates with empty positions, so placeCorners() has to come last
// to fill these in.
inline void Sprite::placeQuad(const AffineTransform& m, const Quad& node, const Color4B& c, Quad* q) {
    q->bl = {Vec2(), c, node.bl.u, node.bl.v};
    q->br = {Vec2(), c, node.br.u, node.br.v};
    q->tl = {Vec2(), c, node.tl.u, node.tl.v};
    q->tr = {Vec2(), c, node.tr.u, node.tr.v};
    placeCorners(m, node, q);
}

bool Sprite::computeQuad(const AffineTransform& m, size_t piece, Quad* q) const {
    if (piece >= quadCount()) return false;
    Quad node;
    makeNodeQuad(piece, &node);
    placeQuad(m, node, quadColor(), q);
    return true;
}

// Returns quads held in the sprite itself, which a later call may overwrite or move; with nothing
// to draw, the count is 0 and the result null.
const Quad* Sprite::worldQuads(const AffineTransform& m, size_t* count) const {
    // What the quads are made of is checked cheapest first: an unchanged sprite compares its
    // transform and its displayed colour and returns.
    const float scale = scaleFactor();
    // The scale is compared here because it can change without a setter of this sprite being
    // called.
    if (!localKept_ || quadsScale_ != scale) {
        const size_t n = quadCount();
        Quad* nodeQuads = &nodeQuad_;
        if (n > 1) {
            // One buffer holds both sets: with 3 pieces, world quads are at 0 to 2 and node quads
            // at 3 to 5. Pointers are taken after the resize, which may move the storage. A single
            // quad uses plain members instead.
            pieceQuads_.resize(2 * n);
            nodeQuads = pieceQuads_.data() + n;
        }
        for (size_t i = 0; i < n; ++i) makeNodeQuad(i, &nodeQuads[i]);
        quadsCount_ = n;
        quadsScale_ = scale;
        localKept_ = true;
        // The world quads were placed from the old node quads, so they must be made again even if
        // transform and colour are unchanged.
        quadsKept_ = false;
    }
    const size_t n = quadsCount_;
    *count = n;
    if (n == 0) return nullptr;
    Quad* quads = n == 1 ? &quad_ : pieceQuads_.data();
    const bool sameColor = quadsDisplayedColor_ == displayedColor_ && quadsDisplayedOpacity_ == displayedOpacity_;
    if (quadsKept_ && sameColor && quadsTransform_.sameBits(m)) return quads;
    const Quad* nodeQuads = n == 1 ? &nodeQuad_ : pieceQuads_.data() + n;
    if (quadsKept_ && sameColor) {
        // Moved only: the colour and texture coordinates kept are right, the corners are made.
        for (size_t i = 0; i < n; ++i) placeCorners(m, nodeQuads[i], &quads[i]);
    } else {
        // Worked out once for all pieces. The displayed values are stored beside it so that the
        // next call can compare them without premultiplying.
        quadsColor_ = quadColor();
        quadsDisplayedColor_ = displayedColor_;
        quadsDisplayedOpacity_ = displayedOpacity_;
        for (size_t i = 0; i < n; ++i) placeQuad(m, nodeQuads[i], quadsColor_, &quads[i]);
    }
    quadsTransform_ = m;
    quadsKept_ = true;
    return quads;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer) return;
    // One quad per piece; consecutive quads on one texture stay one draw call.
    size_t n = 0;
    // Without quads the pointer is null, but n is 0 then and the loop never reads it.
    const Quad* quads = worldQuads(nodeToWorld, &n);
    for (size_t i = 0; i < n; ++i) renderer->drawQuads(texture_, blend_, &quads[i], 1, shaderKind_, alphaThreshold_);
}

}  // namespace kit
