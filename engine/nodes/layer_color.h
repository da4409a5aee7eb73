#pragma once
// A layer filled with one colour (its colour and opacity, not premultiplied).

#include "nodes/layer.h"

namespace kit {

class LayerColor : public Layer {
public:
    /// A window-sized layer of color; autoreleased.
    static LayerColor* create(const Color4B& color);
    /// A layer of color, width x height points; autoreleased.
    static LayerColor* create(const Color4B& color, float width, float height);
    /// A transparent black window-sized layer.
    static LayerColor* create();
    bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace kit
