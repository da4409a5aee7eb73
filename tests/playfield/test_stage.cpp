// Stage generation: levels, the pattern queue, the obstacle tables, needles, crank sliders and
// the release of bodies far below the screen.
#include "field_fixture.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace playfield_test {
namespace {

using StageTest = FieldTest;

// One getLevel() call with its expected level and log text. In hard mode the logged count is 7
// more than the count passed in, which skips level 0: 0 is logged as 7 and gives level 1.
struct LevelCase {
    GameMode mode;
    int count;
    Level level;
    int logged;  // the count written to the log
};

TEST_F(StageTest, LevelsBySegmentIndexInEachMode) {
    // The rows sit on both sides of each level change. In normal mode level 0 covers counts 0 to
    // 6, levels 1 to 3 cover six counts each, and from 25 on it stays at level 4.
    const LevelCase cases[] = {
        {kGameModeNormal, 0, kLevel0, 0},   {kGameModeNormal, 6, kLevel0, 6},
        {kGameModeNormal, 7, kLevel1, 7},   {kGameModeNormal, 12, kLevel1, 12},
        {kGameModeNormal, 13, kLevel2, 13}, {kGameModeNormal, 18, kLevel2, 18},
        {kGameModeNormal, 19, kLevel3, 19}, {kGameModeNormal, 24, kLevel3, 24},
        {kGameModeNormal, 25, kLevel4, 25}, {kGameModeNormal, 400, kLevel4, 400},
        {kGameModeHard, 0, kLevel1, 7},     {kGameModeHard, 5, kLevel1, 12},
        {kGameModeHard, 6, kLevel2, 13},    {kGameModeHard, 17, kLevel3, 24},
        {kGameModeHard, 18, kLevel4, 25},   {kGameModeTime100m, 3, kLevel0, 3},
        {kGameModeTime100m, 7, kLevel1, 7},
    };
    startScene(kGameModeNormal, false);
    for (const auto& c : cases) {
        // The mode is switched under a field that already exists, so getLevel() has to read it
        // from the manager at each call and not remember the one the scene started with.
        manager()->activeMode = c.mode;
        kit::ScopedLogCapture logs;
        EXPECT_EQ(field->getLevel(c.count), c.level) << "mode " << c.mode << " count " << c.count;
        char line[64];
        // The line carries the shifted count, not the argument. The prefix takes 24 bytes in
        // UTF-8, so even the row with count 400 fits well within the 64-byte buffer.
        snprintf(line, sizeof line, "ステージレベル：%d (count: %d)", static_cast<int>(c.level), c.logged);
        EXPECT_TRUE(logs.contains(line)) << line;
    }
}

TEST_F(StageTest, FirstSegmentIsLevelZeroInNormalAndOneInHard) {
    {
        // The capture has to exist before the scene starts, because the first segment is built,
        // and its level logged, during the start.
        kit::ScopedLogCapture logs;
        startScene(kGameModeNormal, false);
        EXPECT_TRUE(logs.contains("ステージレベル：0 (count: 0)"));
        EXPECT_EQ(field->wallCount, 1);
        // One segment is 1000 points high, so the next one is placed at y 1000.
        EXPECT_DOUBLE_EQ(field->wallTop, 1000.0);
        ASSERT_EQ(field->leftWalls.size(), 1u);
        EXPECT_EQ(field->leftWalls.at(0)->getPosition(), kit::Vec2(0.f, 0.f));
        EXPECT_DOUBLE_EQ(field->timeScale, 1.0);
    }
    // The first scene is dropped before the second starts, so that both modes can be checked in
    // one test.
    kit::Director::getInstance()->purge();
    {
        kit::ScopedLogCapture logs;
        startScene(kGameModeHard, false);
        EXPECT_TRUE(logs.contains("ステージレベル：1 (count: 7)"));
        EXPECT_DOUBLE_EQ(field->timeScale, 2.0);
        // The field hands its own time scale to the player, so in hard mode both run at 2.
        EXPECT_FLOAT_EQ(field->player->getTimeScale(), 2.f);
    }
}

TEST_F(StageTest, TimeAttackCyclesPatternsInFixedOrder) {
    startScene(kGameModeTime100m, false);
    // After the first segment (pattern 0) the queue holds 1 and 2.
    ASSERT_EQ(field->wallPatterns.size(), 2u);
    EXPECT_EQ(field->wallPatterns.at(0)->value, 1);
    EXPECT_EQ(field->wallPatterns.at(1)->value, 2);
    // Each new segment takes the pattern at the front of the queue. Positions are passed in
    // points, and wallTop moves up with each segment, so the value is read again for each call.
    field->createWallWithPosition(b2Vec2(0.f, static_cast<float>(field->wallTop)));
    field->createWallWithPosition(b2Vec2(0.f, static_cast<float>(field->wallTop)));
    // Taking the last pattern leaves the queue empty; the refill waits until the next segment
    // needs one.
    EXPECT_TRUE(field->wallPatterns.empty());
    field->createWallWithPosition(b2Vec2(0.f, static_cast<float>(field->wallTop)));
    // Refilled with 0, 1, 2 and the 0 taken: no shuffle, no pattern 4.
    ASSERT_EQ(field->wallPatterns.size(), 2u);
    EXPECT_EQ(field->wallPatterns.at(0)->value, 1);
    EXPECT_EQ(field->wallPatterns.at(1)->value, 2);
    // One segment from the start of the scene plus the three created here.
    EXPECT_EQ(field->wallCount, 4);
    // Four segments of a time attack are all level 0: every obstacle comes from level-0 tables
    // (patterns 0, 1, 2, 0 -> 5 + 5 + 4 + 5 obstacles).
    EXPECT_EQ(field->blocks.size(), 19u);
}

TEST_F(StageTest, OtherModesDrawEachOfTheFourPatternsOncePerCycle) {
    startScene(kGameModeNormal, false);
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::multiset<int> seen;
        // The queue is refilled when empty: 4 segments per cycle. The first cycle lost one entry
        // to the first segment; count from the queue itself.
        if (cycle == 0) {
            // Four patterns were queued and the first segment took one.
            EXPECT_EQ(field->wallPatterns.size(), 3u);
            while (!field->wallPatterns.empty()) {
                // The front entry is noted before the segment is created, since creating it
                // removes that entry.
                seen.insert(field->wallPatterns.front()->value);
                field->createWallWithPosition(b2Vec2(0.f, static_cast<float>(field->wallTop)));
            }
            EXPECT_EQ(seen.size(), 3u);
            // The set is as large as the multiset only if no pattern came twice.
            EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 3u);
            continue;
        }
        // The queue is empty at this point, so the refill can be looked at before any segment
        // takes from it.
        field->updateWallPattern();
        ASSERT_EQ(field->wallPatterns.size(), 4u);
        for (size_t i = 0; i < 4; ++i) seen.insert(field->wallPatterns.at(i)->value);
        // A multiset ignores the order, which is random in this mode, but would show a repeated or
        // absent pattern.
        EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 3}));
        // Uses up the cycle by building real segments, which leaves the queue empty for the next
        // refill.
        while (!field->wallPatterns.empty()) {
            field->createWallWithPosition(b2Vec2(0.f, static_cast<float>(field->wallTop)));
        }
    }
}

