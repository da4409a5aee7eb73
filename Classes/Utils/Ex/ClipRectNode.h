#pragma once
// A stencil clipping node whose stencil layer is reset over a rectangle (the stencil rectangle)
// rather than over the whole window. Normal: the children show only where the stencil node draws.
// Inverted: only inside the stencil rectangle and outside the stencil node's shape.
//
// Nesting uses one stencil bit per level. The level counter is this class's own: a ClipRectNode
// is not meant to be nested with the engine's plain clipping nodes.

#include "nodes/clipping_node.h"

class ClipRectNode : public kit::ClippingNode {
public:
    /// A node without a stencil node (draws its children only when inverted); autoreleased.
    static ClipRectNode* create();
    /// A node shaped by stencilNode (retained); autoreleased. Null if initialisation fails.
    static ClipRectNode* create(kit::Node* stencilNode);

    /// The clipping node's initialisation; the first one in the process that has a GL context
    /// reads the stencil bit count (and logs when there is none). Always succeeds.
    bool init(kit::Node* stencilNode) override;
    using kit::ClippingNode::init;

    /// The rectangle (design points, in the parent's space) over which the layer is reset, from
    /// its origin to origin + size; the window by default.
    const kit::Rect& getStencilRect() const { return stencilRect; }
    void setStencilRect(const kit::Rect& rect) { stencilRect = rect; }

    /// Draws the stencil node into this level's bit, then the node and its children through it.
    void visit(kit::Renderer* renderer, const kit::AffineTransform& parentToWorld) override;

    /// Stencil bits as read by the first initialisation with a context (-1: not read yet).
    static int getStencilBits() { return stencilBits; }
    /// The level being drawn by ClipRectNodes (-1 outside any).
    static int getCurrentLayer() { return layer; }

protected:
    ClipRectNode() = default;

    kit::Rect stencilRect;

private:
    static int stencilBits;
    static int layer;
};
