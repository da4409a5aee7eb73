/*
 * Turns Box2D's debug drawing calls into renderer primitives. The Draw methods convert positions
 * with toPoints and circle radii with lengthToPoints, then call the virtual emit methods, which
 * pass the finished coordinates to the Renderer. Both conversions read ratio_ and transform_, so
 * these have to be set before the world is drawn.
 */
#include "physics/debug_draw.h"

#include "render/renderer.h"

#include <cmath>
#include <vector>

namespace kit {

namespace {
// Solid shapes are filled see-through so what lies under them stays visible.
constexpr float kFillAlpha = 0.5f;
constexpr float kAxisLength = 0.4f;  // metres, of the centre-of-mass axes

// Scales the alpha Box2D gives instead of replacing it: a colour with alpha 0.5 is filled at 0.25.
Color4F toColor(const b2Color& c, float alpha) { return Color4F(c.r, c.g, c.b, c.a * alpha); }
}  // namespace

PhysicsDebugDraw::PhysicsDebugDraw(float ratio) : ratio_(ratio) {}

// With a ratio of 32, the world point (2, 3) becomes (64, 96) in the layer before the transform
// places it.
Vec2 PhysicsDebugDraw::toPoints(const b2Vec2& m) const { return transform_.apply(Vec2(m.x * ratio_, m.y * ratio_)); }

float PhysicsDebugDraw::lengthToPoints(float metres) const {
    // A uniform scale is what the play field uses; a mixed one gives the mean.
    const float det = transform_.a * transform_.d - transform_.b * transform_.c;
    // The root of the determinant is the geometric mean of the scales, so 2 and 8 give 4. With
    // ratio 32 and a uniform scale of 2, a radius of 0.5 m gives 32 points. A mirrored layer has a
    // negative determinant; fabs keeps the root from becoming NaN.
    return metres * ratio_ * std::sqrt(std::fabs(det));
}

void PhysicsDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (vertexCount < 2) return;
    std::vector<Vec2> pts(static_cast<size_t>(vertexCount));
    for (int32 i = 0; i < vertexCount; ++i) pts[static_cast<size_t>(i)] = toPoints(vertices[i]);
    // A fully transparent fill leaves just the outline.
    emitPolygon(pts.data(), pts.size(), Color4F(0, 0, 0, 0), toColor(color, 1.f));
}

void PhysicsDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (vertexCount < 2) return;
    std::vector<Vec2> pts(static_cast<size_t>(vertexCount));
    for (int32 i = 0; i < vertexCount; ++i) pts[static_cast<size_t>(i)] = toPoints(vertices[i]);
    emitPolygon(pts.data(), pts.size(), toColor(color, kFillAlpha), toColor(color, 1.f));
}

void PhysicsDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    emitCircle(toPoints(center), lengthToPoints(radius), toColor(color, 1.f), false);
}

void PhysicsDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                       const b2Color& color) {
    const Vec2 c = toPoints(center);
    const float r = lengthToPoints(radius);
    // The fill goes first so that the opaque rim and axis lie on top of it.
    emitCircle(c, r, toColor(color, kFillAlpha), true);
    emitCircle(c, r, toColor(color, 1.f), false);
    // The axis shows how the body has turned.
    emitLine(c, toPoints(center + radius * axis), toColor(color, 1.f));
}

void PhysicsDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    emitLine(toPoints(p1), toPoints(p2), toColor(color, 1.f));
}

void PhysicsDebugDraw::DrawTransform(const b2Transform& xf) {
    const Vec2 origin = toPoints(xf.p);
    // The tips go through toPoints like the origin, so the axes turn and scale with the layer. X
    // is red, y is green.
    emitLine(origin, toPoints(xf.p + kAxisLength * xf.q.GetXAxis()), Color4F(1, 0, 0, 1));
    emitLine(origin, toPoints(xf.p + kAxisLength * xf.q.GetYAxis()), Color4F(0, 1, 0, 1));
}

void PhysicsDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    // size is in pixels in Box2D's own samples; here it is points, centred on p.
    const Vec2 c = toPoints(p);
    // A size of 4 reaches 2 points to each side of the centre. The layer's scale does not change
    // it, since only the position is transformed.
    const float h = size * 0.5f;
    emitRect(c - Vec2(h, h), c + Vec2(h, h), toColor(color, 1.f));
}

void PhysicsDebugDraw::emitPolygon(const Vec2* points, size_t n, const Color4F& fill, const Color4F& border) {
    Renderer::getInstance()->drawPolygon(points, n, fill, 1.f, border);
}

void PhysicsDebugDraw::emitCircle(const Vec2& center, float radius, const Color4F& color, bool filled) {
    Renderer::getInstance()->drawCircle(center, radius, color, filled, 24);
}

void PhysicsDebugDraw::emitLine(const Vec2& a, const Vec2& b, const Color4F& color) {
    Renderer::getInstance()->drawLine(a, b, color, 1.f);
}

void PhysicsDebugDraw::emitRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Renderer::getInstance()->drawSolidRect(origin, destination, color);
}

}  // namespace kit