// Pattern and level are plain ints so that rows can also hold values outside the enums; they are
// cast at the call.
struct TableCount {
    int pattern;
    int level;
    size_t count;
};

TEST_F(StageTest, ObstacleTablesPlaceTheListedCountsAtFixedOffsets) {
    // The last three rows show the fallbacks. Pattern 7 at level 2 gives the 10 obstacles of
    // pattern value 0, not the 18 of value 1, and level 9 of pattern 3 gives the 4 obstacles of
    // its level 0.
    const TableCount counts[] = {
        {0, 0, 5},  {0, 1, 6},  {0, 2, 10}, {0, 3, 16}, {0, 4, 17}, {1, 0, 5},  {1, 1, 8},
        {1, 2, 18}, {1, 3, 18}, {1, 4, 19}, {2, 0, 4},  {2, 1, 7},  {2, 2, 11}, {2, 3, 13},
        {2, 4, 14}, {3, 0, 4},  {3, 1, 6},  {3, 2, 11}, {3, 3, 13}, {3, 4, 15},
        // Outside the tables: pattern 1's obstacles, level 0's.
        {7, 2, 10}, {-1, 0, 5}, {3, 9, 4},
    };
    startScene(kGameModeNormal, false);
    for (const auto& c : counts) {
        // Obstacles pile up in the field's list over the rows, so each row is judged by the growth
        // of the list and not by its size.
        const size_t before = field->blocks.size();
        field->createBlockWithPattern(static_cast<WallPattern>(c.pattern), b2Vec2(0.f, 20000.f),
                                      static_cast<Level>(c.level));
        EXPECT_EQ(field->blocks.size() - before, c.count) << "pattern " << c.pattern << " level " << c.level;
    }

    // Exact kinds and places of one layout: kWallPattern4, level 0, based at (0, 5000).
    const size_t before = field->blocks.size();
    field->createBlockWithPattern(kWallPattern4, b2Vec2(0.f, 5000.f), kLevel0);
    struct Want {
        BlockType type;
        float x, y;
    };
    // Here the order counts too, as the new blocks are compared by index. Heights are the base
    // plus the layout's offset: 5000 + 250 = 5250 for the first enemy.
    const Want want[] = {{kBlockTypeEnemy, 200, 5250},
                         {kBlockTypeFixed, 100, 5500},
                         {kBlockTypeNeedle, 232, 5500},
                         {kBlockTypeEnemy, 200, 5850}};
    ASSERT_EQ(field->blocks.size() - before, 4u);
    for (size_t i = 0; i < 4; ++i) {
        // New obstacles are appended, so this layout's blocks begin at the old size of the list.
        PLXBlockB2Sprite* b = field->blocks.at(before + i);
        EXPECT_EQ(b->blockType, want[i].type);
        EXPECT_EQ(b->getPosition(), kit::Vec2(want[i].x, want[i].y));
        const b2Vec2 p = b->body->GetPosition();
        // Bodies live in metres at 32 points each, so the enemy at x 200 has its body at 6.25.
        // Sprite and body must agree before a single frame has run.
        EXPECT_FLOAT_EQ(p.x * 32.f, want[i].x);
        EXPECT_FLOAT_EQ(p.y * 32.f, want[i].y);
        EXPECT_EQ(b->getParent(), field);
        EXPECT_EQ(b->getZOrder(), 3);
    }
}

