// The player's moves (kicks, reserved kicks, brake, drop, holds and the hold timer) and the
// contact table (walls, block sides with their diagonals, enemies, needles, the ground).
#include "field_fixture.h"

#include <cmath>
#include <functional>

namespace playfield_test {
namespace {

constexpr float kMass = 3.14159265f * 0.25f * 1.1f;  // the player's mass, kg

class MovesTest : public FieldTest {
protected:
    /// A started run with no obstacles, the player floating (no gravity) at (x, y) points.
    void floatingRun(GameMode mode, float x, float y) {
        startScene(mode);
        field->startGame();
        clearObstacles();
        playerBody()->SetGravityScale(0.f);
        placePlayer(x, y);
    }
    /// One world-free check of a kick: velocity before and after b2PlayerJump.
    b2Vec2 kickFrom(const b2Vec2& v) {
        playerBody()->SetLinearVelocity(v);
        field->b2PlayerJump(true);
        return playerBody()->GetLinearVelocity();
    }
    /// Puts the player against a fixed block with offset d (metres) from the block's centre.
    PLXBlockB2Sprite* blockAt(float x, float y) {
        field->createBlockWithPosition(b2Vec2(x, y), kBlockTypeFixed);
        return field->blocks.back();
    }
};

TEST_F(MovesTest, KicksGoAwayFromTheWallWithTheFixedImpulseAfterTheBrake) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    struct Case {
        HumanDirection facing;
        b2Vec2 before;
    };
    const Case cases[] = {
        {kHumanDirectionLeft, b2Vec2(0.f, 0.f)},    // from the right wall: (-4.5, 8)
        {kHumanDirectionRight, b2Vec2(0.f, 0.f)},   // from the left wall: (+4.5, 8)
        {kHumanDirectionRight, b2Vec2(3.f, -6.f)},  // in the air: the brake leaves v (1 - 1/m)
    };
    for (const auto& c : cases) {
        field->jumpCount = 2;
        field->player->updateDirection(c.facing);
        const b2Vec2 after = kickFrom(c.before);
        const float d = c.facing == kHumanDirectionLeft ? -1.f : 1.f;
        EXPECT_NEAR(after.x, c.before.x * (1.f - 1.f / kMass) + d * 4.5f / kMass, 1e-4);
        EXPECT_NEAR(after.y, c.before.y * (1.f - 1.f / kMass) + 8.f / kMass, 1e-4);
        EXPECT_EQ(field->jumpCount, 1);
        EXPECT_EQ(field->player->getPattern(), kHumanPatternJump);
    }
    EXPECT_EQ(effectCount("game_jump"), 3);
    // Without the sound argument, or with sound off, the kick is silent.
    field->jumpCount = 2;
    field->b2PlayerJump(false);
    manager()->commonEt->isSound = false;
    field->jumpCount = 2;
    field->b2PlayerJump(true);
    EXPECT_EQ(effectCount("game_jump"), 3);
}

TEST_F(MovesTest, ThreeTouchesInTheAirMakeTwoKicksAndAReservation) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    kit::ScopedLogCapture logs;
    for (int i = 0; i < 3; ++i) {
        touch();
        frames(3);
        EXPECT_FLOAT_EQ(field->jumpElapsed, 2 * kDt) << "every request restarts the timer";
    }
    EXPECT_EQ(field->jumpCount, 0);
    EXPECT_TRUE(field->isJumpReserved);
    EXPECT_EQ(effectCount("game_jump"), 2);
    EXPECT_FALSE(logs.contains("★壁蹴りしました。(掴まっているとき)")) << "kicks in the air are not holds";
    // After a drop a request is ignored altogether.
    field->isDropped = true;
    field->jumpElapsed = 1.f;
    field->b2PlayerJump(true);
    EXPECT_FLOAT_EQ(field->jumpElapsed, 1.f);
}

