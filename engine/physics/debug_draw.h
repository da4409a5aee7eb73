#pragma once
// Box2D's debug drawing through the engine's renderer: world metres times the ratio give points
// in the layer the world lives in, then the layer's node-to-world transform gives design points.
// What is drawn follows the flags (shapes, joints, bounding boxes, centres of mass); with no flag
// set nothing is drawn.

#include "base/geometry.h"

#include <box2d/box2d.h>

#include <cstddef>

namespace kit {

class PhysicsDebugDraw : public b2Draw {
public:
    /// ratio: points per metre (32 for the play field).
    explicit PhysicsDebugDraw(float ratio = 32.f);
    ~PhysicsDebugDraw() override = default;

    /// Points per metre.
    void setRatio(float ratio) { ratio_ = ratio; }
    float getRatio() const { return ratio_; }
    /// The node-to-world transform of the layer that holds the world (design points).
    void setTransform(const AffineTransform& nodeToWorld) { transform_ = nodeToWorld; }
    const AffineTransform& getTransform() const { return transform_; }

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    /// A world point (metres) in design points.
    Vec2 toPoints(const b2Vec2& metres) const;

protected:
    // The primitives, in design points; they go to kit::Renderer (tests can watch them here).
    virtual void emitPolygon(const Vec2* points, size_t n, const Color4F& fill, const Color4F& border);
    virtual void emitCircle(const Vec2& center, float radius, const Color4F& color, bool filled);
    virtual void emitLine(const Vec2& a, const Vec2& b, const Color4F& color);
    virtual void emitRect(const Vec2& origin, const Vec2& destination, const Color4F& color);

private:
    float lengthToPoints(float metres) const;

    float ratio_;
    AffineTransform transform_;
};

}  // namespace kit