TEST_F(StageTest, ObstacleBodiesMatchTheirKind) {
    startScene(kGameModeNormal, false);
    // What distinguishes the bodies of the four kinds; friction, density and filter are the same
    // for all of them and are checked in the loop.
    struct KindCase {
        BlockType type;
        b2BodyType bodyType;
        bool sensor;
        b2Shape::Type shape;
        float extent;  // circle radius or box half width, metres
    };
    // In points, fixed and moving blocks are 32 wide, like their picture, the enemy is a circle of
    // radius 14, and the needle is a sensor 8 wide, which reports overlaps but pushes nothing.
    const KindCase kinds[] = {
        {kBlockTypeFixed, b2_staticBody, false, b2Shape::e_polygon, 0.5f},
        {kBlockTypeMove, b2_dynamicBody, false, b2Shape::e_polygon, 0.5f},
        {kBlockTypeEnemy, b2_dynamicBody, false, b2Shape::e_circle, 14.f / 32.f},
        {kBlockTypeNeedle, b2_staticBody, true, b2Shape::e_polygon, 4.f / 32.f},
    };
    for (const auto& k : kinds) {
        // A new capture for each kind, so that the identifier found in the log comes from this
        // obstacle.
        kit::ScopedLogCapture logs;
        field->createBlockWithPosition(b2Vec2(100.f, 9000.f), k.type);
        PLXBlockB2Sprite* b = field->blocks.back();
        EXPECT_TRUE(logs.contains("id: " + std::to_string(b->getIdentifier())));
        ASSERT_NE(b->body, nullptr);
        // The way back from body to sprite; code that walks the world's bodies depends on it to
        // tell obstacles from bodies without a sprite.
        EXPECT_EQ(PLXB2Sprite::fromBody(b->body), b);
        EXPECT_EQ(b->body->GetType(), k.bodyType);
        const b2Fixture* f = b->body->GetFixtureList();
        ASSERT_NE(f, nullptr);
        // Exactly one fixture, so the checks below describe the whole body.
        EXPECT_EQ(f->GetNext(), nullptr);
        EXPECT_EQ(f->IsSensor(), k.sensor);
        EXPECT_FLOAT_EQ(f->GetFriction(), 3.f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 1.f);
        // Category 0x0001 matters to the drive discs as well: their mask is 0x0002, so the discs
        // pass through obstacles although the obstacles' own mask accepts everything.
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(f->GetShape()->GetType(), k.shape);
        if (k.shape == b2Shape::e_circle) {
            EXPECT_FLOAT_EQ(f->GetShape()->m_radius, k.extent);
        } else {
            const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
            float maxX = 0.f;
            // The box is centred on its body, so the largest vertex x is its half width.
            for (int32 i = 0; i < poly->m_count; ++i) maxX = std::max(maxX, poly->m_vertices[i].x);
            EXPECT_FLOAT_EQ(maxX, k.extent);
        }
        const bool moves = k.type == kBlockTypeMove || k.type == kBlockTypeEnemy;
        // Only the moving kinds get a slide joint; for static obstacles the pointer has to stay
        // null.
        EXPECT_EQ(b->moveJoint != nullptr, moves);
        if (moves) {
            EXPECT_EQ(b->moveJoint->GetType(), e_prismaticJoint);
        }
    }
}

TEST_F(StageTest, NeedlesOnTheRightHalfAreMirrored) {
    startScene(kGameModeNormal, false);
    const float half = Utils::getScreenSize().width / 2.f;
    ASSERT_FLOAT_EQ(half, 160.f);
    // The middle itself counts as the right half: 159 is not mirrored, 160 is.
    const std::pair<float, bool> cases[] = {{18.f, false}, {159.f, false}, {160.f, true}, {302.f, true}};
    for (const auto& c : cases) {
        field->createBlockWithPosition(b2Vec2(c.first, 9000.f), kBlockTypeNeedle);
        EXPECT_EQ(field->blocks.back()->isFlipX(), c.second) << c.first;
    }
    // Other kinds are never mirrored.
    field->createBlockWithPosition(b2Vec2(300.f, 9000.f), kBlockTypeFixed);
    EXPECT_FALSE(field->blocks.back()->isFlipX());
}