TEST_F(MovesTest, AKickWhileHoldingLogsAndRemovesTheJoints) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    placePlayer(againstWall(true, 400.f) + 4.f, 400.f);  // near, not touching
    kit::safeAssign(field->holdTarget, field->leftWalls.at(0));
    field->holdSide = 2;
    field->isHold = true;
    frame();
    ASSERT_NE(field->holdJoint, nullptr);
    EXPECT_EQ(field->holdSubJoint, nullptr);
    auto* rod = static_cast<b2DistanceJoint*>(field->holdJoint);
    EXPECT_NEAR(rod->GetLength(), std::sqrt(2.f) * 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(rod->GetMinLength(), rod->GetLength());
    EXPECT_FLOAT_EQ(rod->GetMaxLength(), rod->GetLength());
    EXPECT_TRUE(rod->GetCollideConnected());
    // The wall's anchor is half a metre up and towards the wall.
    const b2Vec2 P = playerBody()->GetPosition();
    EXPECT_NEAR(rod->GetAnchorB().x, P.x - 0.5f, 1e-4);
    EXPECT_NEAR(rod->GetAnchorB().y, P.y + 0.5f, 1e-4);

    kit::ScopedLogCapture logs;
    touch();
    frame();
    EXPECT_TRUE(logs.contains("★壁蹴りしました。(掴まっているとき)"));
    EXPECT_EQ(field->holdJoint, nullptr);
    EXPECT_FALSE(field->isHold);
    EXPECT_EQ(field->holdSide, 2) << "a wall side stays remembered";
}

TEST_F(MovesTest, ObstacleHoldsUseTwoJointsAndEndWithAnyJumpRequest) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    PLXBlockB2Sprite* block = blockAt(192.f, 400.f);
    kit::safeAssign(field->holdTarget, static_cast<PLXB2Sprite*>(block));
    field->holdSide = 3;
    field->isHold = true;
    frame();
    ASSERT_NE(field->holdJoint, nullptr);
    ASSERT_NE(field->holdSubJoint, nullptr);
    const b2Vec2 Q = block->body->GetPosition();
    EXPECT_NEAR(field->holdJoint->GetAnchorB().y, Q.y + 0.5f, 1e-4);
    EXPECT_NEAR(field->holdSubJoint->GetAnchorB().y, Q.y - 0.5f, 1e-4);
    EXPECT_NEAR(field->holdJoint->GetAnchorB().x, Q.x, 1e-4);

    field->jumpCount = 0;  // even a reserved request ends an obstacle hold
    field->b2PlayerJump(true);
    EXPECT_EQ(field->holdSide, 0);
    EXPECT_NE(field->holdJoint, nullptr) << "a reservation does not kick";
}

TEST_F(MovesTest, TheBrakeAndTheDrop) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    playerBody()->SetLinearVelocity(b2Vec2(2.f, -4.f));
    field->b2PlayerCancelImpulse();
    EXPECT_NEAR(playerBody()->GetLinearVelocity().x, 2.f * (1.f - 1.f / kMass), 1e-5);
    EXPECT_NEAR(playerBody()->GetLinearVelocity().y, -4.f * (1.f - 1.f / kMass), 1e-5);

    // Not started: no drop.
    field->stopGame();
    field->b2PlayerDrop();
    EXPECT_FALSE(field->getIsDropped());
    field->startGame();

    kit::ScopedLogCapture logs;
    field->player->updateDirection(kHumanDirectionLeft);
    playerBody()->SetLinearVelocity(b2Vec2(0.f, 3.f));
    field->b2PlayerDrop();
    EXPECT_TRUE(logs.contains("敵にぶつかりました。"));
    EXPECT_EQ(field->jumpCount, -1);
    const b2Vec2 v = playerBody()->GetLinearVelocity();
    EXPECT_NEAR(v.x, -0.2f / kMass, 1e-5) << "a small push away, horizontal only";
    EXPECT_NEAR(v.y, 3.f * (1.f - 1.f / kMass), 1e-5);
    EXPECT_EQ(field->player->getPattern(), kHumanPatternDrop);
    EXPECT_TRUE(field->getChildByTag(100)->isVisible());
    EXPECT_TRUE(field->getIsDropped());
    EXPECT_EQ(effectCount("game_drop"), 1);
    EXPECT_EQ(scene->gameState, kGameStateOver);
    EXPECT_FALSE(field->getIsStart());
    // The body falls on; the hold joints (none here) would go in the next frame.
    EXPECT_NE(playerBody(), nullptr);
}

