#pragma once
// Small helpers over Box2D 2.4 for what the game does the 2.2 way.

#include <box2d/box2d.h>

#include <cstdint>

namespace kit {

/// The object a body carries as user data (b2BodyUserData::pointer), cast back; null for none.
template <typename T>
T* bodyUserData(const b2Body* body) {
    if (!body) return nullptr;
    // GetUserData has no const overload in 2.4.1; reading it changes nothing.
    return reinterpret_cast<T*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

/// Sets the user data a body will be created with (b2Body::SetUserData has no definition in 2.4.1).
template <typename T>
void setBodyUserData(b2BodyDef* def, T* object) {
    def->userData.pointer = reinterpret_cast<uintptr_t>(object);
}

/// Replaces the user data of an existing body.
template <typename T>
void setBodyUserData(b2Body* body, T* object) {
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(object);
}

/// A distance joint between world anchors (metres) that keeps its length rigidly: the length is
/// the anchors' distance at creation, min = max = length, no spring (stiffness and damping 0).
/// In 2.4 a distance joint with min < max acts as a rope, so this is what a 2.2 joint with
/// frequency 0 was.
b2DistanceJointDef rigidDistanceJointDef(b2Body* bodyA, b2Body* bodyB, const b2Vec2& anchorA,
                                         const b2Vec2& anchorB, bool collideConnected);

/// Destroys the joint *slot points to (if any) and clears the slot.
void destroyJoint(b2World* world, b2Joint** slot);

}  // namespace kit
