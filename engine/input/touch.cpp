/*
 * Creates autoreleased touches and advances their location history one event at a time.
 */
#include "input/touch.h"

namespace kit {

Touch* Touch::create(int id, const Vec2& location, const Vec2& locationInView) {
    auto* t = new Touch();
    t->id_ = id;
    t->location_ = t->previous_ = t->start_ = location;
    t->locationInView_ = locationInView;
    t->autorelease();
    return t;
}

void Touch::moveTo(const Vec2& location, const Vec2& locationInView) {
    // Saved before location_ is overwritten; otherwise getDelta() would come out as zero.
    previous_ = location_;
    location_ = location;
    locationInView_ = locationInView;
}

}  // namespace kit