TEST_F(MovesTest, HoldTimerFailsTheRunAfterFiveSecondsOrTwoAndAHalfInHardMode) {
    for (GameMode mode : {kGameModeNormal, kGameModeHard}) {
        kit::Director::getInstance()->purge();
        floatingRun(mode, 160.f, 400.f);
        placePlayer(againstWall(true, 400.f), 400.f);
        playerBody()->SetLinearVelocity(b2Vec2(-1.f, 0.f));
        field->holdSide = 1;
        field->jumpElapsed = 1.f;
        frame();  // the contact lands the player on the left wall
        ASSERT_EQ(field->holdSide, 2);
        ASSERT_TRUE(field->isHold);
        const int limit = mode == kGameModeHard ? 150 : 300;  // frames
        frames(limit - 5);
        EXPECT_FALSE(field->getIsDropped()) << "mode " << mode;
        frames(8);
        EXPECT_TRUE(field->getIsDropped()) << "mode " << mode;
        EXPECT_EQ(field->holdJoint, nullptr);
    }
}

TEST_F(MovesTest, HoldTimerIsHarmlessOnceThePlayerLetGo) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    placePlayer(againstWall(true, 400.f), 400.f);
    playerBody()->SetLinearVelocity(b2Vec2(-1.f, 0.f));
    field->holdSide = 1;
    field->jumpElapsed = 1.f;
    frame();
    ASSERT_TRUE(field->isHold);
    frames(60);
    field->b2PlayerReleaseFixed();  // e.g. kicked off but landing elsewhere later
    field->holdSide = 2;
    frames(300);
    EXPECT_FALSE(field->getIsDropped());
}

// --- contacts ---------------------------------------------------------------------------------

struct SideCase {
    float dx, dy;  // player - block, metres (exact in binary)
    const char* log;
    int holdSideAfter;
    bool hold;  // a hold with the timer (sides)
    bool stands;
    HumanDirection facing;  // after the contact (the player faced right before)
};

TEST_F(MovesTest, ObstacleSidesAreTheQuarterPlanesOfTheDiagonals) {
    const SideCase cases[] = {
        {0.f, 0.875f, "障害物：上に衝突しました！", 3, false, true, kHumanDirectionLeft},
        {-0.875f, 0.f, "障害物：左に衝突しました！", 3, true, false, kHumanDirectionLeft},
        {0.875f, 0.f, "障害物：右に衝突しました！", 3, true, false, kHumanDirectionRight},
        {0.f, -0.875f, "障害物：下に衝突しました！", 3, false, false, kHumanDirectionRight},
        // On the diagonal d.x = d.y: right above the centre, bottom below it.
        {0.75f, 0.75f, "障害物：右に衝突しました！", 3, true, false, kHumanDirectionRight},
        {-0.75f, -0.75f, "障害物：下に衝突しました！", 3, false, false, kHumanDirectionRight},
        // On the diagonal d.y = -d.x: left above, bottom below.
        {-0.75f, 0.75f, "障害物：左に衝突しました！", 3, true, false, kHumanDirectionLeft},
        {0.75f, -0.75f, "障害物：下に衝突しました！", 3, false, false, kHumanDirectionRight},
    };
    for (const auto& c : cases) {
        kit::Director::getInstance()->purge();
        floatingRun(kGameModeNormal, 160.f, 400.f);
        PLXBlockB2Sprite* block = blockAt(160.f, 480.f);  // (5, 15) m
        field->jumpElapsed = 1.f;
        field->jumpCount = 1;  // one kick used
        kit::ScopedLogCapture logs;
        placePlayer(160.f + c.dx * 32.f, 480.f + c.dy * 32.f);
        frame();
        SCOPED_TRACE(c.log);
        EXPECT_TRUE(logs.contains(c.log));
        EXPECT_EQ(field->holdSide, c.holdSideAfter);
        EXPECT_EQ(field->player->getDirection(), c.facing);
        const bool landed = c.hold || c.stands;
        EXPECT_EQ(field->isHold, landed);
        EXPECT_EQ(field->holdTarget, landed ? static_cast<PLXB2Sprite*>(block) : nullptr);
        EXPECT_EQ(field->isScheduled("PLXGameMainLayer::onDrop"), c.hold);
        if (c.stands) {
            EXPECT_EQ(field->player->getPattern(), kHumanPatternStand);
        }
        if (c.hold) {
            EXPECT_EQ(field->player->getPattern(), kHumanPatternHold);
        }
        EXPECT_EQ(field->jumpCount, landed ? 2 : 1) << "a landing gives back both kicks";
    }
}

