#pragma once
// Draws all its sprites (children, and their sprite children) from one texture in one call.
// Only sprites can be added. A sprite on another texture still draws, in its own call.

#include "nodes/node.h"

#include <string>
#include <vector>

namespace kit {

class Sprite;
class Texture2D;

class SpriteBatchNode : public Node {
public:
    /// A batch node on an image file; capacity only reserves room. Null if the file is unreadable.
    static SpriteBatchNode* create(const std::string& file, size_t capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, size_t capacity = 29);
    bool initWithTexture(Texture2D* texture, size_t capacity);
    ~SpriteBatchNode() override;

    Texture2D* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    using Node::addChild;
    /// Adds a sprite (anything else is refused with a log line).
    void addChild(Node* child, int zOrder, int tag) override;
    /// Draws every visible sprite of the subtree in drawing order.
    void visit(Renderer* renderer, const AffineTransform& parentToWorld) override;

protected:
    SpriteBatchNode() = default;
    void onChildRemoved(Node* child) override;
    void gather(Sprite* sprite, const AffineTransform& parentToWorld, Renderer* renderer);
    void flushQuads(Renderer* renderer);

    Texture2D* texture_ = nullptr;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<Quad> quads_;
    const Texture2D* quadsTexture_ = nullptr;
    BlendFunc quadsBlend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    ShaderKind quadsShader_ = ShaderKind::TextureColor;
    float quadsThreshold_ = 1.f;
};

}  // namespace kit
