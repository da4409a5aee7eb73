#pragma once
// Hears Box2D destroy joints and fixtures along with their body, so the game can forget them:
// watched joint pointers are cleared and the callbacks run. b2World::DestroyJoint called by the
// game itself does not come through here (see destroyJoint in box2d_helpers.h).

#include <box2d/box2d.h>

#include <functional>
#include <vector>

namespace kit {

class DestructionListener : public b2DestructionListener {
public:
    using JointCallback = std::function<void(b2Joint*)>;
    using FixtureCallback = std::function<void(b2Fixture*)>;

    /// Called for every joint Box2D destroys with a body, after watched slots were cleared.
    void setJointCallback(JointCallback callback) { onJoint_ = std::move(callback); }
    /// Called for every fixture Box2D destroys with a body.
    void setFixtureCallback(FixtureCallback callback) { onFixture_ = std::move(callback); }

    /// Clears *slot when the joint it then points to is destroyed with a body. The slot must stay
    /// valid until unwatchJoint (or the listener's end).
    void watchJoint(b2Joint** slot);
    /// Stops watching slot (its owner is going away).
    void unwatchJoint(b2Joint** slot);
    /// The number of watched slots.
    size_t watchedCount() const { return slots_.size(); }

    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    std::vector<b2Joint**> slots_;
    JointCallback onJoint_;
    FixtureCallback onFixture_;
};

}  // namespace kit
