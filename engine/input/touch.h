#pragma once
// One finger on the screen, from touch-down to touch-up. Locations are design points with y up
// (the running scene's space); the view's own window pixels are kept as well.

#include "base/geometry.h"
#include "base/ref.h"

namespace kit {

class Touch : public Ref {
public:
    /// A touch with the host's id, at a point (design points); autoreleased.
    static Touch* create(int id, const Vec2& location, const Vec2& locationInView);

    /// The host's id of the finger.
    int getID() const { return id_; }
    /// Where the finger is now (design points, y up).
    const Vec2& getLocation() const { return location_; }
    /// Where the finger was at the previous event.
    const Vec2& getPreviousLocation() const { return previous_; }
    /// Where the finger came down.
    const Vec2& getStartLocation() const { return start_; }
    /// The movement since the previous event (design points).
    Vec2 getDelta() const { return location_ - previous_; }
    /// Where the finger is now in window pixels (y down), as the host reported it.
    const Vec2& getLocationInView() const { return locationInView_; }

    /// Starts the touch afresh for a new finger (the view reuses touches nobody holds any more).
    void restart(int id, const Vec2& location, const Vec2& locationInView);
    /// Moves the touch (the view calls it for every event after the first).
    void moveTo(const Vec2& location, const Vec2& locationInView);

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_, locationInView_;
};

}  // namespace kit