TEST_F(StageTest, CrankSlidersMoveObstaclesAlongTheirOwnHeight) {
    startScene(kGameModeNormal);
    field->createBlockWithPosition(b2Vec2(160.f, 400.f), kBlockTypeMove);
    PLXBlockB2Sprite* block = field->blocks.back();
    field->createBlockWithPosition(b2Vec2(160.f, 300.f), kBlockTypeEnemy);
    PLXBlockB2Sprite* enemy = field->blocks.back();

    // The rod is rigid and the disc touches nothing of the play field.
    int rods = 0, motors = 0;
    for (b2Joint* j = field->world->GetJointList(); j; j = j->GetNext()) {
        // The world also holds the joints of the first segment's own obstacles, so only those
        // attached to the two bodies made above are looked at.
        if (j->GetBodyB() != block->body && j->GetBodyB() != enemy->body && j->GetBodyA() != block->body) continue;
        if (j->GetType() == e_distanceJoint) {
            auto* d = static_cast<b2DistanceJoint*>(j);
            // Equal minimum, maximum and length leave the rod no play, so the disc's turning is
            // passed on in full.
            EXPECT_FLOAT_EQ(d->GetMinLength(), d->GetLength());
            EXPECT_FLOAT_EQ(d->GetMaxLength(), d->GetLength());
            // The crank radius in points: how far from the disc's centre the rod is fixed.
            const float r = j->GetBodyB() == block->body ? 48.f : 32.f;
            // The rod starts as the long side of a right triangle, 128 points across and one
            // radius up or down: about 136.7 for the block and 131.9 for the enemy.
            EXPECT_NEAR(d->GetLength() * 32.f, std::hypot(128.f, r), 1e-3);
            // The absolute value is taken because the rod may start above or below the centre,
            // chosen at random.
            EXPECT_NEAR(std::fabs(j->GetAnchorA().y * 32.f - j->GetBodyB()->GetPosition().y * 32.f), r, 1e-3);
            b2Body* disc = j->GetBodyA();
            EXPECT_EQ(disc->GetFixtureList()->GetFilterData().maskBits, 0x0002);
            EXPECT_FLOAT_EQ(disc->GetFixtureList()->GetShape()->m_radius, 1.5f);
            // The disc's centre lies 128 points to the right of the obstacle: 160 + 128 = 288.
            EXPECT_FLOAT_EQ(disc->GetPosition().x * 32.f, 288.f);
            // The disc carries the rod as well as its motor, so its joints are searched for the
            // revolute one.
            for (b2JointEdge* e = disc->GetJointList(); e; e = e->next) {
                if (e->joint->GetType() != e_revoluteJoint) continue;
                auto* m = static_cast<b2RevoluteJoint*>(e->joint);
                EXPECT_TRUE(m->IsMotorEnabled());
                EXPECT_FLOAT_EQ(m->GetMaxMotorTorque(), 10000.f);
                const float speed = m->GetMotorSpeed();
                if (j->GetBodyB() == block->body) {
                    // The speed is 1.5 plus 0 to 5 tenths for a block, and 1.2 plus 0 to 9 tenths
                    // for an enemy. The small margin absorbs float rounding at both ends.
                    EXPECT_TRUE(speed >= 1.5f - 1e-5 && speed <= 2.0f + 1e-5) << speed;
                } else {
                    EXPECT_TRUE(speed >= 1.2f - 1e-5 && speed <= 2.1f + 1e-5) << speed;
                }
                EXPECT_EQ(e->other, field->groundBody);
                ++motors;
            }
            ++rods;
        }
    }
    // One rod and one motor for each of the two obstacles; these counts also prove that the checks
    // inside the loop ran.
    EXPECT_EQ(rods, 2);
    EXPECT_EQ(motors, 2);

    // Run the field (player parked high on a wall so it stays out of the way).
    field->startGame();
    float minX = 1e9f, maxX = -1e9f;
    // 360 frames are 6 s. Even the slowest block motor, at 1.5 rad/s, turns 9 rad in that time,
    // more than a full circle, so both ends of the stroke are reached.
    for (int i = 0; i < 360; ++i) {
        // Repeated before every frame, because the simulation would otherwise move the player away
        // from this spot.
        placePlayer(60.f, 700.f);
        frame();
        // The slide joint lets the obstacle move only sideways, although the rod also pulls up and
        // down.
        EXPECT_NEAR(block->body->GetPosition().y * 32.f, 400.f, 0.5f);
        EXPECT_NEAR(enemy->body->GetPosition().y * 32.f, 300.f, 0.5f);
        minX = std::min(minX, block->body->GetPosition().x * 32.f);
        maxX = std::max(maxX, block->body->GetPosition().x * 32.f);
        // After each frame the sprite sits exactly where its body is, converted to points.
        EXPECT_EQ(block->getPosition(), kit::Vec2(block->body->GetPosition().x * 32.f, block->body->GetPosition().y * 32.f));
    }
    // A stroke of 2 x 48 points around the start, give or take the rod's slant.
    EXPECT_NEAR(maxX - minX, 96.f, 8.f);
    // With the rod fixed at the near side of the disc the block is at 288 - 48 - 136.7 = 103.3, at
    // the far side at 288 + 48 - 136.7 = 199.3. Both limits lie a little inside that range.
    EXPECT_LT(minX, 110.f);
    EXPECT_GT(maxX, 190.f);
}