TEST_F(MovesTest, TheHeldBlockIsSkippedAndOtherBlocksCount) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    PLXBlockB2Sprite* held = blockAt(160.f, 480.f);
    field->jumpElapsed = 1.f;
    placePlayer(160.f - 28.f, 480.f);  // its left side
    frame();
    ASSERT_EQ(field->holdTarget, static_cast<PLXB2Sprite*>(held));
    field->b2PlayerReleaseFixed();
    field->isCancelImpulse = false;
    // Touching it again (a new contact) changes nothing.
    placePlayer(160.f, 400.f);
    frame();
    kit::ScopedLogCapture logs;
    placePlayer(160.f - 28.f, 480.f);
    frame();
    EXPECT_FALSE(logs.contains("障害物"));
    EXPECT_FALSE(field->isHold);
    // Another block does.
    PLXBlockB2Sprite* other = blockAt(160.f, 600.f);
    placePlayer(160.f + 28.f, 600.f);
    frame();
    EXPECT_TRUE(logs.contains("障害物：右に衝突しました！"));
    EXPECT_EQ(field->holdTarget, static_cast<PLXB2Sprite*>(other));
}

TEST_F(MovesTest, WallsLandOnlyOnTheOtherSide) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    field->jumpElapsed = 1.f;
    field->holdSide = 2;  // just kicked off the left wall
    kit::ScopedLogCapture logs;
    const float wallX = againstWall(false, 400.f);
    placePlayer(wallX, 400.f);
    frame();
    EXPECT_TRUE(logs.contains("右壁に衝突しました！"));
    EXPECT_EQ(field->holdSide, 1);
    EXPECT_EQ(field->player->getDirection(), kHumanDirectionLeft);
    EXPECT_TRUE(field->isScheduled("PLXGameMainLayer::onDrop"));
    EXPECT_EQ(field->holdTarget, field->rightWalls.at(0));
    EXPECT_TRUE(field->isCancelImpulse || field->holdJoint) << "braked in the next frame";
    frame();
    ASSERT_NE(field->holdJoint, nullptr);
    // Kick off it, come back to it: no landing.
    touch();
    frame();
    logs.clear();
    placePlayer(160.f, 200.f);
    frame();
    field->jumpElapsed = 1.f;
    placePlayer(wallX, 400.f);
    frame();
    EXPECT_FALSE(logs.contains("右壁に衝突しました！"));
    EXPECT_EQ(field->holdSide, 1);
    EXPECT_FALSE(field->isHold);
}

TEST_F(MovesTest, AReservedKickFiresOnALandingWithinItsWindow) {
    for (GameMode mode : {kGameModeNormal, kGameModeHard}) {
        const float window = mode == kGameModeHard ? 0.015f : 0.03f;
        for (float elapsed : {window - 0.001f, window + 0.001f}) {
            kit::Director::getInstance()->purge();
            floatingRun(mode, 160.f, 400.f);
            field->jumpCount = 0;
            field->b2PlayerJump(true);  // nothing left: reserved
            ASSERT_TRUE(field->isJumpReserved);
            field->holdSide = 2;
            const int kicksBefore = effectCount("game_jump");
            kit::ScopedLogCapture logs;
            // jumpElapsed is read inside the step, before this frame adds dt.
            field->jumpElapsed = elapsed;
            placePlayer(againstWall(false, 400.f), 400.f);
            frame();
            const bool fires = elapsed <= window;
            SCOPED_TRACE(testing::Message() << "mode " << mode << " elapsed " << elapsed);
            EXPECT_EQ(logs.contains("◆壁蹴りしました！(事前による)"), fires);
            EXPECT_FALSE(field->isJumpReserved);
            // The contact came inside this frame's world step; the same frame's loop kicks.
            if (fires) {
                EXPECT_FALSE(field->isHold);
                EXPECT_EQ(field->holdJoint, nullptr);
                EXPECT_EQ(effectCount("game_jump"), kicksBefore + 1) << "a reserved request kicks with its sound";
                EXPECT_EQ(field->jumpCount, 1);
                EXPECT_LT(playerBody()->GetLinearVelocity().x, 0.f) << "off the right wall";
                EXPECT_FALSE(field->isScheduled("PLXGameMainLayer::onDrop"));
            } else {
                EXPECT_TRUE(field->isHold);
                EXPECT_NE(field->holdJoint, nullptr);
                EXPECT_EQ(field->jumpCount, 2);
                EXPECT_EQ(effectCount("game_jump"), kicksBefore);
                EXPECT_TRUE(field->isScheduled("PLXGameMainLayer::onDrop"));
            }
        }
    }
}

