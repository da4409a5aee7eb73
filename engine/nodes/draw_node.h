#pragma once
// Shapes kept in node space and drawn with the node's transform: stencils of clipping nodes,
// debug overlays. Colours are not premultiplied; the node's displayed opacity fades them.

#include "nodes/node.h"

#include <vector>

namespace kit {

class DrawNode : public Node {
public:
    KIT_CREATE_FUNC(DrawNode)

    /// A filled circle (points).
    void drawDot(const Vec2& center, float radius, const Color4F& color);
    /// A line of the given width (points).
    void drawSegment(const Vec2& a, const Vec2& b, float width, const Color4F& color);
    /// A convex polygon, filled and/or outlined (borderWidth 0: no outline).
    void drawPolygon(const Vec2* points, size_t n, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    /// A filled axis-aligned rectangle between two corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    /// Forgets every shape.
    void clear() { shapes_.clear(); }
    /// The number of shapes kept.
    size_t getShapeCount() const { return shapes_.size(); }

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

protected:
    DrawNode() = default;

private:
    enum class Kind { Polygon, Segment };
    struct Shape {
        Kind kind;
        std::vector<Vec2> points;
        Color4F fill, border;
        float width = 0.f;
    };
    std::vector<Shape> shapes_;
    std::vector<Vec2> scratch_;
};

}  // namespace kit