TEST_F(StageTest, ReleaseStageKeepsWallsGroundAndPlayerAndKeepsBodiesAtTheLimit) {
    startScene(kGameModeNormal, false);
    field->setPosition(kit::Vec2(0.f, -100.f));  // a camera that has moved up 220 points
    // Obstacles at screen y 359, 360 (exactly the limit) and 361; all below 360 must go.
    field->createBlockWithPosition(b2Vec2(100.f, 459.f), kBlockTypeFixed);
    PLXBlockB2Sprite* below = field->blocks.back();
    // Retained so that the sprite can still be examined after the field has let go of it; the
    // matching release follows the checks.
    below->retain();
    field->createBlockWithPosition(b2Vec2(100.f, 460.f), kBlockTypeFixed);
    PLXBlockB2Sprite* at = field->blocks.back();
    const size_t wallsL = field->leftWalls.size(), wallsR = field->rightWalls.size();
    const int bodiesBefore = field->world->GetBodyCount();

    // The limit is a screen height, so the field's own offset counts: the block at 459 is at 459 -
    // 100 = 359 and goes. The false keeps the walls, however low they are.
    field->releaseStage(360.f, false);
    EXPECT_EQ(field->leftWalls.size(), wallsL);
    EXPECT_EQ(field->rightWalls.size(), wallsR);
    EXPECT_NE(field->groundBody, nullptr);
    ASSERT_NE(playerBody(), nullptr);
    EXPECT_EQ(field->player->getParent(), field);
    // A released obstacle leaves three places: the field's list, the node tree and the physics
    // world.
    EXPECT_FALSE(field->blocks.contains(below));
    EXPECT_EQ(below->getParent(), nullptr);
    EXPECT_EQ(below->body, nullptr);
    below->release();
    // At 460 - 100 = 360 the block is exactly at the limit, and only what lies strictly below it
    // goes.
    ASSERT_TRUE(field->blocks.contains(at));
    EXPECT_NE(at->body, nullptr);
    // Everything else of the first segment (obstacles at 300 and above: screen 200+) went, with
    // their drive discs; what stays: ground, player, 2 walls, the block at the limit, and the
    // first segment's obstacles at screen 360 and above (y >= 460: 500, 700, 800 + discs).
    std::set<const b2Body*> bodies;
    // Collecting the bodies that really exist shows that the kept pointers still refer to members
    // of the world; a non-null pointer alone would not prove that.
    for (b2Body* b = field->world->GetBodyList(); b; b = b->GetNext()) bodies.insert(b);
    EXPECT_TRUE(bodies.count(field->groundBody));
    EXPECT_TRUE(bodies.count(playerBody()));
    for (auto* w : field->leftWalls) EXPECT_TRUE(bodies.count(w->body));
    for (auto* w : field->rightWalls) EXPECT_TRUE(bodies.count(w->body));
    for (b2Body* b = field->world->GetBodyList(); b; b = b->GetNext()) {
        PLXB2Sprite* sprite = PLXB2Sprite::fromBody(b);
        const bool wall = sprite && (field->leftWalls.contains(sprite) || field->rightWalls.contains(sprite));
        if (b == field->groundBody || b == playerBody() || wall) continue;
        // Drive discs have no sprite but are checked here too. They share their obstacle's height,
        // so a disc left behind by a released obstacle would fail this test.
        EXPECT_GE(b->GetPosition().y * 32.f - 100.f, 360.f - 1e-3);
    }
    EXPECT_LT(field->world->GetBodyCount(), bodiesBefore);

    // With walls: a segment whose corner is below the limit goes, its sprites too.
    PLXB2Sprite* wall = field->leftWalls.at(0);
    wall->retain();
    // The wall's corner is at y 0, which is -100 on the screen, so with true the segment falls
    // under the same limit.
    field->releaseStage(360.f, true);
    EXPECT_TRUE(field->leftWalls.empty());
    EXPECT_TRUE(field->rightWalls.empty());
    EXPECT_EQ(wall->getParent(), nullptr);
    EXPECT_EQ(wall->body, nullptr);
    wall->release();
    EXPECT_NE(playerBody(), nullptr) << "the player is never released";
}

TEST_F(StageTest, ReleasingTheHeldBlockLeavesNoJointPointerBehind) {
    startScene(kGameModeNormal);
    field->createBlockWithPosition(b2Vec2(160.f, 600.f), kBlockTypeMove);
    PLXBlockB2Sprite* block = field->blocks.back();
    kit::safeAssign(field->holdTarget, static_cast<PLXB2Sprite*>(block));
    field->holdSide = 3;
    // Ties the player to the chosen block with two joints, so the block now has these as well as
    // its slide joint.
    field->b2PlayerCreateJoint();
    ASSERT_NE(field->holdJoint, nullptr);
    ASSERT_NE(field->holdSubJoint, nullptr);
    ASSERT_NE(block->moveJoint, nullptr);

    // Moves the block to 600 - 2000 = -1400 on the screen and the walls to -2000, both under the
    // limit of -1000 used next.
    field->setPosition(kit::Vec2(0.f, -2000.f));
    field->releaseStage(-1000.f, true);  // the block (and the walls) are far below now
    // Box2D destroys a body's joints together with the body, so each pointer to them has to be
    // cleared, or the next use would reach freed memory.
    EXPECT_EQ(field->holdJoint, nullptr);
    EXPECT_EQ(field->holdSubJoint, nullptr);
    EXPECT_EQ(block->body, nullptr);
    EXPECT_EQ(block->moveJoint, nullptr);
    // The player's body may sit at either end of a joint, so both ends are checked.
    for (b2Joint* j = field->world->GetJointList(); j; j = j->GetNext()) {
        EXPECT_NE(j->GetBodyA(), playerBody());
        EXPECT_NE(j->GetBodyB(), playerBody());
    }
    // The frame loop copes with a target whose body is gone.
    field->isHold = true;
    // The hold flag is set while the target has no body; the call must then create no joint at
    // all.
    field->b2PlayerCreateJoint();
    EXPECT_EQ(field->holdJoint, nullptr);
}


// Every obstacle of every layout, written out as the level tables list them (kind x,y).
struct LayoutRow {
    int pattern;
    int level;
    size_t count;
    // Items are separated by semicolons: a letter for the kind (F fixed, M moving, E enemy, N
    // needle), then x and the height above the segment's base, both in points.
    const char* obstacles;
};

