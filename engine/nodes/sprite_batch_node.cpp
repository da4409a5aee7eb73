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
    blend_ = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    quads_.reserve(capacity);
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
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
    if (!sprite->isVisible()) return;
    const AffineTransform world = parentToWorld.concat(sprite->nodeToParentTransform());
    sprite->sortAllChildren();
    const auto& children = sprite->getChildren();
    size_t i = 0;
    for (; i < children.size() && children.at(i)->getZOrder() < 0; ++i)
        if (auto* s = dynamic_cast<Sprite*>(children.at(i))) gather(s, world, renderer);
    if (const size_t n = sprite->quadCount()) {
        // Runs of the same texture, blend and shader stay one draw call.
        const bool same = sprite->getTexture() == quadsTexture_ && sprite->getBlendFunc() == quadsBlend_ &&
                          sprite->getShaderKind() == quadsShader_ && sprite->getAlphaThreshold() == quadsThreshold_;
        if (!same) {
            flushQuads(renderer);
            quadsTexture_ = sprite->getTexture();
            quadsBlend_ = sprite->getBlendFunc();
            quadsShader_ = sprite->getShaderKind();
            quadsThreshold_ = sprite->getAlphaThreshold();
        }
        size_t count = 0;
        const Quad* quads = sprite->worldQuads(world, &count);
        quads_.insert(quads_.end(), quads, quads + count);
    }
    for (; i < children.size(); ++i)
        if (auto* s = dynamic_cast<Sprite*>(children.at(i))) gather(s, world, renderer);
}

void SpriteBatchNode::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    sortAllChildren();
    quads_.clear();
    quadsTexture_ = texture_;
    quadsBlend_ = blend_;
    quadsShader_ = shaderKind_;
    quadsThreshold_ = alphaThreshold_;
    for (Node* child : children_)
        if (auto* s = dynamic_cast<Sprite*>(child)) gather(s, world, renderer);
    flushQuads(renderer);
}

}  // namespace kit
