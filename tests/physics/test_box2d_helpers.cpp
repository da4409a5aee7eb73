/*
 * Checks that sprite pointers attached to bodies come back intact, that the project's rigid
 * distance joint really is rigid, and that the destruction listener clears watched joint pointers
 * when Box2D frees the joints along with a body. Each test builds its own small worlds, fills them
 * through makeBody, and then reads back pointers, counts or distances. The joint test also runs a
 * loose joint through the same push, so a pass can't come from a push too weak to matter.
 */
#include "physics/box2d_helpers.h"
#include "physics/destruction_listener.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kit;

namespace {

struct Sprite {
    int id;
};

// The user data has to be in the definition before CreateBody, which copies it. The world stores
// only the pointer, so the sprite must outlive its use through the body.
b2Body* makeBody(b2World& world, b2BodyType type, const b2Vec2& at, Sprite* sprite = nullptr) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    if (sprite) setBodyUserData(&def, sprite);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.25f;
    body->CreateFixture(&circle, 1.f);
    return body;
}

TEST(Box2dHelpers, UserDataCastsBackToTheSprite) {
    b2World world(b2Vec2(0, -15));
    Sprite a{1}, b{2};
    b2Body* withData = makeBody(world, b2_dynamicBody, b2Vec2(0, 0), &a);
    b2Body* without = makeBody(world, b2_dynamicBody, b2Vec2(3, 0));
    EXPECT_EQ(bodyUserData<Sprite>(withData), &a);
    EXPECT_EQ(bodyUserData<Sprite>(without), nullptr);
    EXPECT_EQ(bodyUserData<Sprite>(nullptr), nullptr);
    setBodyUserData(without, &b);
    const b2Body* asConst = without;
    EXPECT_EQ(bodyUserData<Sprite>(asConst)->id, 2);
    // The world's body walk finds them the way the frame loop does.
    int found = 0;
    // Both routes count here: one sprite came in through the body definition, the other was set on
    // a body that already existed.
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (bodyUserData<Sprite>(body)) ++found;
    EXPECT_EQ(found, 2);
}

// A body flung towards its anchor: a rigid joint keeps the length, the 2.4 default does not.
float distanceAfterPush(const b2DistanceJointDef& def, b2World& world, b2Body* anchor, b2Body* bob) {
    world.CreateJoint(&def);
    bob->SetLinearVelocity(b2Vec2(-20, 5));  // straight at the anchor
    float worst = 0.f;
    // 120 steps of 1/60 s make two seconds. The worst error over the whole run is kept, because a
    // loose bob could be back near its starting length by the last step.
    for (int i = 0; i < 120; ++i) {
        world.Step(1 / 60.f, 8, 1);
        const float d = (bob->GetWorldCenter() - anchor->GetWorldCenter()).Length();
        worst = std::max(worst, std::fabs(d - def.length));
    }
    return worst;
}

TEST(Box2dHelpers, RigidDistanceJointHoldsItsLength) {
    {
        b2World world(b2Vec2(0, -15));
        b2Body* anchor = makeBody(world, b2_staticBody, b2Vec2(0, 0));
        b2Body* bob = makeBody(world, b2_dynamicBody, b2Vec2(2, 0));
        const b2DistanceJointDef def =
            rigidDistanceJointDef(anchor, bob, anchor->GetWorldCenter(), bob->GetWorldCenter(), true);
        EXPECT_FLOAT_EQ(def.length, 2.f);
        // Equal limits leave no slack, and zero stiffness means no spring, so the length becomes a
        // hard constraint.
        EXPECT_EQ(def.minLength, def.length);
        EXPECT_EQ(def.maxLength, def.length);
        EXPECT_EQ(def.stiffness, 0.f);
        EXPECT_EQ(def.damping, 0.f);
        EXPECT_TRUE(def.collideConnected);
        EXPECT_EQ(def.bodyA, anchor);
        EXPECT_EQ(def.bodyB, bob);
        EXPECT_LT(distanceAfterPush(def, world, anchor, bob), 0.05f);
    }
    {
        // The same joint as Box2D 2.4 builds it by default lets the body through.
        b2World world(b2Vec2(0, -15));
        b2Body* anchor = makeBody(world, b2_staticBody, b2Vec2(0, 0));
        b2Body* bob = makeBody(world, b2_dynamicBody, b2Vec2(2, 0));
        b2DistanceJointDef loose;
        loose.Initialize(anchor, bob, anchor->GetWorldCenter(), bob->GetWorldCenter());
        // With this range and no stiffness, nothing resists the push: the bob covers about 20 / 60
        // = 0.33 in the first step, so the error passes 0.5 within a few steps.
        loose.minLength = 0.f;
        loose.maxLength = FLT_MAX;
        EXPECT_GT(distanceAfterPush(loose, world, anchor, bob), 0.5f);
    }
}

