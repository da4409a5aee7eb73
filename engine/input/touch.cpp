/*
 * Sets up and advances one finger's touch: restart() makes all three design-point positions equal,
 * so the first delta is zero, and moveTo() saves the current position before overwriting it.
 */
#include "input/touch.h"

namespace kit {

Touch* Touch::create(int id, const Vec2& location, const Vec2& locationInView) {
    auto* t = new Touch();
    t->restart(id, location, locationInView);
    t->autorelease();
    return t;
}

void Touch::restart(int id, const Vec2& location, const Vec2& locationInView) {
    id_ = id;
    location_ = previous_ = start_ = location;
    locationInView_ = locationInView;
}

void Touch::moveTo(const Vec2& location, const Vec2& locationInView) {
    previous_ = location_;
    location_ = location;
    locationInView_ = locationInView;
}

}  // namespace kit
