/*
 * Keeps the addresses of joint pointers and nulls those that point to a joint Box2D is destroying,
 * then passes the event on to the callback.
 */
#include "physics/destruction_listener.h"

#include <algorithm>

namespace kit {

void DestructionListener::watchJoint(b2Joint** slot) {
    if (slot && std::find(slots_.begin(), slots_.end(), slot) == slots_.end()) slots_.push_back(slot);
}

void DestructionListener::unwatchJoint(b2Joint** slot) {
    slots_.erase(std::remove(slots_.begin(), slots_.end(), slot), slots_.end());
}

void DestructionListener::SayGoodbye(b2Joint* joint) {
    for (b2Joint** slot : slots_)
        if (*slot == joint) *slot = nullptr;
    // The loop over slots_ has ended, so the callback may watch or unwatch slots.
    if (onJoint_) onJoint_(joint);
}

void DestructionListener::SayGoodbye(b2Fixture* fixture) {
    if (onFixture_) onFixture_(fixture);
}

}  // namespace kit
