/*
 * Builds rigid distance joints, and destroys joints through the pointer that holds them so that it
 * does not dangle.
 */
#include "physics/box2d_helpers.h"

namespace kit {

b2DistanceJointDef rigidDistanceJointDef(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA,
                                         const b2Vec2& anchorB, bool collideConnected) {
    b2DistanceJointDef def;
    // Initialize computes length from the anchors, so the limits can be copied only after it.
    def.Initialize(bodyA, bodyB, anchorA, anchorB);
    def.minLength = def.length;
    def.maxLength = def.length;
    def.stiffness = 0.f;
    def.damping = 0.f;
    def.collideConnected = collideConnected;
    return def;
}

void destroyJoint(b2World* world, b2Joint** slot) {
    if (!slot || !*slot) return;
    // Without a world the slot is only cleared.
    if (world) world->DestroyJoint(*slot);
    *slot = nullptr;
}

}  // namespace kit
