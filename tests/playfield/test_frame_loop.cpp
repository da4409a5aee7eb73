// The frame loop: loading and paused frames, sprite sync, the camera, falls, the down area, the
// time-attack limit and goal, hard mode's time scale, stopping and the continue's revive.
#include "field_fixture.h"

#include "Parts/PLXEnemyB2Sprite.h"
#include "skeleton/skeleton_animation.h"

#include <cmath>

namespace playfield_test {
namespace {

using FrameLoopTest = FieldTest;

// A touch needs two things to have an effect: the scene must be past loading and the field must be
// started. The test withholds one at a time, then supplies both. Positions are compared exactly,
// because a world that is not stepped leaves the body bit for bit where it was.
TEST_F(FrameLoopTest, NothingRunsWhileLoadingOrBeforeTheFirstTouch) {
    startScene(kGameModeNormal, false);
    ASSERT_EQ(scene->gameState, kGameStateLoading);
    const b2Vec2 spawn = playerBody()->GetPosition();
    EXPECT_FLOAT_EQ(spawn.x * 32.f, 160.f);
    EXPECT_FLOAT_EQ(spawn.y * 32.f, 50.f);
    EXPECT_EQ(field->getPosition(), kit::Vec2(0.f, 120.f));

    // Started while loading: a frame does nothing at all (no step, no time).
    field->startGame();
    // Without this the scene would leave the loading state during the 30 frames below, and the
    // started field would begin to move.
    scene->unschedule("PLXGameScene::onLoadEnd");
    frames(30);
    EXPECT_EQ(playerBody()->GetPosition(), spawn);
    EXPECT_FLOAT_EQ(field->playTime, 0.f);

    // Playing but never started: the field is paused, the player hangs at its spawn point.
    kit::Director::getInstance()->purge();
    // The purge ended the first scene, so both fixture pointers must be replaced here before they
    // are used again.
    startScene(kGameModeNormal);
    frames(120);
    EXPECT_EQ(playerBody()->GetPosition(), spawn);
    EXPECT_FLOAT_EQ(field->playTime, 0.f);
    EXPECT_FALSE(field->getIsStart());

    // The first touch starts the run and the first frame after it kicks off towards the right.
    touch();
    // touch() starts the field and leaves a request; the kick itself happens inside the next
    // frame, so the velocity is read after it.
    frame();
    EXPECT_TRUE(field->getIsStart());
    // The count starts at 2 and goes down by one for a kick.
    EXPECT_EQ(field->jumpCount, 1);
    EXPECT_GT(playerBody()->GetLinearVelocity().x, 0.f);
    EXPECT_GT(playerBody()->GetLinearVelocity().y, 0.f);
    EXPECT_FLOAT_EQ(field->playTime, kDt);
    // The recording spans the whole test, both scenes included, so a count of 1 also shows that
    // the scenes before this touch made no kick sound.
    EXPECT_EQ(effectCount("game_jump"), 1);
}

TEST_F(FrameLoopTest, SpritesFollowTheirBodiesInPointsAndClockwiseDegrees) {
    startScene(kGameModeNormal);
    field->startGame();
    placePlayer(100.f, 300.f);
    // placePlayer() sets the angle to 0, so the tilt has to come after it. Passing the current
    // position back changes nothing but the angle.
    playerBody()->SetTransform(playerBody()->GetPosition(), 0.5f);
    playerBody()->SetAngularVelocity(0.f);
    frame();
    const b2Vec2 p = playerBody()->GetPosition();
    EXPECT_FLOAT_EQ(field->player->getPositionX(), p.x * 32.f);
    EXPECT_FLOAT_EQ(field->player->getPositionY(), p.y * 32.f);
    // Box2D turns counterclockwise in radians and nodes turn clockwise in degrees, hence the
    // factor -180/pi: 0.5 rad becomes about -28.6 degrees.
    EXPECT_FLOAT_EQ(field->player->getRotation(), playerBody()->GetAngle() * -57.29578f);
    // Rules out a body whose angle was lost: 0 on both sides would satisfy the comparison above.
    EXPECT_LT(field->player->getRotation(), 0.f);
    for (PLXBlockB2Sprite* b : field->blocks) {
        EXPECT_FLOAT_EQ(b->getPositionX(), b->body->GetPosition().x * 32.f);
        EXPECT_FLOAT_EQ(b->getPositionY(), b->body->GetPosition().y * 32.f);
    }
}

// The layer's y is H/2 minus the highest point, but not above 120. With H = 568 the two meet at a
// height of 284 - 164 = 120, which is why 164 is the first height tried.
TEST_F(FrameLoopTest, CameraKeepsTheHighestPointAtMidScreenAndNeverMovesDown) {
    startScene(kGameModeNormal);
    const float H = Utils::getScreenSize().height;
    ASSERT_FLOAT_EQ(H, 568.f);
    field->startGame();
    clearObstacles();
    // Without gravity a body placed at rest stays at the height given, so highestY can be compared
    // with an exact number.
    playerBody()->SetGravityScale(0.f);
    // Up to H/2 - 120 the layer stays at (0, 120).
    placePlayer(160.f, 164.f);
    frames(2);
    EXPECT_EQ(field->getPosition(), kit::Vec2(0.f, 120.f));
    // Higher: the highest point sits at H/2 (from the frame after it was reached).
    placePlayer(160.f, 700.f);
    // This frame raises highestY to 700, and the camera reads it in the next one. That is why the
    // score is checked here and the position one frame later.
    frame();
    EXPECT_DOUBLE_EQ(field->highestY, 700.0);
    // Score is in metres at 32 points each: 700 / 32 = 21.875.
    EXPECT_NEAR(field->getScore(), 700.0 / 32.0, 1e-6);
    frame();
    // 284 - 700 = -416.
    EXPECT_FLOAT_EQ(field->getPositionY(), H * 0.5f - 700.f);
    // Going down moves neither the highest point nor the camera.
    placePlayer(160.f, 500.f);
    frames(3);
    EXPECT_DOUBLE_EQ(field->highestY, 700.0);
    EXPECT_FLOAT_EQ(field->getPositionY(), H * 0.5f - 700.f);
}

// Both limits include their own value: screen y 120 already counts as the down area and screen y 0
// as a fall. Half a point above either limit gives the other answer.
TEST_F(FrameLoopTest, DownAreaEndsAtScreenY120AndAFallAtScreenY0) {
    startScene(kGameModeNormal);
    field->startGame();
    clearObstacles();
    playerBody()->SetGravityScale(0.f);
    // Camera at H/2 - 1000 = -716: screen y 120 is layer y 836, screen y 0 is 716.
    field->highestY = 1000.0;
    // 836 - 716 = 120. Setting highestY directly, instead of climbing there, puts the camera in
    // place within this single frame.
    placePlayer(160.f, 836.f);
    frame();
    EXPECT_FLOAT_EQ(field->getPositionY(), -716.f);
    EXPECT_FLOAT_EQ(field->player->getPositionY() + field->getPositionY(), 120.f);
    EXPECT_TRUE(field->getIsDownArea());
    placePlayer(160.f, 836.5f);
    frame();
    EXPECT_FALSE(field->getIsDownArea());

    placePlayer(160.f, 716.5f);  // screen 0.5: still on screen
    frame();
    // The down area is a state of a run in progress; being in it does not end the run.
    EXPECT_TRUE(field->getIsDownArea());
    EXPECT_FALSE(field->getIsDropped());
    EXPECT_EQ(scene->gameState, kGameStatePlaying);

    placePlayer(160.f, 716.f);  // screen y exactly 0: fallen
    frame();
    EXPECT_TRUE(field->getIsDropped());
    EXPECT_EQ(effectCount("game_drop"), 1);
    EXPECT_TRUE(field->getChildByTag(100)->isVisible());
    EXPECT_EQ(scene->gameState, kGameStateOver);
    EXPECT_FALSE(field->getIsStart());
    // Once over, later frames count nothing and fail nothing twice.
    const float t = field->playTime;
    // Far below the screen again: a fall that was still being tested for would play its sound a
    // second time here.
    placePlayer(160.f, 0.f);
    frames(10);
    EXPECT_FLOAT_EQ(field->playTime, t);
    EXPECT_EQ(effectCount("game_drop"), 1);

    // Without sound the fall is silent.
    kit::Director::getInstance()->purge();
    // The setting lives in the shared manager and outlasts the scene. SetUp turns it on again, so
    // the next test is not affected.
    manager()->commonEt->isSound = false;
    startScene(kGameModeNormal);
    field->startGame();
    field->highestY = 1000.0;
    // 600 - 716 = -116, below the bottom edge.
    placePlayer(160.f, 600.f);
    frame();
    EXPECT_TRUE(field->getIsDropped());
    // The one call is the fall in the first scene; the second fall added none.
    EXPECT_EQ(effectCount("game_drop"), 1);
}

// No frame runs after the scene is ready. setDeathMarkVisible() works from the player sprite's
// position and direction and the layer's own position at the moment of the call, so each case sets
// those and calls it again.
TEST_F(FrameLoopTest, DeathMarkSitsBesideThePlayerOrAtTheBottomEdge) {
    startScene(kGameModeNormal);
    kit::Node* mark = field->getChildByTag(100);
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(mark->getZOrder(), 100);
    EXPECT_EQ(mark->getAnchorPoint(), kit::Vec2(0.f, 0.f));
    // Facing right (start), low on the screen: mirrored horizontally, upright.
    field->player->setPosition(kit::Vec2(100.f, 30.f));
    field->setDeathMarkVisible(true);
    EXPECT_TRUE(mark->isVisible());
    // x is 100 + 4. The y of 30 is first lifted to 64 and then gets the same 4, giving 68.
    EXPECT_EQ(mark->getPosition(), kit::Vec2(104.f, 68.f));  // y raised to 64
    EXPECT_FLOAT_EQ(mark->getScaleX(), -1.f);
    EXPECT_FLOAT_EQ(mark->getScaleY(), 1.f);
    // Below the bottom edge: at the edge (+4), upright.
    field->setPosition(kit::Vec2(0.f, -500.f));
    field->player->setPosition(kit::Vec2(200.f, 100.f));
    field->player->updateDirection(kHumanDirectionLeft);
    field->setDeathMarkVisible(true);
    // With the layer at -500 the bottom edge of the screen is layer y 500. The player at 100 is
    // 400 points below it, so the mark uses 500 + 4 and keeps just the player's x, 200 + 4.
    EXPECT_EQ(mark->getPosition(), kit::Vec2(204.f, 504.f));
    EXPECT_FLOAT_EQ(mark->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(mark->getScaleY(), 1.f);
    EXPECT_FLOAT_EQ(mark->getPositionY() + field->getPositionY(), 4.f);
    // High on the screen (at or above centre - 50): upside down.
    field->player->setPosition(kit::Vec2(200.f, 500.f + 234.f));  // screen 234 = 284 - 50
    field->setDeathMarkVisible(true);
    // The limit itself already flips the mark: 734 - 500 = 234 is exactly 284 - 50.
    EXPECT_FLOAT_EQ(mark->getScaleY(), -1.f);
    field->setDeathMarkVisible(false);
    EXPECT_FALSE(mark->isVisible());
}

// Both endings stop the run and hide the player, but the time limit also sets the dropped flag and
// shows the death mark. The run harness relies on that flag to tell a goal from a time up, so the
// order of the two checks matters.
TEST_F(FrameLoopTest, TimeAttackTimeLimitWinsOverTheGoalInTheSameFrame) {
    startScene(kGameModeTime100m);
    field->startGame();
    playerBody()->SetGravityScale(0.f);
    field->playTime = 100.f - kDt;  // reaches 100 in this frame
    // 3300 / 32 = 103.125 m, so the goal would be reached too if the time were not tested first.
    placePlayer(160.f, 3300.f);     // and 100 m too
    frame();
    EXPECT_TRUE(field->getIsDropped());
    EXPECT_FALSE(field->player->isVisible());
    EXPECT_TRUE(field->getChildByTag(100)->isVisible());
    EXPECT_EQ(scene->gameState, kGameStateOver);
    // The goal's sound; its absence shows that the goal branch did not run as well.
    EXPECT_EQ(effectCount("game_stop"), 0);
    EXPECT_EQ(effectCount("game_drop"), 0) << "time up plays no sound";
}

// The goal lies at 100 * 32 = 3200 points. Arriving at 3263 would score 101.97 m, so the score is
// set to 100 on arrival, and the comparison below is exact for that reason.
TEST_F(FrameLoopTest, TimeAttackGoalScoresExactlyOneHundredMetres) {
    startScene(kGameModeTime100m);
    field->startGame();
    playerBody()->SetGravityScale(0.f);
    placePlayer(160.f, 3263.f);  // overshoots 3200 points
    frame();
    EXPECT_FALSE(field->getIsDropped());
    EXPECT_EQ(field->getScore(), 100.0);
    EXPECT_FALSE(field->player->isVisible());
    // The body's user data no longer leads to the sprite, so later frames cannot move it with the
    // body.
    EXPECT_EQ(PLXB2Sprite::fromBody(playerBody()), nullptr) << "the sprite stops following";
    EXPECT_EQ(effectCount("game_stop"), 1);
    EXPECT_EQ(scene->gameState, kGameStateOver);
    // The goal line is there, at 100 m.
    bool goal = false;
    for (kit::Node* child : field->getChildren()) {
        if (child->getZOrder() == 4 && child->getPosition() == kit::Vec2(160.f, 3200.f)) goal = true;
    }
    EXPECT_TRUE(goal);
    // Just below the goal in another run: no goal.
    kit::Director::getInstance()->purge();
    startScene(kGameModeTime100m);
    field->startGame();
    playerBody()->SetGravityScale(0.f);
    // 3199 / 32 = 99.97 m, one point short.
    placePlayer(160.f, 3199.f);
    frame();
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_LT(field->getScore(), 100.0);
}

// Time scale changes what the world is given per frame, not what the clock counts: 30 frames are
// 0.5 s of play in both modes, yet one second of world time in hard mode.
TEST_F(FrameLoopTest, HardModeStepsTheWorldTwiceAsFastAsPlayTime) {
    for (GameMode mode : {kGameModeNormal, kGameModeHard}) {
        kit::Director::getInstance()->purge();
        startScene(mode);
        field->startGame();
        clearObstacles();
        // High enough for the longer fall: in hard mode the body drops 7.75 m, from 400 to 152
        // points, and is still about 36 points above the bottom of the screen. In normal mode it
        // drops 1.94 m.
        placePlayer(160.f, 400.f);
        frames(30);
        const float scale = mode == kGameModeHard ? 2.f : 1.f;
        EXPECT_NEAR(field->playTime, 0.5f, 1e-4);
        // Free fall for 30 world steps of scale / 60 s each (semi-implicit Euler as Box2D does).
        float v = 0.f, y = 400.f / 32.f;
        for (int i = 0; i < 30; ++i) {
            // Velocity must be updated before position, as Box2D does. The other way round the
            // normal fall would come out at 1.81 m instead of 1.94 m, far outside the tolerance.
            v += -15.f * scale * kDt;
            y += v * scale * kDt;
        }
        EXPECT_NEAR(playerBody()->GetLinearVelocity().y, v, 1e-3) << "mode " << mode;
        EXPECT_NEAR(playerBody()->GetPosition().y, y, 1e-3) << "mode " << mode;
    }
}

// Stopping ends the run's clock and its hold, while physics continues. The test builds a hold by
// hand, stops, and then looks for a falling body and an unchanged play time.
TEST_F(FrameLoopTest, StoppedRunsReleaseTheHoldJointsAndKeepStepping) {
    startScene(kGameModeNormal);
    field->startGame();
    placePlayer(60.f, 400.f);
    // The target is a counted reference, so it is set through safeAssign and not by plain
    // assignment.
    kit::safeAssign(field->holdTarget, field->leftWalls.at(0));
    field->holdSide = 2;
    // A request: the joint is made by the following frame.
    field->isHold = true;
    frame();
    ASSERT_NE(field->holdJoint, nullptr);
    field->stopGame();
    const b2Vec2 before = playerBody()->GetPosition();
    frame();
    // Checked after a frame has run since stopGame(), when the hold must be gone.
    EXPECT_EQ(field->holdJoint, nullptr);
    EXPECT_FALSE(field->isHold);
    frames(5);
    EXPECT_LT(playerBody()->GetPosition().y, before.y) << "the world goes on stepping";
    // The single frame before stopGame() is the one that counted.
    EXPECT_FLOAT_EQ(field->playTime, kDt) << "a stopped run counts no time";
}

// continueGame() resets the flags and leaves a request; the new player and its block appear in the
// frame after it. The test therefore notes the old obstacles, walls and camera in between, and
// compares them after that frame.
TEST_F(FrameLoopTest, ContinueRevivesOntoItsFixedBlockAndKeepsTheRunsFigures) {
    startScene(kGameModeNormal);
    field->startGame();
    // A run that climbed to 1200 points, then fell off the screen.
    field->highestY = 1200.0;
    frames(3);
    const double highest = field->highestY;
    placePlayer(160.f, 100.f);
    frame();
    ASSERT_EQ(scene->gameState, kGameStateOver);
    const double score = field->getScore();
    EXPECT_NEAR(score, 1200.0 / 32.0, 1e-4);
    const float playTime = field->playTime;
    const float cameraY = field->getPositionY();

    // The test puts the scene back into play itself before it calls the field.
    scene->gameState = kGameStatePlaying;
    field->continueGame();
    EXPECT_TRUE(field->getIsStart());
    EXPECT_FALSE(field->getIsDropped());
    EXPECT_EQ(field->jumpCount, 2);
    EXPECT_FALSE(field->getChildByTag(100)->isVisible());
    long lastId = 0;
    // Identifiers grow in order of creation, so a larger one marks an obstacle made after this
    // point.
    for (PLXBlockB2Sprite* b : field->blocks) lastId = std::max(lastId, b->getIdentifier());
    const size_t walls = field->leftWalls.size();
    frame();
    // A new player 50 points above y, a fixed block 16 points below y, y = highest - 120.
    const double y = highest - 120.0;
    // y is 1200 - 120 = 1080, so the player is made at 1130 and the block at 1064.
    ASSERT_NE(playerBody(), nullptr);
    EXPECT_FALSE(field->player->getDirectionEnable());
    EXPECT_NEAR(playerBody()->GetPosition().x * 32.f, 160.f, 1e-3);
    EXPECT_LT(playerBody()->GetPosition().y * 32.f, y + 50.0 + 1e-3);
    // One world step from rest falls 15 / 3600 m, about 0.13 points, so the player may already be
    // slightly under 1130 but not a whole point.
    EXPECT_GT(playerBody()->GetPosition().y * 32.f, y + 49.0);
    // The revive block is the first obstacle made after the continue (a new segment may follow).
    PLXBlockB2Sprite* block = nullptr;
    for (PLXBlockB2Sprite* b : field->blocks) {
        // The smallest of the new identifiers, in case a wall segment brought obstacles of its own
        // in the same frame.
        if (b->getIdentifier() > lastId && (!block || b->getIdentifier() < block->getIdentifier())) block = b;
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->blockType, kBlockTypeFixed);
    EXPECT_NEAR(block->getPositionX(), 160.f, 1e-3);
    EXPECT_NEAR(block->getPositionY(), y - 16.0, 1e-3);
    EXPECT_GE(field->leftWalls.size(), walls) << "walls are kept";
    // Of the obstacles from before, none is left below screen y 360.
    for (PLXBlockB2Sprite* b : field->blocks) {
        if (b->getIdentifier() > lastId) continue;
        // With the camera at 284 - 1200 = -916 this is layer y 1276, well above the player, so
        // nothing old is left around the place of the revive.
        EXPECT_GE(b->getPositionY() + cameraY, 360.f - 1e-3);
    }
    // The player comes back at 1130, below the highest point of 1200, so the camera has no reason
    // to follow.
    EXPECT_FLOAT_EQ(field->getPositionY(), cameraY) << "the camera does not move";
    EXPECT_NEAR(field->playTime, playTime + kDt, 1e-5);
    EXPECT_GE(field->getScore(), score);

    // The player drops 34 points onto the block, lands on its top and stands there, held.
    for (int i = 0; i < 40 && field->holdJoint == nullptr; ++i) frame();
    // The centres are 66 points apart; less the ball's radius of 16 and another 16 for the block,
    // 34 remain. That is 1.06 m, or about 23 frames at this gravity, well within the 40 allowed.
    EXPECT_EQ(field->holdSide, 3);
    EXPECT_EQ(field->holdTarget, static_cast<PLXB2Sprite*>(block));
    ASSERT_NE(field->holdJoint, nullptr);
    ASSERT_NE(field->holdSubJoint, nullptr);
    EXPECT_EQ(field->player->getPattern(), kHumanPatternStand);
    EXPECT_EQ(field->player->getDirection(), kHumanDirectionRight) << "no turn while direction is off";
    EXPECT_FALSE(field->getIsDropped());
    // The next touch kicks and turns direction updates back on.
    touch();
    // The run is already started, so this touch is just a kick request, and one frame carries it
    // out: the hold ends and turning is enabled together.
    frame();
    EXPECT_TRUE(field->player->getDirectionEnable());
    EXPECT_EQ(field->holdSide, 0);
    EXPECT_EQ(field->holdJoint, nullptr);
}


TEST_F(FrameLoopTest, InitialisationBuildsTheWorldTheGroundAndTheChildrenInPlace) {
    // Not waiting for play means no frame has run, so the values below are those of initialisation
    // itself.
    startScene(kGameModeNormal, false);
    // The world: gravity (0, -15), sleeping allowed, continuous collision on, our listener.
    EXPECT_EQ(field->world->GetGravity(), b2Vec2(0.f, -15.f));
    EXPECT_TRUE(field->world->GetAllowSleeping());
    EXPECT_TRUE(field->world->GetContinuousPhysics());
    // The world and the field each keep a pointer to the listener, and the two must agree.
    EXPECT_EQ(field->world->GetContactManager().m_contactListener, field->contactListener);
    ASSERT_NE(field->debugDraw, nullptr);
    // The ground: a static body at the origin with one edge along the bottom of the window.
    ASSERT_NE(field->groundBody, nullptr);
    EXPECT_EQ(field->groundBody->GetType(), b2_staticBody);
    EXPECT_EQ(field->groundBody->GetPosition(), b2Vec2(0.f, 0.f));
    const b2Fixture* edge = field->groundBody->GetFixtureList();
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetNext(), nullptr);
    ASSERT_EQ(edge->GetShape()->GetType(), b2Shape::e_edge);
    EXPECT_EQ(static_cast<const b2EdgeShape*>(edge->GetShape())->m_vertex1, b2Vec2(0.f, 0.f));
    // 10 m is 320 points, the full width of the screen.
    EXPECT_EQ(static_cast<const b2EdgeShape*>(edge->GetShape())->m_vertex2, b2Vec2(10.f, 0.f));
    EXPECT_FLOAT_EQ(edge->GetDensity(), 0.f);
    // Start values.
    EXPECT_EQ(field->jumpCount, 2);
    EXPECT_EQ(field->holdSide, 0);
    EXPECT_EQ(field->holdTarget, nullptr);
    EXPECT_EQ(field->holdJoint, nullptr);
    EXPECT_EQ(field->holdSubJoint, nullptr);
    EXPECT_FLOAT_EQ(field->playTime, 0.f);
    EXPECT_DOUBLE_EQ(field->highestY, 0.0);
    EXPECT_FALSE(field->isStart || field->isDropped || field->isDownArea || field->isHold || field->isContinue);

    // The player's body.
    b2Body* body = playerBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(PLXB2Sprite::fromBody(body), field->player);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.f);
    EXPECT_TRUE(body->IsSleepingAllowed());
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(body->IsFixedRotation());
    EXPECT_FALSE(body->IsBullet());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 1.f);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.f);
    const b2Fixture* ball = body->GetFixtureList();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetNext(), nullptr);
    ASSERT_EQ(ball->GetShape()->GetType(), b2Shape::e_circle);
    // 0.5 m is 16 points. The fixture's againstWall() places the player 15 points from a wall's
    // face, which gives its overlap of one point.
    EXPECT_FLOAT_EQ(ball->GetShape()->m_radius, 0.5f);
    EXPECT_EQ(static_cast<const b2CircleShape*>(ball->GetShape())->m_p, b2Vec2(0.f, 0.f));
    EXPECT_FLOAT_EQ(ball->GetDensity(), 1.1f);
    // Box2D by default mixes friction as the square root of the product, so 0 here removes it from
    // every contact. Contact alone cannot keep the player on a wall; that takes the hold joints.
    EXPECT_FLOAT_EQ(ball->GetFriction(), 0.f);
    EXPECT_FLOAT_EQ(ball->GetRestitution(), 0.f);
    EXPECT_FALSE(ball->IsSensor());
    // Box2D's default filter: no fixture is excluded from the player's side.
    EXPECT_EQ(ball->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(ball->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(ball->GetFilterData().groupIndex, 0);
    // Area times density: pi * 0.5 * 0.5 * 1.1, about 0.864 kg. Changing the radius or the density
    // changes this, and with it what a given impulse does.
    EXPECT_NEAR(body->GetMass(), 3.14159265f * 0.25f * 1.1f, 1e-5);

    // Children and their z-orders: walls 1, ground picture 2, obstacles 3, death mark 100, player 101.
    EXPECT_EQ(field->leftWalls.at(0)->getZOrder(), 1);
    EXPECT_EQ(field->rightWalls.at(0)->getZOrder(), 1);
    EXPECT_EQ(field->leftWalls.at(0)->getAnchorPoint(), kit::Vec2(0.f, 0.f));
    EXPECT_EQ(field->player->getZOrder(), 101);
    EXPECT_EQ(field->player->getParent(), field);
    EXPECT_EQ(field->player->getPosition(), kit::Vec2(160.f, 50.f));
    EXPECT_EQ(field->getChildByTag(100)->getZOrder(), 100);
    int grounds = 0, goals = 0;
    for (kit::Node* child : field->getChildren()) {
        if (child->getZOrder() == 2) {
            ++grounds;
            EXPECT_EQ(child->getAnchorPoint(), kit::Vec2(0.5f, 1.f));
            // The picture hangs down from y 16, while the edge that bodies collide with lies at y
            // 0.
            EXPECT_EQ(child->getPosition(), kit::Vec2(160.f, 16.f)) << "its top edge at y 16";
        }
        if (child->getZOrder() == 4) ++goals;
    }
    EXPECT_EQ(grounds, 1);
    EXPECT_EQ(goals, 0) << "the goal line is for the time attack only";
}

// The field owns the listener it is given: the old one is deleted on replacement and the last one
// goes with the field. Callers pass a fresh object and must not delete it, as the run harness does
// with its own listener.
TEST_F(FrameLoopTest, ReplacingTheContactListenerDeletesTheOldOne) {
    struct Watched : b2ContactListener {
        explicit Watched(bool* gone) : gone(gone) {}
        ~Watched() override { *gone = true; }
        bool* gone;
    };
    // Both flags are written from destructors, so they have to outlive the listeners.
    bool firstGone = false, secondGone = false;
    startScene(kGameModeNormal, false);
    auto* first = new Watched(&firstGone);
    field->setContactListener(first);
    EXPECT_EQ(field->world->GetContactManager().m_contactListener, first);
    auto* second = new Watched(&secondGone);
    field->setContactListener(second);
    // The old listener goes at the replacement itself, without waiting for a frame.
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(field->contactListener, second);
    EXPECT_EQ(field->world->GetContactManager().m_contactListener, second);
    kit::Director::getInstance()->purge();  // the field goes with its scene
    field = nullptr;
    scene = nullptr;
    // The frame empties the autorelease pool, so that objects still held there are gone before the
    // flag is read.
    frame();
    EXPECT_TRUE(secondGone);
}

// startGame() serves for both the first start and the return from a pause. The animations have
// clocks of their own, so pausing the layer is not enough: its children have to be paused and
// resumed with it.
TEST_F(FrameLoopTest, PauseAndStartWalkTheChildrenAndTheirAnimations) {
    startScene(kGameModeNormal);
    PLXBlockB2Sprite* enemy = nullptr;
    for (PLXBlockB2Sprite* b : field->blocks) {
        if (b->blockType == kBlockTypeEnemy) enemy = b;
    }
    ASSERT_NE(enemy, nullptr) << "every first segment has an enemy";
    // The downcast is valid because the block's type was checked in the loop.
    kit::SkeletonAnimation* fly = static_cast<PLXEnemyB2Sprite*>(enemy)->getSpine();
    kit::SkeletonAnimation* hero = field->player->getSpine();
    ASSERT_TRUE(fly && hero);

    field->startGame();
    frames(3);
    // Taken after three frames, so the tracks have had time to leave their start.
    const float fly0 = fly->getTrackTime(0), hero0 = hero->getTrackTime(0), t0 = field->playTime;
    field->pauseGame();
    EXPECT_TRUE(field->getIsStart()) << "a pause leaves the run in progress";
    frames(20);
    EXPECT_FLOAT_EQ(fly->getTrackTime(0), fly0);
    EXPECT_FLOAT_EQ(hero->getTrackTime(0), hero0);
    EXPECT_FLOAT_EQ(field->playTime, t0) << "the frame loop is paused with the layer";
    field->startGame();
    frames(3);
    EXPECT_GT(fly->getTrackTime(0), fly0);
    EXPECT_GT(hero->getTrackTime(0), hero0);
    EXPECT_GT(field->playTime, t0);
}

struct WallBuildCase {
    double highestY;  // camera at H/2 - highestY
    int segmentsAfter;
};

// Segments are 1000 points high. At highest 715 the camera is at -431 and the walls' top at screen
// y 569, one point too high; at 716 it is exactly 568 and the next segment comes. At 5000 several
// are due, yet one frame adds one.
TEST_F(FrameLoopTest, NextSegmentIsBuiltOnceTheTopOfTheWallsIsOnScreenOnePerFrame) {
    // H = 568; the built walls end at 1000: the next segment comes when 1000 + camera <= 568.
    const WallBuildCase cases[] = {{715.0, 1}, {716.0, 2}, {5000.0, 2}};
    for (const auto& c : cases) {
        kit::Director::getInstance()->purge();
        startScene(kGameModeNormal);
        field->startGame();
        clearObstacles();
        playerBody()->SetGravityScale(0.f);
        field->highestY = c.highestY;
        // 100 points under the highest point: the player does not raise it, and at screen y 184 is
        // clear of both the down area and a fall.
        placePlayer(160.f, static_cast<float>(c.highestY) - 100.f);
        frame();
        EXPECT_EQ(field->wallCount, c.segmentsAfter) << "highest " << c.highestY;
        EXPECT_EQ(field->wallTop, 1000.0 * c.segmentsAfter);
    }
    // Far behind: one more segment every frame until the walls reach the screen's top again.
    for (int i = 0; i < 3; ++i) {
        // Continues on the field of the last case, so the 5000 case has to stay last. The screen's
        // top is at layer y 5284, which five segments do not reach, so each of these frames still
        // builds one.
        placePlayer(160.f, 4900.f);
        frame();
        // wallCount is the number of segments built. It keeps rising although walls far below the
        // screen are released.
        EXPECT_EQ(field->wallCount, 3 + i);
    }
}


TEST_F(FrameLoopTest, CameraFollowsUpKeepingItsXAndReturnsToTheStartWhileLow) {
    startScene(kGameModeNormal);
    field->startGame();
    clearObstacles();
    playerBody()->SetGravityScale(0.f);
    // An x that the camera would not choose itself, to show which branch writes x and which leaves
    // it alone.
    field->setPosition(kit::Vec2(7.f, 120.f));
    // 150 is under the 164 at which following begins.
    placePlayer(160.f, 150.f);
    frame();
    EXPECT_EQ(field->getPosition(), kit::Vec2(0.f, 120.f)) << "low: the start position, x included";
    field->setPosition(kit::Vec2(7.f, 120.f));
    field->highestY = 600.0;
    placePlayer(160.f, 500.f);
    frame();
    // 284 - 600 = -316.
    EXPECT_EQ(field->getPosition(), kit::Vec2(7.f, 284.f - 600.f)) << "following: x stays";
}

struct ReleaseCase {
    double highestY;  // camera at 284 - highestY
    bool firstSegmentGoes;
};

// At highest 1284 the camera is at -1000, so a wall at layer y 0 is exactly on the limit and
// stays. At 1284.5 it is at -1000.5 and goes, with its body destroyed and its pointer cleared.
TEST_F(FrameLoopTest, FrameLoopReleasesWallsAndObstaclesStrictlyBelowMinus1000OnScreen) {
    // The first segment's wall bodies sit at y 0: on screen at the camera's y.
    const ReleaseCase cases[] = {{1284.0, false}, {1284.5, true}};
    for (const auto& c : cases) {
        kit::Director::getInstance()->purge();
        startScene(kGameModeNormal);
        field->startGame();
        playerBody()->SetGravityScale(0.f);
        PLXB2Sprite* left = field->leftWalls.at(0);
        PLXB2Sprite* right = field->rightWalls.at(0);
        // The field drops its references when it releases them; these extra ones keep the sprites
        // readable for the checks below.
        left->retain();
        right->retain();
        // At y 0 the block shares the walls' limit, so one camera position tests both.
        field->createBlockWithPosition(b2Vec2(100.f, 0.f), kBlockTypeFixed);  // beside the walls' corner
        PLXBlockB2Sprite* low = field->blocks.back();
        low->retain();
        field->highestY = c.highestY;
        placePlayer(160.f, static_cast<float>(c.highestY) - 100.f);
        frame();
        SCOPED_TRACE(testing::Message() << "highest " << c.highestY);
        // The expectations below mean nothing unless the camera is exactly where the case puts it.
        ASSERT_FLOAT_EQ(field->getPositionY(), static_cast<float>(284.0 - c.highestY));
        EXPECT_EQ(field->leftWalls.contains(left), !c.firstSegmentGoes);
        EXPECT_EQ(field->rightWalls.contains(right), !c.firstSegmentGoes);
        EXPECT_EQ(field->blocks.contains(low), !c.firstSegmentGoes);
        EXPECT_EQ(left->getParent() == field, !c.firstSegmentGoes);
        EXPECT_EQ(low->getParent() == field, !c.firstSegmentGoes);
        EXPECT_EQ(left->body == nullptr, c.firstSegmentGoes);
        EXPECT_EQ(right->body == nullptr, c.firstSegmentGoes);
        EXPECT_EQ(low->body == nullptr, c.firstSegmentGoes);
        EXPECT_NE(playerBody(), nullptr);
        // The ground's body is at y 0 too, as far down as the walls that go, so the release must
        // not take it by height.
        EXPECT_EQ(field->groundBody->GetFixtureList() != nullptr, true) << "the ground always stays";
        left->release();
        right->release();
        low->release();
    }
}

// Every value is first moved away from its reset state, so one that continueGame() forgets shows
// up. Most checks come before a frame runs, because the reset has to be complete when the call
// returns.
TEST_F(FrameLoopTest, ContinueClearsTheRunsRequestsAndKeepsItsFigures) {
    startScene(kGameModeNormal);
    field->startGame();
    PLXB2Sprite* wall = field->rightWalls.at(0);
    // Counted before the field takes its reference, so the same number afterwards means that it
    // was given back.
    const unsigned wallRefs = wall->getReferenceCount();
    // The state of a run that ended holding a wall, with every request pending.
    placePlayer(200.f, 400.f);
    kit::safeAssign(field->holdTarget, wall);
    field->holdSide = 1;
    // Called directly, so that a real joint exists without a frame, which would also act on the
    // other flags.
    field->b2PlayerCreateJoint();
    ASSERT_NE(field->holdJoint, nullptr);
    field->jumpElapsed = 3.f;
    field->jumpCount = -1;
    field->isHold = field->isJumpReserved = true;
    field->isStart = false;
    field->isDropped = field->isDownArea = field->isCancelImpulse = field->isReleaseFixed = true;
    field->isDrop = field->isJump = field->isJumpWithSound = true;
    field->playTime = 12.5f;
    field->highestY = 900.0;
    field->score = 900.0 / 32.0;
    const double wallTop = field->wallTop;
    const int wallCount = field->wallCount;
    field->setDeathMarkVisible(true);

    field->continueGame();
    EXPECT_FLOAT_EQ(field->jumpElapsed, 0.f);
    EXPECT_EQ(field->jumpCount, 2);
    EXPECT_EQ(field->holdSide, 0);
    EXPECT_EQ(field->holdTarget, nullptr);
    EXPECT_EQ(wall->getReferenceCount(), wallRefs) << "the hold target's reference is given up";
    EXPECT_EQ(field->holdJoint, nullptr);
    EXPECT_EQ(field->holdSubJoint, nullptr);
    struct Flag {
        const char* name;
        bool value;
        bool want;
    };
    // The values are copied as the table is built, so it must come after continueGame(). The names
    // tell a failure which flag it was.
    const Flag flags[] = {
        {"isHold", field->isHold, false},
        {"isJumpReserved", field->isJumpReserved, false},
        {"isStart", field->isStart, true},
        {"isDropped", field->isDropped, false},
        {"isDownArea", field->isDownArea, false},
        {"isCancelImpulse", field->isCancelImpulse, false},
        {"isReleaseFixed", field->isReleaseFixed, false},
        {"isDrop", field->isDrop, false},
        {"isJump", field->isJump, false},
        {"isJumpWithSound", field->isJumpWithSound, false},
        {"isContinue", field->isContinue, true},
    };
    for (const auto& f : flags) EXPECT_EQ(f.value, f.want) << f.name;
    EXPECT_FALSE(field->getChildByTag(100)->isVisible());
    EXPECT_FLOAT_EQ(field->playTime, 12.5f);
    EXPECT_DOUBLE_EQ(field->highestY, 900.0);
    EXPECT_DOUBLE_EQ(field->getScore(), 900.0 / 32.0);
    // The next segment is stacked on wallTop, so resetting it would build walls over those that
    // are kept.
    EXPECT_DOUBLE_EQ(field->wallTop, wallTop);
    EXPECT_EQ(field->wallCount, wallCount);

    // The revive frame carries out none of the old requests.
    frame();
    // isDrop together with isReleaseFixed is how the hold timer asks for a drop. Had the pair
    // survived, the new player would fall in this frame.
    EXPECT_FALSE(field->getIsDropped());
    EXPECT_EQ(field->jumpCount, 2) << "no kick";
    EXPECT_FLOAT_EQ(field->jumpElapsed, kDt);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    for (b2Joint* j = field->world->GetJointList(); j; j = j->GetNext()) {
        // Box2D destroys a body's joints along with the body, which is why holdJoint had to be
        // null by then: it would point to freed memory.
        EXPECT_NE(j->GetBodyB(), wall->body) << "the old hold went with the old player's body";
    }
}

// After the goal the player's body no longer names its sprite. A teardown that reached sprites
// through the bodies alone would clear the wall's pointer and miss the player's, so both are
// checked.
TEST_F(FrameLoopTest, TheFieldLeavesNoSpriteWithADeadBodyPointerWhenItGoes) {
    startScene(kGameModeTime100m);
    field->startGame();
    playerBody()->SetGravityScale(0.f);
    placePlayer(160.f, 3250.f);
    frame();  // the goal takes the player's sprite out of its body's user data
    ASSERT_EQ(scene->gameState, kGameStateOver);
    PLXHumanSprite* human = field->player;
    PLXB2Sprite* wall = field->leftWalls.at(0);
    // Keeps the two sprites alive past the field, so their body pointers can still be read.
    human->retain();
    wall->retain();
    kit::Director::getInstance()->purge();
    field = nullptr;
    scene = nullptr;
    // Lets the pool release the scene and the field before the pointers are examined.
    frame();
    EXPECT_EQ(human->body, nullptr);
    EXPECT_EQ(wall->body, nullptr);
    human->release();
    wall->release();
}

}  // namespace
}  // namespace playfield_test