TEST_F(MovesTest, ALandingRightAfterAKickKicksAgainWithoutSound) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    field->holdSide = 2;
    touch();
    frame();  // the kick: jumpElapsed restarts at 0
    ASSERT_EQ(field->jumpCount, 1);
    ASSERT_EQ(effectCount("game_jump"), 1);
    kit::ScopedLogCapture logs;
    placePlayer(againstWall(false, 400.f), 400.f);
    frame();  // lands within 0.03 s of that request
    EXPECT_TRUE(logs.contains("◆壁蹴りしました！(事前による)"));
    EXPECT_EQ(field->jumpCount, 1) << "landing gave two, the kick took one";
    EXPECT_EQ(effectCount("game_jump"), 1) << "only a reserved request kicks with sound";
    EXPECT_FALSE(field->isHold);
    EXPECT_EQ(field->holdTarget, nullptr) << "no hold target, no timer";
    EXPECT_FALSE(field->isScheduled("PLXGameMainLayer::onDrop"));
}

TEST_F(MovesTest, EnemiesNeedlesAndTheGround) {
    // An enemy touched while holding a wall fails the run in the next frame.
    floatingRun(kGameModeNormal, 160.f, 400.f);
    const float wallX = againstWall(true, 400.f);
    placePlayer(wallX, 400.f);
    field->jumpElapsed = 1.f;
    playerBody()->SetLinearVelocity(b2Vec2(-1.f, 0.f));
    frame();
    ASSERT_EQ(field->holdSide, 2);
    frame();
    ASSERT_NE(field->holdJoint, nullptr);
    field->createBlockWithPosition(b2Vec2(playerBody()->GetPosition().x * 32.f + 29.f, 400.f), kBlockTypeEnemy);
    kit::ScopedLogCapture drops;
    frame();  // the contact asks for the drop, the same frame's loop carries it out
    EXPECT_TRUE(field->getIsDropped());
    EXPECT_TRUE(drops.contains("敵にぶつかりました。"));

    // Needles: deadly only when facing them.
    struct NeedleCase {
        float x;
        HumanDirection facing;
        bool deadly;
    };
    const NeedleCase needles[] = {
        {272.f, kHumanDirectionRight, true},   // right-side needle, moving right
        {272.f, kHumanDirectionLeft, false},   // behind the player's back
        {48.f, kHumanDirectionLeft, true},
        {48.f, kHumanDirectionRight, false},
    };
    for (const auto& n : needles) {
        kit::Director::getInstance()->purge();
        floatingRun(kGameModeNormal, 160.f, 400.f);
        // High above the built walls, so only the needle is touched.
        field->createBlockWithPosition(b2Vec2(n.x, 5000.f), kBlockTypeNeedle);
        field->player->updateDirection(n.facing);
        placePlayer(n.x + (n.x > 160.f ? -17.f : 17.f), 5000.f);
        frame();
        EXPECT_EQ(field->getIsDropped(), n.deadly) << n.x << " facing " << n.facing;
    }

    // The ground: harmless in the first 0.2 s of play, fatal later.
    for (float playTime : {0.1f, 0.2f, 0.3f}) {
        kit::Director::getInstance()->purge();
        floatingRun(kGameModeNormal, 160.f, 400.f);
        field->playTime = playTime;
        kit::ScopedLogCapture logs;
        placePlayer(160.f, 15.f);
        frame();
        EXPECT_EQ(field->getIsDropped(), playTime >= 0.2f);
        EXPECT_EQ(logs.contains("地面に衝突しました。"), playTime >= 0.2f);
    }
}

