#pragma once
// Where a point lies around a box: its side (by the box's diagonals) and, within a margin, which
// diagonal it is on.

#include "base/ref.h"

class DirectionData : public kit::Ref {
public:
    /// An autoreleased direction for a point at rotation degrees (counter-clockwise from +x) around
    /// a box whose height / width is diagonalRate; null if initialisation fails.
    static DirectionData* create(float rotation, float rotationMargin, float diagonalRate);

    /// Stores the values and derives direction and obDirection; always true.
    virtual bool init(float rotation, float rotationMargin, float diagonalRate);
    /// 0 top, 1 bottom, 2 left, 3 right.
    virtual int getDirection() const { return direction; }
    /// 0 none, 1 upper right, 2 upper left, 3 lower right, 4 lower left.
    virtual int getObDirection() const { return obDirection; }
    /// The point's angle around the box centre, degrees in [0, 360).
    virtual float getRotation() const { return rotation; }
    /// Half width of the band around a diagonal that counts as that diagonal, degrees.
    virtual float getRotationMargin() const { return rotationMargin; }
    /// The box's height / width.
    virtual float getDiagonalRate() const { return diagonalRate; }

protected:
    DirectionData() = default;

private:
    int direction = 0;
    int obDirection = 0;
    float rotation = 0.f;
    float rotationMargin = 0.f;
    float diagonalRate = 0.f;
};