// Four patterns with five levels each, 20 rows. The count repeats the number of items in the text,
// so a slip in either is noticed before the field is blamed.
const LayoutRow kLayoutRows[] = {
        {0, 0, 5, "M 160,300; N 272,300; E 160,500; N 48,700; M 160,800"},
        {0, 1, 6, "F 160,200; E 160,300; N 48,500; M 160,500; F 160,700; E 160,800"},
        {0, 2, 10, "E 160,200; M 160,300; N 272,300; E 160,400; N 48,500; M 160,500; E 160,600; M 160,700; N 272,700; E 160,800"},
        {0, 3, 16, "E 160,200; E 160,300; N 272,300; M 160,350; N 48,400; E 160,400; N 48,500; M 160,500; E 160,600; N 272,600; E 160,700; N 272,700; E 160,800; N 48,900; E 160,900; N 272,900"},
        {0, 4, 17, "E 160,200; E 160,300; N 272,300; M 160,350; N 48,400; E 160,400; N 48,500; M 160,500; E 160,600; N 272,600; E 160,700; N 272,700; E 160,800; E 160,890; N 48,900; N 272,900; E 160,930"},
        {1, 0, 5, "F 160,300; E 160,400; M 160,550; E 160,700; F 160,800"},
        {1, 1, 8, "E 160,200; M 160,250; E 160,400; N 18,500; F 160,500; E 160,600; M 160,800; E 160,850"},
        {1, 2, 18, "E 160,200; M 160,250; E 160,300; N 302,300; N 18,400; M 160,400; E 160,450; M 160,500; N 302,500; N 18,600; E 160,600; M 160,650; E 160,700; N 302,700; N 18,800; M 160,800; E 160,850; M 160,900"},
        {1, 3, 18, "E 160,200; M 160,250; E 160,300; N 302,300; N 18,400; M 160,400; E 160,450; N 302,500; E 160,550; N 18,600; E 160,600; M 160,650; E 160,700; N 302,700; E 160,750; N 18,800; E 160,850; E 160,900"},
        {1, 4, 19, "E 160,200; M 160,250; E 160,300; N 302,300; N 18,400; M 160,400; E 160,450; N 302,500; E 160,550; N 18,600; E 160,600; M 160,650; E 160,700; N 302,700; E 160,750; N 18,800; E 160,850; E 160,900; N 302,900"},
        {2, 0, 4, "N 18,250; E 160,250; M 160,800; N 302,800"},
        {2, 1, 7, "N 18,150; F 160,150; E 160,250; M 160,300; N 18,750; E 160,750; M 160,850"},
        {2, 2, 11, "E 160,150; N 18,200; M 160,200; E 160,300; N 302,300; M 160,350; N 18,750; E 160,750; M 160,850; N 302,850; E 160,950"},
        {2, 3, 13, "E 160,150; N 18,200; E 160,200; E 160,300; N 302,300; E 160,350; E 160,650; N 18,700; E 160,750; E 160,850; N 302,850; N 18,900; E 160,950"},
        {2, 4, 14, "E 160,150; N 18,200; E 160,200; N 302,200; E 160,300; N 302,300; E 160,350; E 160,650; N 18,700; E 160,750; E 160,850; N 302,850; N 18,900; E 160,950"},
        {3, 0, 4, "E 200,250; F 100,500; N 232,500; E 200,850"},
        {3, 1, 6, "E 200,200; N 88,250; M 140,450; N 18,500; F 190,750; E 200,850"},
        {3, 2, 11, "E 200,170; M 200,270; N 302,270; E 130,400; N 18,500; N 232,500; E 130,550; F 170,630; M 200,770; N 302,770; E 200,850"},
        {3, 3, 13, "E 200,170; E 200,270; N 302,270; E 130,400; N 18,500; N 232,500; E 130,510; E 140,650; N 88,770; N 302,770; E 200,850; E 200,900; N 302,900"},
        {3, 4, 15, "N 88,170; E 200,170; E 200,270; N 302,270; E 130,400; N 232,495; N 18,505; E 130,510; E 140,650; N 88,770; E 200,770; N 302,770; E 200,850; E 200,900; N 302,900"},
};

using Placed = std::tuple<int, float, float>;  // BlockType, x, y above the segment's bottom

// Turns one row into a multiset, so that the order of creation does not matter but a doubled
// obstacle does. "N 48,700" becomes a needle at (48, 700).
std::multiset<Placed> parseLayout(const char* text) {
    std::multiset<Placed> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        char kind = 0;
        float x = 0.f, y = 0.f;
        // All three values must be read. The leading blank in the format skips the space after a
        // semicolon. A bad item is reported and dropped, and the caller's count check then stops
        // the test.
        if (std::sscanf(item.c_str(), " %c %f,%f", &kind, &x, &y) != 3) {
            ADD_FAILURE() << "bad row item: " << item;
            continue;
        }
        // Any letter other than F, M or E is taken as a needle.
        const int type = kind == 'F' ? kBlockTypeFixed : kind == 'M' ? kBlockTypeMove
                         : kind == 'E' ? kBlockTypeEnemy : kBlockTypeNeedle;
        out.insert(Placed(type, x, y));
    }
    return out;
}

