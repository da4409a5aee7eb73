/*
 * Draws a tree of sprites in as few draw calls as their order allows. visit walks the children in
 * z order, gather appends the world-space quads of each visible sprite to quads_, and flushQuads
 * hands the collected run to the renderer when the texture, blend, shader or alpha threshold
 * changes, and once more at the end. The quads* members describe the run being collected, so their
 * values matter only during a visit.
 */
#include "nodes/sprite_batch_node.h"

#include "base/log.h"
#include "nodes/sprite.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"

namespace kit {

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, size_t capacity) {
    return createWithTexture(TextureCache::getInstance()->addImage(file), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
    auto* b = new SpriteBatchNode();
    return autoreleasedOrNull(b, b->initWithTexture(texture, capacity));
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, size_t capacity) {
    if (!texture || !Node::init()) return false;
    safeAssign(texture_, texture);
    // Colours already multiplied by alpha must not be multiplied again when blended. This is the
    // node's starting blend; a sprite with another blend is still drawn with its own.
    blend_ = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    quads_.reserve(capacity);
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    // A sprite held elsewhere can outlive this node, so its pointer back to the batch is cleared
    // first.
    for (Node* child : children_)
        if (auto* s = dynamic_cast<Sprite*>(child)) s->setBatchNode(nullptr);
    safeRelease(texture_);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        if (child) log("SpriteBatchNode: only sprites can be added");
        return;
    }
    if (sprite->getTexture() && sprite->getTexture() != texture_)
        log("SpriteBatchNode: a sprite on another texture is drawn on its own");
    Node::addChild(child, zOrder, tag);
    // The batch is set only once the base class has really taken the child.
    if (child->getParent() == this) sprite->setBatchNode(this);
}

void SpriteBatchNode::onChildRemoved(Node* child) {
    if (auto* s = dynamic_cast<Sprite*>(child)) s->setBatchNode(nullptr);
}

void SpriteBatchNode::flushQuads(Renderer* renderer) {
    if (!quads_.empty() && renderer)
        renderer->drawQuads(quadsTexture_, quadsBlend_, quads_.data(), quads_.size(), quadsShader_, quadsThreshold_);
    quads_.clear();
}

void SpriteBatchNode::gather(Sprite* sprite, const AffineTransform& parentToWorld, Renderer* renderer) {
    // An invisible sprite hides its whole subtree.
    if (!sprite->isVisible()) return;
    const AffineTransform world = parentToWorld.concat(sprite->nodeToParentTransform());
    sprite->sortAllChildren();
    const auto& children = sprite->getChildren();
    const size_t childCount = children.size();
    size_t i = 0;
    // Children with negative z are drawn before the sprite, so behind it. The loop stops at the
    // first z of 0 or more, which is right only because the children were just sorted; the second
    // loop goes on from the same i.
    for (; i < childCount; ++i) {
        Node* child = children.at(i);
        if (child->getZOrder() >= 0) break;
        if (child->isSprite()) gather(static_cast<Sprite*>(child), world, renderer);
    }
    size_t count = 0;
    if (const Quad* quads = sprite->worldQuads(world, &count)) {
        // Runs of the same texture, blend and shader stay one draw call.
        const bool same = sprite->getTexture() == quadsTexture_ && sprite->getBlendFunc() == quadsBlend_ &&
                          sprite->getShaderKind() == quadsShader_ && sprite->getAlphaThreshold() == quadsThreshold_;
        if (!same) {
            // The old run must go out before the members below change, because flushQuads draws
            // with them. Sprites on textures A, A, B, A make three calls.
            flushQuads(renderer);
            quadsTexture_ = sprite->getTexture();
            quadsBlend_ = sprite->getBlendFunc();
            quadsShader_ = sprite->getShaderKind();
            quadsThreshold_ = sprite->getAlphaThreshold();
        }
        quads_.insert(quads_.end(), quads, quads + count);
    }
    for (; i < childCount; ++i) {
        Node* child = children.at(i);
        if (child->isSprite()) gather(static_cast<Sprite*>(child), world, renderer);
    }
}

void SpriteBatchNode::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    sortAllChildren();
    quads_.clear();
    // The first run starts from the node's own settings, so sprites that share them join it
    // without a flush.
    quadsTexture_ = texture_;
    quadsBlend_ = blend_;
    quadsShader_ = shaderKind_;
    quadsThreshold_ = alphaThreshold_;
    for (Node* child : children_)
        if (child->isSprite()) gather(static_cast<Sprite*>(child), world, renderer);
    flushQuads(renderer);
}

}  // namespace kit