TEST(Box2dHelpers, DestructionListenerForgetsJointsDestroyedWithTheirBody) {
    b2World world(b2Vec2(0, -15));
    DestructionListener listener;
    world.SetDestructionListener(&listener);
    b2Body* wall = makeBody(world, b2_staticBody, b2Vec2(0, 0));
    b2Body* player = makeBody(world, b2_dynamicBody, b2Vec2(1, 0));
    b2Body* other = makeBody(world, b2_dynamicBody, b2Vec2(5, 0));
    b2DistanceJointDef d1 = rigidDistanceJointDef(player, wall, player->GetWorldCenter(), wall->GetWorldCenter(), true);
    b2DistanceJointDef d2 = rigidDistanceJointDef(player, wall, player->GetWorldCenter() + b2Vec2(0, 0.1f),
                                                  wall->GetWorldCenter(), true);
    b2DistanceJointDef d3 = rigidDistanceJointDef(other, wall, other->GetWorldCenter(), wall->GetWorldCenter(), false);
    b2Joint* holdJoint = world.CreateJoint(&d1);
    b2Joint* holdSubJoint = world.CreateJoint(&d2);
    b2Joint* unrelated = world.CreateJoint(&d3);
    // Keeps the address for the later search, since holdJoint itself will be nulled. It is only
    // compared, never dereferenced, once the joint is gone.
    b2Joint* notWatched = holdJoint;
    listener.watchJoint(&holdJoint);
    listener.watchJoint(&holdSubJoint);
    listener.watchJoint(&holdSubJoint);  // twice is once
    listener.watchJoint(&unrelated);
    EXPECT_EQ(listener.watchedCount(), 3u);

    std::vector<b2Joint*> goodbyeJoints;
    int goodbyeFixtures = 0;
    listener.setJointCallback([&](b2Joint* j) { goodbyeJoints.push_back(j); });
    listener.setFixtureCallback([&](b2Fixture*) { ++goodbyeFixtures; });

    // Takes both player joints and its single fixture with it; d3 links other to wall, so it
    // survives.
    world.DestroyBody(player);
    EXPECT_EQ(holdJoint, nullptr);
    EXPECT_EQ(holdSubJoint, nullptr);
    EXPECT_NE(unrelated, nullptr);
    EXPECT_EQ(goodbyeJoints.size(), 2u);
    EXPECT_NE(std::find(goodbyeJoints.begin(), goodbyeJoints.end(), notWatched), goodbyeJoints.end());
    EXPECT_EQ(goodbyeFixtures, 1);
    EXPECT_EQ(world.GetJointCount(), 1);

    // An unwatched slot is left alone; the game's own destroy clears its slot too.
    b2Joint* copy = unrelated;
    // From here the listener no longer holds this address, so unrelated keeps its old value after
    // the joint is freed and may only be compared.
    listener.unwatchJoint(&unrelated);
    b2Joint* slot = unrelated;
    destroyJoint(&world, &slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(unrelated, copy);
    EXPECT_EQ(world.GetJointCount(), 0);
    destroyJoint(&world, &slot);  // nothing left: no-op
    // The listener is declared after the world and so is destroyed first; detaching it leaves the
    // world no dangling pointer.
    world.SetDestructionListener(nullptr);
}

}  // namespace