TEST_F(StageTest, EveryLayoutPlacesExactlyTheObstaclesOfItsTableRow) {
    startScene(kGameModeNormal, false);
    // Far above the first segment; each row then gets its own stretch, 2000 points higher than the
    // last, so layouts do not overlap.
    float baseY = 20000.f;
    for (const auto& row : kLayoutRows) {
        SCOPED_TRACE(testing::Message() << "pattern " << row.pattern << " level " << row.level);
        const std::multiset<Placed> want = parseLayout(row.obstacles);
        ASSERT_EQ(want.size(), row.count);
        const size_t before = field->blocks.size();
        field->createBlockWithPattern(static_cast<WallPattern>(row.pattern), b2Vec2(0.f, baseY),
                                      static_cast<Level>(row.level));
        std::multiset<Placed> got;
        for (size_t i = before; i < field->blocks.size(); ++i) {
            PLXBlockB2Sprite* b = field->blocks.at(i);
            // Comparing floats exactly works here: coordinates are whole numbers, the highest base
            // is 58000, and a float holds whole numbers of that size without rounding.
            const float x = b->getPositionX(), y = b->getPositionY() - baseY;
            got.insert(Placed(b->blockType, x, y));
            EXPECT_FLOAT_EQ(b->body->GetPosition().x * 32.f, x);
            // Dividing and multiplying by 32, a power of two, loses no precision, so the body's
            // height comes back in the same points.
            EXPECT_FLOAT_EQ(b->body->GetPosition().y * 32.f - baseY, y);
            // Needles on the right half of the shaft face left.
            EXPECT_EQ(b->isFlipX(), b->blockType == kBlockTypeNeedle && x >= 160.f) << x << "," << y;
        }
        EXPECT_EQ(got, want);
        baseY += 2000.f;
    }
}

// What the drive of one moving kind is built from. The stroke is the distance of the rod from the
// disc's centre, so the obstacle travels twice that: 96 points for a block, 64 for an enemy.
struct CrankCase {
    BlockType type;
    float stroke;     // points
    float baseSpeed;  // rad/s
    uint32_t steps;   // speed = base + 0.1 * (R mod steps)
};

