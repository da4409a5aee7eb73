#pragma once
// Timed actions on one property of a node. Each create() returns an autoreleased action; a
// negative duration counts as 0 (the action ends at its first step).

#include "actions/action.h"
#include "base/geometry.h"

#include <cstdint>

namespace kit {

/// Moves the node's position to a point (design points, in the parent's space).
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, end_;
};

/// Moves the node's position by an offset (design points).
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, end_;
};

/// Scales the node to a uniform scale or to scale x and y.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1.f, endY_ = 1.f, startX_ = 1.f, startY_ = 1.f;
};

/// Changes the node's opacity (0..255) to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t from_ = 255, to_ = 255;
};

/// Fades the node in to opacity 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
};

/// Fades the node out to opacity 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
};

/// Turns the node by an angle (degrees, clockwise positive).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float delta_ = 0.f, start_ = 0.f;
};

/// Turns the node to an angle (degrees, clockwise positive) the short way round; it ends on
/// exactly the angle given.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float end_ = 0.f, start_ = 0.f, diff_ = 0.f;
};

/// Does nothing for a while (a pause inside a sequence).
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
};

}  // namespace kit