TEST_F(MovesTest, ContactsWithoutThePlayerOrOutsideARunChangeNothing) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    // Two obstacles touching each other, and one touching a wall.
    field->createBlockWithPosition(b2Vec2(120.f, 600.f), kBlockTypeFixed);
    field->createBlockWithPosition(b2Vec2(140.f, 600.f), kBlockTypeMove);
    field->createBlockWithPosition(b2Vec2(50.f, 700.f), kBlockTypeMove);
    kit::ScopedLogCapture logs;
    frames(5);
    EXPECT_EQ(field->holdSide, 0);
    EXPECT_FALSE(field->isHold || field->isDrop || field->isJump);
    EXPECT_FALSE(logs.contains("衝突"));

    // Before the start and after a failure contacts are ignored.
    field->stopGame();
    field->jumpElapsed = 1.f;
    placePlayer(againstWall(false, 400.f), 400.f);
    frame();
    EXPECT_EQ(field->holdSide, 0);
    field->startGame();
    field->isDropped = true;
    placePlayer(160.f, 200.f);
    frame();
    placePlayer(againstWall(false, 400.f), 400.f);
    frame();
    EXPECT_EQ(field->holdSide, 0);
}


struct AnchorCase {
    int holdSide;
    bool block;           // the target: a block at (200, 400), else the right (1) or left (2) wall
    b2Vec2 targetAnchor;  // offset of the first joint's anchor on the target, metres
    bool sub;             // a second joint, its target anchor at the block's centre - 0.5 m
};

TEST_F(MovesTest, HoldJointsByHoldSide) {
    // From the player's centre P: walls half a metre up and towards the wall; blocks at their
    // centre Q plus and minus half a metre.
    const AnchorCase cases[] = {
        {1, false, b2Vec2(0.5f, 0.5f), false},
        {2, false, b2Vec2(-0.5f, 0.5f), false},
        {3, true, b2Vec2(0.f, 0.5f), true},
    };
    for (const auto& c : cases) {
        kit::Director::getInstance()->purge();
        floatingRun(kGameModeNormal, 160.f, 400.f);
        SCOPED_TRACE(testing::Message() << "holdSide " << c.holdSide);
        PLXB2Sprite* target = c.block ? static_cast<PLXB2Sprite*>(blockAt(200.f, 400.f))
                                      : (c.holdSide == 1 ? field->rightWalls.at(0) : field->leftWalls.at(0));
        placePlayer(168.f, 408.f);
        kit::safeAssign(field->holdTarget, target);
        field->holdSide = c.holdSide;
        field->b2PlayerCreateJoint();
        ASSERT_NE(field->holdJoint, nullptr);
        EXPECT_EQ(field->holdSubJoint != nullptr, c.sub);
        const b2Vec2 P = playerBody()->GetPosition();
        const b2Vec2 base = c.block ? target->body->GetPosition() : P;
        auto check = [&](b2Joint* joint, const b2Vec2& anchor) {
            ASSERT_EQ(joint->GetType(), e_distanceJoint);
            auto* rod = static_cast<b2DistanceJoint*>(joint);
            EXPECT_EQ(rod->GetBodyA(), playerBody());
            EXPECT_EQ(rod->GetBodyB(), target->body);
            EXPECT_NEAR(rod->GetAnchorA().x, P.x, 1e-5);
            EXPECT_NEAR(rod->GetAnchorA().y, P.y, 1e-5);
            EXPECT_NEAR(rod->GetAnchorB().x, anchor.x, 1e-5);
            EXPECT_NEAR(rod->GetAnchorB().y, anchor.y, 1e-5);
            EXPECT_NEAR(rod->GetLength(), (anchor - P).Length(), 1e-5);
            EXPECT_FLOAT_EQ(rod->GetMinLength(), rod->GetLength());
            EXPECT_FLOAT_EQ(rod->GetMaxLength(), rod->GetLength());
            EXPECT_FLOAT_EQ(rod->GetStiffness(), 0.f);
            EXPECT_FLOAT_EQ(rod->GetDamping(), 0.f);
            EXPECT_TRUE(rod->GetCollideConnected());
        };
        check(field->holdJoint, base + c.targetAnchor);
        if (c.sub) check(field->holdSubJoint, base - c.targetAnchor);
    }
}

