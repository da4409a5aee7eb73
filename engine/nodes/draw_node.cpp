/*
 * Records shapes as point lists in node space and replays them on each draw. The draw* calls with
 * shape arguments only append to shapes_; draw transforms the points to world space and hands them
 * to the renderer in the order they were added.
 */
#include "nodes/draw_node.h"

#include <cmath>

namespace kit {
namespace {

// Circles as polygons of this many sides.
constexpr unsigned kCircleSegments = 32;

}  // namespace

void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    Shape s{Kind::Polygon, {}, color, Color4F(0, 0, 0, 0), 0.f};
    s.points.reserve(kCircleSegments);
    for (unsigned i = 0; i < kCircleSegments; ++i) {
        // Step 8 of 32 gives a quarter turn, the point straight above the centre; the start point
        // is not repeated at the end.
        const float t = 2.f * kPi * float(i) / float(kCircleSegments);
        s.points.push_back(center + Vec2(std::cos(t), std::sin(t)) * radius);
    }
    shapes_.push_back(std::move(s));
}

void DrawNode::drawSegment(const Vec2& a, const Vec2& b, float width, const Color4F& color) {
    // A segment keeps its colour in border, which is where draw looks for it.
    shapes_.push_back(Shape{Kind::Segment, {a, b}, Color4F(0, 0, 0, 0), color, width});
}

void DrawNode::drawPolygon(const Vec2* points, size_t n, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!points || n < 3) return;
    shapes_.push_back(Shape{Kind::Polygon, std::vector<Vec2>(points, points + n), fill, border, borderWidth});
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners go round the edge: (0,0) to (4,2) gives (0,0), (4,0), (4,2), (0,2).
    const Vec2 pts[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPolygon(pts, 4, color, 0.f, color);
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    const float op = getDisplayedOpacity() / 255.f;
    // Only alpha is scaled, as the colours are not premultiplied.
    auto fade = [op](Color4F c) {
        c.a *= op;
        return c;
    };
    // Widths scale with the node (its x scale).
    const float widthScale = std::sqrt(nodeToWorld.a * nodeToWorld.a + nodeToWorld.b * nodeToWorld.b);
    for (const Shape& s : shapes_) {
        // One buffer serves all shapes, saving an allocation for each.
        scratch_.resize(s.points.size());
        for (size_t i = 0; i < s.points.size(); ++i) scratch_[i] = nodeToWorld.apply(s.points[i]);
        if (s.kind == Kind::Segment)
            renderer->drawLine(scratch_[0], scratch_[1], fade(s.border), s.width * widthScale);
        else
            renderer->drawPolygon(scratch_.data(), scratch_.size(), fade(s.fill), s.width * widthScale,
                                  fade(s.border));
    }
}

}  // namespace kit