TEST_F(StageTest, CrankSliderDrawsTheRodSideFirstThenTheMotorSpeed) {
    startScene(kGameModeNormal, false);
    const CrankCase kinds[] = {{kBlockTypeMove, 48.f, 1.5f, 6u}, {kBlockTypeEnemy, 32.f, 1.2f, 10u}};
    for (const auto& k : kinds) {
        std::set<uint32_t> sides;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << "type " << k.type << " seed " << seed);
            // The two numbers are drawn in advance and the seed is then set again, so the obstacle
            // gets the same pair. This holds only while its creation draws the side first, then
            // the speed, and nothing before them.
            Utils::setRandomSeed(seed);
            const uint32_t sideDraw = Utils::getRandomU32();
            const uint32_t speedDraw = Utils::getRandomU32();
            sides.insert(sideDraw % 2);
            Utils::setRandomSeed(seed);
            // 500 points apart for each seed, from 30500 to 36000, clear of the first segment.
            const float x = 100.f, y = 30000.f + 500.f * static_cast<float>(seed);
            field->createBlockWithPosition(b2Vec2(x, y), k.type);
            PLXBlockB2Sprite* block = field->blocks.back();
            b2Body* body = block->body;

            b2DistanceJoint* rod = nullptr;
            b2PrismaticJoint* slide = nullptr;
            // Searching the obstacle's own joints finds just its rod and its slide, whatever else
            // the world contains.
            for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
                if (e->joint->GetType() == e_distanceJoint) rod = static_cast<b2DistanceJoint*>(e->joint);
                if (e->joint->GetType() == e_prismaticJoint) slide = static_cast<b2PrismaticJoint*>(e->joint);
            }
            ASSERT_NE(rod, nullptr);
            ASSERT_NE(slide, nullptr);
            // The rod: disc (A) to obstacle (B), anchored above the disc's centre for an odd draw.
            b2Body* disc = rod->GetBodyA();
            EXPECT_EQ(rod->GetBodyB(), body);
            EXPECT_NEAR(rod->GetAnchorA().x * 32.f, x + 128.f, 1e-2);
            // At these heights a body is about 1000 m up, where neighbouring floats lie a few
            // thousandths of a point apart, hence the tolerance of 0.01.
            EXPECT_NEAR(rod->GetAnchorA().y * 32.f, sideDraw % 2 == 1 ? y + k.stroke : y - k.stroke, 1e-2);
            EXPECT_NEAR(rod->GetAnchorB().x * 32.f, x, 1e-2);
            EXPECT_NEAR(rod->GetAnchorB().y * 32.f, y, 1e-2);
            // Zero stiffness makes Box2D treat the distance joint as rigid and not as a spring.
            EXPECT_FLOAT_EQ(rod->GetStiffness(), 0.f);
            EXPECT_FLOAT_EQ(rod->GetDamping(), 0.f);
            EXPECT_FALSE(rod->GetCollideConnected());
            // The disc: dynamic, no sprite, 1.5 m, density 1, friction 0.3, only mask 0x0002.
            EXPECT_EQ(disc->GetType(), b2_dynamicBody);
            EXPECT_EQ(PLXB2Sprite::fromBody(disc), nullptr);
            EXPECT_NEAR(disc->GetPosition().x * 32.f, x + 128.f, 1e-2);
            EXPECT_NEAR(disc->GetPosition().y * 32.f, y, 1e-2);
            const b2Fixture* df = disc->GetFixtureList();
            ASSERT_NE(df, nullptr);
            EXPECT_EQ(df->GetShape()->GetType(), b2Shape::e_circle);
            // 1.5 m are 48 points, the crank radius of a block; an enemy's rod is fixed inside the
            // same disc at 32 points.
            EXPECT_FLOAT_EQ(df->GetShape()->m_radius, 1.5f);
            EXPECT_FLOAT_EQ(df->GetDensity(), 1.f);
            EXPECT_FLOAT_EQ(df->GetFriction(), 0.3f);
            EXPECT_FLOAT_EQ(df->GetRestitution(), 0.f);
            EXPECT_EQ(df->GetFilterData().categoryBits, 0x0001);
            EXPECT_EQ(df->GetFilterData().maskBits, 0x0002);
            // The motor: disc (A) on the ground (B), at the disc's centre, speed from the second draw.
            b2RevoluteJoint* motor = nullptr;
            for (b2JointEdge* e = disc->GetJointList(); e; e = e->next) {
                if (e->joint->GetType() == e_revoluteJoint) motor = static_cast<b2RevoluteJoint*>(e->joint);
            }
            ASSERT_NE(motor, nullptr);
            EXPECT_EQ(motor->GetBodyA(), disc);
            // The motor turns the disc against the static ground body, so the disc stays in place
            // and only spins.
            EXPECT_EQ(motor->GetBodyB(), field->groundBody);
            EXPECT_NEAR(motor->GetAnchorA().x * 32.f, x + 128.f, 1e-2);
            EXPECT_NEAR(motor->GetAnchorA().y * 32.f, y, 1e-2);
            EXPECT_TRUE(motor->IsMotorEnabled());
            EXPECT_FALSE(motor->IsLimitEnabled());
            EXPECT_FALSE(motor->GetCollideConnected());
            // A speed draw of 8 gives a block 8 mod 6 = 2 steps, so 1.5 + 0.2 = 1.7 rad/s; for an
            // enemy 8 mod 10 = 8 gives 1.2 + 0.8 = 2.0.
            EXPECT_NEAR(motor->GetMotorSpeed(), k.baseSpeed + 0.1f * static_cast<float>(speedDraw % k.steps), 1e-5);
            // The slide: ground (A) to obstacle (B), horizontal, free, colliding with the ground.
            EXPECT_EQ(block->moveJoint, slide);
            EXPECT_EQ(slide->GetBodyA(), field->groundBody);
            EXPECT_EQ(slide->GetBodyB(), body);
            EXPECT_FLOAT_EQ(slide->GetLocalAxisA().x, 1.f);
            EXPECT_FLOAT_EQ(slide->GetLocalAxisA().y, 0.f);
            EXPECT_NEAR(slide->GetAnchorB().x * 32.f, x, 1e-2);
            EXPECT_NEAR(slide->GetAnchorB().y * 32.f, y, 1e-2);
            // No limit and no motor: the slide only fixes the direction, while the rod alone sets
            // how far and how fast the obstacle moves.
            EXPECT_FALSE(slide->IsLimitEnabled());
            EXPECT_FALSE(slide->IsMotorEnabled());
            // Box2D skips contacts between two jointed bodies unless this is set, and the slide
            // joins the obstacle to the ground body.
            EXPECT_TRUE(slide->GetCollideConnected());
        }
        // If all twelve seeds gave the same side, the anchor check above would have tested only
        // one of its two branches.
        EXPECT_EQ(sides.size(), 2u) << "the seeds must cover both rod sides";
    }
}

TEST_F(StageTest, ScoreModesShuffleEachNewCycleTheTimeAttackNever) {
    for (GameMode mode : {kGameModeNormal, kGameModeHard, kGameModeTime100m}) {
        // Each mode gets its own scene, so the previous one is dropped first.
        kit::Director::getInstance()->purge();
        startScene(mode, false);
        std::set<std::vector<int>> orders;
        for (int cycle = 0; cycle < 24; ++cycle) {
            // Emptying the queue by hand makes every round a full refill without building any
            // segments.
            field->wallPatterns.clear();
            field->updateWallPattern();
            std::vector<int> order;
            for (PLXIntEntity* e : field->wallPatterns) order.push_back(e->value);
            std::vector<int> sorted = order;
            // The sorted copy checks which patterns are present; the unsorted one is kept to
            // compare the orders.
            std::sort(sorted.begin(), sorted.end());
            if (mode == kGameModeTime100m) {
                // The time attack needs no sorting: the queue itself must read 0, 1, 2 in every
                // round.
                ASSERT_EQ(order, (std::vector<int>{0, 1, 2}));
            } else {
                ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
            }
            orders.insert(order);
        }
        if (mode == kGameModeTime100m) {
            EXPECT_EQ(orders.size(), 1u);
        } else {
            // Four patterns have 24 possible orders. More than 4 different ones in 24 rounds is a
            // loose bound that a real shuffle passes almost surely, while a fixed order or a
            // simple rotation cannot.
            EXPECT_GT(orders.size(), 4u) << "mode " << mode << ": the cycles must come in varied orders";
        }
    }
}

}  // namespace
}  // namespace playfield_test