TEST_F(MovesTest, AfterABumpFromBelowWithNoTargetBlocksAreSkippedUntilAWallLanding) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    blockAt(160.f, 480.f);
    field->jumpElapsed = 1.f;
    kit::ScopedLogCapture logs;
    placePlayer(160.f, 480.f - 28.f);  // under the block
    frame();
    ASSERT_TRUE(logs.contains("障害物：下に衝突しました！"));
    ASSERT_EQ(field->holdSide, 3);
    ASSERT_EQ(field->holdTarget, nullptr);
    // A second block's side: holdSide 3 without a target skips every block.
    logs.clear();
    blockAt(160.f, 700.f);
    placePlayer(160.f - 28.f, 700.f);
    frame();
    EXPECT_FALSE(logs.contains("障害物"));
    EXPECT_FALSE(field->isHold);
    EXPECT_EQ(field->holdTarget, nullptr);
    // A wall still lands.
    placePlayer(againstWall(false, 400.f), 400.f);
    frame();
    EXPECT_TRUE(logs.contains("右壁に衝突しました！"));
    EXPECT_EQ(field->holdSide, 1);
}

TEST_F(MovesTest, ABumpFromBelowKeepsTheHoldTargetTheHoldAndTheTimer) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    // Held on the left wall, with its timer running.
    PLXB2Sprite* wall = field->leftWalls.at(0);
    kit::safeAssign(field->holdTarget, wall);
    field->holdSide = 2;
    field->isHold = true;
    field->scheduleOnce([this](float dt) { field->onDrop(dt); }, 5.f, "PLXGameMainLayer::onDrop");
    blockAt(160.f, 480.f);
    field->jumpElapsed = 1.f;
    kit::ScopedLogCapture logs;
    placePlayer(160.f, 480.f - 28.f);
    frame();
    EXPECT_TRUE(logs.contains("障害物：下に衝突しました！"));
    EXPECT_EQ(field->holdSide, 3);
    EXPECT_EQ(field->holdTarget, wall);
    EXPECT_TRUE(field->isHold);
    EXPECT_TRUE(field->isScheduled("PLXGameMainLayer::onDrop"));
    EXPECT_FALSE(field->isCancelImpulse) << "no landing, no brake";
}

TEST_F(MovesTest, StandingOnABlockStopsTheHoldTimerOfTheLastWall) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    PLXB2Sprite* wall = field->leftWalls.at(0);
    const unsigned wallRefs = wall->getReferenceCount();
    field->holdSide = 1;
    field->jumpElapsed = 1.f;
    placePlayer(againstWall(true, 400.f), 400.f);
    playerBody()->SetLinearVelocity(b2Vec2(-1.f, 0.f));
    frame();  // lands on the left wall: timer on
    ASSERT_EQ(field->holdTarget, wall);
    ASSERT_TRUE(field->isScheduled("PLXGameMainLayer::onDrop"));
    // Kicked off, it comes down on top of a block.
    field->b2PlayerReleaseFixed();
    PLXBlockB2Sprite* block = blockAt(160.f, 600.f);
    placePlayer(160.f, 600.f + 28.f);
    frame();
    EXPECT_EQ(field->holdTarget, static_cast<PLXB2Sprite*>(block));
    EXPECT_EQ(wall->getReferenceCount(), wallRefs) << "the old target's reference is given up";
    EXPECT_EQ(field->player->getPattern(), kHumanPatternStand);
    EXPECT_FALSE(field->isScheduled("PLXGameMainLayer::onDrop"));
    frames(6 * 60);
    EXPECT_FALSE(field->getIsDropped()) << "standing has no time limit";
    EXPECT_NE(field->holdJoint, nullptr);
    EXPECT_NE(field->holdSubJoint, nullptr);
}

