#pragma once
// Draws its children only where its stencil node draws (or, inverted, only where it does not),
// through one bit of the stencil buffer per nesting level. Without a stencil buffer everything
// is drawn unclipped.

#include "nodes/node.h"

namespace kit {

class ClippingNode : public Node {
public:
    /// A clipping node without a stencil node (draws nothing unless inverted).
    static ClippingNode* create();
    /// A clipping node shaped by stencil (retained; drawn only into the stencil buffer).
    static ClippingNode* create(Node* stencil);
    bool init() override;
    virtual bool init(Node* stencil);
    ~ClippingNode() override;

    /// The node whose drawing shapes the clip.
    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);
    /// Stencil fragments whose alpha is not above this (0..1) do not count; 1 = every fragment counts.
    float getAlphaThreshold() const { return clipAlphaThreshold_; }
    void setAlphaThreshold(float threshold) { clipAlphaThreshold_ = threshold; }
    /// Inverted: children are drawn where the stencil node does not draw.
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentToWorld) override;

    /// The stencil layer being drawn by clipping nodes (-1 outside any), shared by all of them.
    static int getCurrentLayer() { return layer_; }

protected:
    ClippingNode() = default;
    /// Resets this layer's bit before the stencil node draws: 0 everywhere in normal mode, 1 in
    /// inverted mode. The stencil state is set; this draws a rectangle over the whole destination.
    virtual void drawStencilReset(Renderer* renderer);

private:
    Node* stencil_ = nullptr;
    float clipAlphaThreshold_ = 1.f;
    bool inverted_ = false;
    static int layer_;
};

}  // namespace kit
