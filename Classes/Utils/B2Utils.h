#pragma once
// Conversions between design points and Box2D metres (32 points per metre) and between degrees
// and radians.

#include "base/geometry.h"

#include <box2d/box2d.h>

class B2Utils {
public:
    /// Points per metre of the whole game (the shapes file says the same): 32.
    static constexpr float kPointsPerMeter = 32.f;
    /// Points per metre: kPointsPerMeter.
    static float getRatio();
    /// points -> metres.
    static float toMeter(float points);
    /// A point in points -> metres.
    static b2Vec2 toMeters(const kit::Vec2& point);
    /// metres -> points.
    static float toPixel(float metres);
    /// A vector in metres -> points.
    static kit::Vec2 toPixels(const b2Vec2& v);
    /// degrees -> radians.
    static float toRadian(float degrees);
    /// radians -> degrees.
    static float toDegrees(float radians);
};