// What ended the run, as the field records it: each way to end, set where the end is carried out.
TEST_F(MovesTest, TheFieldRecordsWhatEndedTheRun) {
    struct Case {
        const char* name;
        GameMode mode;
        std::function<void()> provoke;  // then frames until the run is over
        EndCause cause;
    };
    const Case cases[] = {
        {"enemy", kGameModeNormal,
         [this] {
             field->createBlockWithPosition(b2Vec2(160.f, 5000.f), kBlockTypeEnemy);
             field->blocks.back()->body->SetType(b2_staticBody);
             placePlayer(160.f + 29.f, 5000.f);
         },
         kEndCauseEnemy},
        {"needle", kGameModeNormal,
         [this] {
             field->createBlockWithPosition(b2Vec2(272.f, 5000.f), kBlockTypeNeedle);
             field->player->updateDirection(kHumanDirectionRight);
             placePlayer(255.f, 5000.f);
         },
         kEndCauseNeedle},
        {"ground", kGameModeNormal,
         [this] {
             field->playTime = 1.f;
             placePlayer(160.f, 15.f);
         },
         kEndCauseGround},
        {"hold", kGameModeNormal,
         [this] {
             placePlayer(againstWall(true, 400.f), 400.f);
             playerBody()->SetLinearVelocity(b2Vec2(-1.f, 0.f));
             field->holdSide = 1;
             field->jumpElapsed = 1.f;
         },
         kEndCauseHold},
        {"fall", kGameModeNormal,
         [this] {
             field->highestY = 1000.0;
             placePlayer(160.f, 700.f);
         },
         kEndCauseFall},
        {"goal", kGameModeTime100m, [this] { placePlayer(160.f, 3263.f); }, kEndCauseGoal},
        {"time up", kGameModeTime100m,
         [this] {
             field->playTime = 100.f - kDt;
             placePlayer(160.f, 3300.f);  // the limit wins over the goal of the same frame
         },
         kEndCauseTimeUp},
    };
    for (const Case& c : cases) {
        kit::Director::getInstance()->purge();
        floatingRun(c.mode, 160.f, 400.f);
        EXPECT_EQ(field->getEndCause(), kEndCauseNone) << c.name;
        c.provoke();
        for (int i = 0; i < 400 && scene->gameState != kGameStateOver; ++i) frame();
        ASSERT_EQ(scene->gameState, kGameStateOver) << c.name;
        EXPECT_EQ(field->getEndCause(), c.cause) << c.name;
        // Later frames and contacts do not rewrite i
        placePlayer(160.f, 15.f);
        frames(5);
        EXPECT_EQ(field->getEndCause(), c.cause) << c.name;
    }
    EXPECT_STREQ(PLXGameMainLayer::getEndCauseName(kEndCauseHold), "hold");
    EXPECT_STREQ(PLXGameMainLayer::getEndCauseName(kEndCauseTimeUp), "timeup");
    EXPECT_STREQ(PLXGameMainLayer::getEndCauseName(kEndCauseNone), "none");
}

TEST_F(MovesTest, TheFirstDropRequestNamesTheEndAndAContinueForgetsIt) {
    floatingRun(kGameModeNormal, 160.f, 400.f);
    // The ground asks for a drop in the world step, but the same frame finds the player below the
    // screen first: the end carried out is the one that counts.
    field->playTime = 1.f;
    field->highestY = 1000.0;  // the camera puts layer y 15 far below the screen
    placePlayer(160.f, 15.f);
    frame();
    ASSERT_EQ(scene->gameState, kGameStateOver);
    EXPECT_EQ(field->getEndCause(), kEndCauseFall) << "the fall is carried out before the ground's drop";

    field->continueGame();
    EXPECT_EQ(field->getEndCause(), kEndCauseNone);
    EXPECT_FALSE(field->isDrop);
}

}  // namespace
}  // namespace playfield_test
