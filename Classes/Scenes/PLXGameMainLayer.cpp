/*
 * Simulates the climb in a Box2D world and builds the shaft as the player rises. Each update calls
 * runFrame, which steps the world, moves the sprites to their bodies, places the camera and then
 * serves the requests gathered so far. Requests are flags: beginContact, the hold timer and
 * setJump set them, and runFrame acts on them after the step, since Box2D forbids creating or
 * destroying bodies and joints during one. The ground must exist before the first walls, because
 * moving obstacles are jointed to it. Sprites and bodies point at each other, so code that
 * destroys a body must also clear its sprite's pointer.
 */
#include "Scenes/PLXGameMainLayer.h"
#include "GameAssets.h"

#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Parts/PLXB2Sprite.h"
#include "Parts/PLXEnemyB2Sprite.h"
#include "Parts/PLXHumanSprite.h"
#include "Scenes/PLXContactListener.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/B2Utils.h"
#include "Utils/Utils.h"

#include "base/log.h"
#include "core/director.h"
#include "nodes/sprite.h"
#include "physics/debug_draw.h"
#include "physics/destruction_listener.h"
#include "physics/box2d_helpers.h"
#include "physics/shape_cache.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int kDeathMarkTag = 100;
// Multiplying by this turns Box2D's metres into the layer's points. Layouts, camera and limits are
// in points, bodies and joints in metres, so each crossing needs a conversion.
constexpr float kRatio = B2Utils::kPointsPerMeter;
// In points. The layouts keep their y values below it (the highest is 950), so an obstacle's
// centre stays inside its own segment.
constexpr double kSegmentHeight = 1000.0;
// A string made once: a timer's name passed as text would be a new string at every landing.
const std::string kHoldTimeout = "PLXGameMainLayer::onDrop";

// Sound effect ids.
constexpr int kEffectGoal = 4;
constexpr int kEffectJump = 6;
constexpr int kEffectDrop = 7;

// The two shape names are looked up in the shape cache, which init must have loaded before the
// first wall is built.
struct WallPatternInfo {
    const char* picture;
    const char* leftShape;
    const char* rightShape;
};

// Indexed by the wall pattern's value, so the rows must keep the order of the enum, just as the
// rows of kBlockLayouts do.
const WallPatternInfo kWallPatterns[4] = {
    {"game_wall1.png", "wall1_left", "wall1_right"},
    {"game_wall2.png", "wall2_left", "wall2_right"},
    {"game_wall3.png", "wall3_left", "wall3_right"},
    {"game_wall4.png", "wall4_left", "wall4_right"},
};

// --- obstacle layouts: kind, x from the segment's left, y above its bottom ----------------------
struct BlockEntry {
    BlockType type;
    float x;
    float y;
};

constexpr BlockType F = kBlockTypeFixed;
constexpr BlockType M = kBlockTypeMove;
constexpr BlockType E = kBlockTypeEnemy;
constexpr BlockType N = kBlockTypeNeedle;

// Points into one of the constant arrays below without owning it.
struct BlockLayout {
    const BlockEntry* entries;
    size_t count;
};

template <size_t n>
constexpr BlockLayout layout(const BlockEntry (&entries)[n]) {
    // The compiler deduces n from the array, so an entry added to a layout is counted without a
    // number to keep in step.
    return {entries, n};
}

// kWallPattern1
const BlockEntry kP1L0[] = {{M, 160, 300}, {N, 272, 300}, {E, 160, 500}, {N, 48, 700}, {M, 160, 800}};
const BlockEntry kP1L1[] = {{F, 160, 200}, {E, 160, 300}, {N, 48, 500}, {M, 160, 500}, {F, 160, 700}, {E, 160, 800}};
const BlockEntry kP1L2[] = {{E, 160, 200}, {M, 160, 300}, {N, 272, 300}, {E, 160, 400}, {N, 48, 500},
                            {M, 160, 500}, {E, 160, 600}, {M, 160, 700}, {N, 272, 700}, {E, 160, 800}};
const BlockEntry kP1L3[] = {{E, 160, 200}, {E, 160, 300}, {N, 272, 300}, {M, 160, 350}, {N, 48, 400},
                            {E, 160, 400}, {N, 48, 500},  {M, 160, 500}, {E, 160, 600}, {N, 272, 600},
                            {E, 160, 700}, {N, 272, 700}, {E, 160, 800}, {N, 48, 900},  {E, 160, 900},
                            {N, 272, 900}};
// Like the level before, except that the enemy at y = 900 becomes two, at 890 and 930, around the
// pair of needles.
const BlockEntry kP1L4[] = {{E, 160, 200}, {E, 160, 300}, {N, 272, 300}, {M, 160, 350}, {N, 48, 400},
                            {E, 160, 400}, {N, 48, 500},  {M, 160, 500}, {E, 160, 600}, {N, 272, 600},
                            {E, 160, 700}, {N, 272, 700}, {E, 160, 800}, {E, 160, 890}, {N, 48, 900},
                            {N, 272, 900}, {E, 160, 930}};
// kWallPattern2
const BlockEntry kP2L0[] = {{F, 160, 300}, {E, 160, 400}, {M, 160, 550}, {E, 160, 700}, {F, 160, 800}};
const BlockEntry kP2L1[] = {{E, 160, 200}, {M, 160, 250}, {E, 160, 400}, {N, 18, 500},
                            {F, 160, 500}, {E, 160, 600}, {M, 160, 800}, {E, 160, 850}};
const BlockEntry kP2L2[] = {{E, 160, 200}, {M, 160, 250}, {E, 160, 300}, {N, 302, 300}, {N, 18, 400},
                            {M, 160, 400}, {E, 160, 450}, {M, 160, 500}, {N, 302, 500}, {N, 18, 600},
                            {E, 160, 600}, {M, 160, 650}, {E, 160, 700}, {N, 302, 700}, {N, 18, 800},
                            {M, 160, 800}, {E, 160, 850}, {M, 160, 900}};
const BlockEntry kP2L3[] = {{E, 160, 200}, {M, 160, 250}, {E, 160, 300}, {N, 302, 300}, {N, 18, 400},
                            {M, 160, 400}, {E, 160, 450}, {N, 302, 500}, {E, 160, 550}, {N, 18, 600},
                            {E, 160, 600}, {M, 160, 650}, {E, 160, 700}, {N, 302, 700}, {E, 160, 750},
                            {N, 18, 800},  {E, 160, 850}, {E, 160, 900}};
// The level before plus one needle at (302, 900).
const BlockEntry kP2L4[] = {{E, 160, 200}, {M, 160, 250}, {E, 160, 300}, {N, 302, 300}, {N, 18, 400},
                            {M, 160, 400}, {E, 160, 450}, {N, 302, 500}, {E, 160, 550}, {N, 18, 600},
                            {E, 160, 600}, {M, 160, 650}, {E, 160, 700}, {N, 302, 700}, {E, 160, 750},
                            {N, 18, 800},  {E, 160, 850}, {E, 160, 900}, {N, 302, 900}};
// kWallPattern3
const BlockEntry kP3L0[] = {{N, 18, 250}, {E, 160, 250}, {M, 160, 800}, {N, 302, 800}};
const BlockEntry kP3L1[] = {{N, 18, 150}, {F, 160, 150}, {E, 160, 250}, {M, 160, 300},
                            {N, 18, 750}, {E, 160, 750}, {M, 160, 850}};
const BlockEntry kP3L2[] = {{E, 160, 150}, {N, 18, 200},  {M, 160, 200}, {E, 160, 300},
                            {N, 302, 300}, {M, 160, 350}, {N, 18, 750},  {E, 160, 750},
                            {M, 160, 850}, {N, 302, 850}, {E, 160, 950}};
const BlockEntry kP3L3[] = {{E, 160, 150}, {N, 18, 200},  {E, 160, 200}, {E, 160, 300}, {N, 302, 300},
                            {E, 160, 350}, {E, 160, 650}, {N, 18, 700},  {E, 160, 750}, {E, 160, 850},
                            {N, 302, 850}, {N, 18, 900},  {E, 160, 950}};
const BlockEntry kP3L4[] = {{E, 160, 150}, {N, 18, 200},  {E, 160, 200}, {N, 302, 200}, {E, 160, 300},
                            {N, 302, 300}, {E, 160, 350}, {E, 160, 650}, {N, 18, 700},  {E, 160, 750},
                            {E, 160, 850}, {N, 302, 850}, {N, 18, 900},  {E, 160, 950}};
// kWallPattern4
const BlockEntry kP4L0[] = {{E, 200, 250}, {F, 100, 500}, {N, 232, 500}, {E, 200, 850}};
const BlockEntry kP4L1[] = {{E, 200, 200}, {N, 88, 250}, {M, 140, 450}, {N, 18, 500}, {F, 190, 750}, {E, 200, 850}};
const BlockEntry kP4L2[] = {{E, 200, 170}, {M, 200, 270}, {N, 302, 270}, {E, 130, 400},
                            {N, 18, 500},  {N, 232, 500}, {E, 130, 550}, {F, 170, 630},
                            {M, 200, 770}, {N, 302, 770}, {E, 200, 850}};
const BlockEntry kP4L3[] = {{E, 200, 170}, {E, 200, 270}, {N, 302, 270}, {E, 130, 400}, {N, 18, 500},
                            {N, 232, 500}, {E, 130, 510}, {E, 140, 650}, {N, 88, 770},  {N, 302, 770},
                            {E, 200, 850}, {E, 200, 900}, {N, 302, 900}};
// Compared with the level before, this adds a needle at (88, 170) and an enemy at (200, 770), and
// moves the two needles at y = 500 apart to 495 and 505.
const BlockEntry kP4L4[] = {{N, 88, 170},  {E, 200, 170}, {E, 200, 270}, {N, 302, 270}, {E, 130, 400},
                            {N, 232, 495}, {N, 18, 505},  {E, 130, 510}, {E, 140, 650}, {N, 88, 770},
                            {E, 200, 770}, {N, 302, 770}, {E, 200, 850}, {E, 200, 900}, {N, 302, 900}};

// The row is the wall pattern and the column the level. Row 0, column 1 is kP1L1, whose first
// entry is a fixed block at (160, 200); in a segment that starts at y = 2000 it ends up at y =
// 2200.
const BlockLayout kBlockLayouts[4][5] = {
    {layout(kP1L0), layout(kP1L1), layout(kP1L2), layout(kP1L3), layout(kP1L4)},
    {layout(kP2L0), layout(kP2L1), layout(kP2L2), layout(kP2L3), layout(kP2L4)},
    {layout(kP3L0), layout(kP3L1), layout(kP3L2), layout(kP3L3), layout(kP3L4)},
    {layout(kP4L0), layout(kP4L1), layout(kP4L2), layout(kP4L3), layout(kP4L4)},
};

// Obstacle kinds: picture, half extents (points), crank stroke radius (points, 0 = fixed).
struct BlockKindInfo {
    const char* picture;
    float halfWidth;
    float halfHeight;
    float stroke;
};

// Sizes and stroke come from PLXFieldPhysics, only the picture is chosen here. The enemy's picture
// is null because createBlockWithPosition makes its sprite through PLXEnemyB2Sprite and does not
// read this field.
BlockKindInfo blockKind(BlockType type) {
    const PLXBlockMetrics m = PLXFieldPhysics::block(type);
    switch (type) {
        case kBlockTypeMove: return {"game_block2.png", m.halfWidth, m.halfHeight, m.stroke};
        case kBlockTypeEnemy: return {nullptr, m.halfWidth, m.halfHeight, m.stroke};
        case kBlockTypeNeedle: return {"game_needle.png", m.halfWidth, m.halfHeight, m.stroke};
        default: return {"game_block1.png", m.halfWidth, m.halfHeight, m.stroke};
    }
}

}  // namespace

PLXGameMainLayer* PLXGameMainLayer::create() {
    auto* layer = new PLXGameMainLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

PLXGameMainLayer::~PLXGameMainLayer() {
    // The timer's callback captures this layer, so it must not be left to fire after the layer is
    // gone.
    unschedule(kHoldTimeout);
    if (world) {
        // Sprites outlive the world for a moment (they are children): let them forget their bodies.
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
            if (PLXB2Sprite* sprite = PLXB2Sprite::fromBody(b)) sprite->body = nullptr;
        }
        for (PLXBlockB2Sprite* block : blocks) block->moveJoint = nullptr;
        // The goal takes the player's sprite out of its body's user data; it still points there.
        if (player) player->body = nullptr;
        // These joints belong to the world and are freed with it; the layer only drops its
        // pointers.
        holdJoint = nullptr;
        holdSubJoint = nullptr;
        // The listeners are detached before the world goes and deleted after it, so the world at
        // no time points at a deleted one.
        world->SetContactListener(nullptr);
        world->SetDestructionListener(nullptr);
        delete world;
        world = nullptr;
    }
    delete debugDraw;
    debugDraw = nullptr;
    delete contactListener;
    contactListener = nullptr;
    delete jointGuard_;
    jointGuard_ = nullptr;
    rightWalls.clear();
    leftWalls.clear();
    blocks.clear();
    wallPatterns.clear();
    // The layer holds its own reference to the player and to the hold target, besides the one a
    // parent node has, and gives both back here.
    kit::safeRelease(player);
    kit::safeRelease(holdTarget);
}

// --- helpers ----------------------------------------------------------------------------------

GameMode PLXGameMainLayer::activeMode() const {
    return PLXMainManager::getGameManager()->activeMode;
}

bool PLXGameMainLayer::isSoundOn() const {
    const PLXGameManager* manager = PLXMainManager::getGameManager();
    // A missing settings entry counts as sound off.
    return manager->commonEt && manager->commonEt->isSound;
}

void PLXGameMainLayer::playEffect(int id) const {
    PLXMainManager::getSoundManager()->playEff(id);
}

// The joint guard calls this for joints that Box2D destroys along with a body. Without it
// holdJoint would keep a dangling address, and the next kick would try to destroy a joint that no
// longer exists.
void PLXGameMainLayer::forgetJoint(b2Joint* joint) {
    if (joint == holdJoint) holdJoint = nullptr;
    if (joint == holdSubJoint) holdSubJoint = nullptr;
    for (PLXBlockB2Sprite* block : blocks) {
        if (block->moveJoint == joint) block->moveJoint = nullptr;
    }
}

// --- initialisation ---------------------------------------------------------------------------

bool PLXGameMainLayer::init() {
    if (!kit::Layer::init()) return false;

    // 1. The screen size in points.
    winSize_ = kit::Director::getInstance()->getWinSize();
    // 2. The wall outlines.
    kit::ShapeCache::getInstance()->addShapesWithFile(GameAssets::kWallShapes);
    // 3. Sprite identifiers count from the start again.
    PLXB2Sprite::clearIdentifierCnt();
    // 4. Every field back to its start value.
    contactListener = nullptr;
    kit::safeRelease(holdTarget);
    holdJoint = nullptr;
    holdSubJoint = nullptr;
    kit::safeRelease(player);
    jumpCount = 2;
    playTime = 0.f;
    jumpElapsed = 0.f;
    holdSide = 0;
    highestY = 0.0;
    wallTop = 0.0;
    wallCount = 0;
    score = 0.0;
    isHold = isJumpReserved = false;
    isStart = isDropped = isDownArea = false;
    isCancelImpulse = isReleaseFixed = isDrop = isJump = isJumpWithSound = isContinue = false;
    // Set before the player is created, because b2PlayerCreate passes it on to the animations. It
    // multiplies the time step and divides the hold and early-kick times, so hard mode runs at
    // double speed throughout.
    timeScale = activeMode() == kGameModeHard ? 2.0 : 1.0;
    rightWalls.clear();
    leftWalls.clear();
    blocks.clear();
    wallPatterns.clear();
    // 5. The first round of wall patterns.
    updateWallPattern();
    // 6. The layer sits 120 points up.
    setPosition(kit::Vec2(0.f, 120.f));
    // 7. The world, its joint guard and the debug drawer.
    world = new b2World(b2Vec2(0.f, PLXFieldPhysics::kGravity));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);
    // Box2D destroys the joints of a body with it; the layer must not keep pointers to them.
    jointGuard_ = new kit::DestructionListener();
    // Installed before any joint is made, so no joint can disappear unnoticed.
    jointGuard_->setJointCallback([this](b2Joint* joint) { forgetJoint(joint); });
    world->SetDestructionListener(jointGuard_);
    debugDraw = new kit::PhysicsDebugDraw(kRatio);
    world->SetDebugDraw(debugDraw);
    // 8. The ground: an edge across the bottom of the screen.
    b2BodyDef groundDef;
    groundDef.position.Set(0.f, 0.f);
    groundBody = world->CreateBody(&groundDef);
    b2EdgeShape groundEdge;
    // The ground is a body of its own and not just a floor: each moving obstacle's motor and slide
    // are jointed to it.
    groundEdge.SetTwoSided(b2Vec2(0.f, 0.f), b2Vec2(B2Utils::toMeter(winSize_.width), 0.f));
    groundBody->CreateFixture(&groundEdge, 0.f);
    // 9. The first wall segment.
    createWallWithPosition(b2Vec2(0.f, 0.f));
    // 10. The ground's picture.
    if (kit::Sprite* ground = kit::Sprite::createWithSpriteFrameName("game_ground.png")) {
        addChild(ground, 2);
        ground->setAnchorPoint(kit::Vec2(0.5f, 1.f));
        ground->setPosition(kit::Vec2(winSize_.width / 2.f, 16.f));
    }
    // 11. The player, standing on the ground mid-screen.
    b2PlayerCreate(B2Utils::toMeters(kit::Vec2(winSize_.width / 2.f, 50.f)));
    // 12. The hidden mark shown where the player went down.
    kit::Sprite* mark = kit::Sprite::createWithSpriteFrameName("game_die_arrow.png");
    if (!mark) mark = kit::Sprite::create();  // the mark is found by tag; keep one even without its picture
    if (mark) {
        addChild(mark, 100, kDeathMarkTag);
        mark->setAnchorPoint(kit::Vec2(0.f, 0.f));
        mark->setVisible(false);
    }
    // 13. The contact listener.
    setContactListener(new PLXContactListener(this));
    // 14. Time attack: the goal line at 100 m.
    if (activeMode() == kGameModeTime100m) {
        if (kit::Sprite* goal = kit::Sprite::createWithSpriteFrameName("game_goal.png")) {
            addChild(goal, 4);
            // Only a picture. Reaching the goal is decided in runFrame, which compares highestY
            // with the same 3200 points; the two must be changed together.
            goal->setPosition(kit::Vec2(winSize_.width / 2.f, 3200.f));
        }
    }
    // 15. The enemies' skeleton read now, not when the first one flies in.
    GameAssets::readSkeletonAhead(GameAssets::kEnemySkeleton, GameAssets::kEnemyAtlas);
    // 16. Frames start, held until the run starts.
    scheduleUpdate();
    pauseSchedulerAndActions();
    return true;
}

void PLXGameMainLayer::initPhysics() {}

void PLXGameMainLayer::setContactListener(b2ContactListener* listener) {
    // The layer owns its listener. Passing the current one again must do nothing, or it would be
    // deleted and then installed.
    if (contactListener == listener) return;
    if (world) world->SetContactListener(nullptr);
    delete contactListener;
    contactListener = listener;
    if (world) world->SetContactListener(contactListener);
}

void PLXGameMainLayer::onEnter() {
    kit::Layer::onEnter();
}

void PLXGameMainLayer::onExit() {
    kit::Layer::onExit();
}

void PLXGameMainLayer::draw(kit::Renderer* renderer, const kit::AffineTransform& nodeToWorld) {
    kit::Layer::draw(renderer, nodeToWorld);
    if (debugDraw && world) {
        debugDraw->setTransform(nodeToWorld);
        world->DebugDraw();
    }
}

// --- life cycle -------------------------------------------------------------------------------

void PLXGameMainLayer::startGame() {
    resumeSchedulerAndActions();
    for (kit::Node* child : getChildren()) {
        if (!child) break;
        child->resumeSchedulerAndActions();
        // Sprites made of parts keep those parts running on their own, so the node's resume is
        // followed by resumeSprites; pauseGame mirrors this with pauseSprites.
        if (auto* sprite = dynamic_cast<PLXB2Sprite*>(child)) sprite->resumeSprites();
    }
    isStart = true;
}

void PLXGameMainLayer::pauseGame() {
    pauseSchedulerAndActions();
    for (kit::Node* child : getChildren()) {
        if (!child) break;
        child->pauseSchedulerAndActions();
        if (auto* sprite = dynamic_cast<PLXB2Sprite*>(child)) sprite->pauseSprites();
    }
}

void PLXGameMainLayer::stopGame() {
    // The world goes on stepping and the sprites go on following it, but the next frame releases a
    // held player and leaves out score, clocks and requests.
    isStart = false;
}

// Resets what belongs to a single life and keeps highestY, score and playTime, so the run goes on
// from where it ended. The new player is not made here: isContinue leaves that to step 3 of
// runFrame.
void PLXGameMainLayer::continueGame() {
    jumpElapsed = 0.f;
    jumpCount = 2;
    holdSide = 0;
    kit::safeRelease(holdTarget);
    // Forgotten, not destroyed. A hold joint still in the world goes when b2PlayerCreate destroys
    // the old player's body.
    holdJoint = nullptr;
    holdSubJoint = nullptr;
    isHold = false;
    isJumpReserved = false;
    isStart = isDropped = isDownArea = isCancelImpulse = false;
    isReleaseFixed = isDrop = isJump = isJumpWithSound = false;
    // Cleared so that noteEnd can record how the next life ends; it keeps the first cause it is
    // given.
    endCause_ = dropCause_ = kEndCauseNone;
    isStart = true;
    isContinue = true;
    setDeathMarkVisible(false);
}

// Several contacts can ask for a drop in one step. The first one names the cause: an enemy and
// then a needle in the same step give "enemy".
void PLXGameMainLayer::requestDrop(EndCause cause) {
    if (!isDrop) dropCause_ = cause;
    isDrop = true;
}

// First cause wins until continueGame clears it, so a later event such as falling off the screen
// does not replace the real reason.
void PLXGameMainLayer::noteEnd(EndCause cause) {
    if (endCause_ == kEndCauseNone) endCause_ = cause;
}

const char* PLXGameMainLayer::getEndCauseName(EndCause cause) {
    switch (cause) {
        case kEndCauseEnemy: return "enemy";
        case kEndCauseNeedle: return "needle";
        case kEndCauseGround: return "ground";
        case kEndCauseHold: return "hold";
        case kEndCauseFall: return "fall";
        case kEndCauseGoal: return "goal";
        case kEndCauseTimeUp: return "timeup";
        case kEndCauseNone: break;
    }
    return "none";
}

// Only leaves a request; the kick itself happens in step 17 of the next frame that runs with
// isStart set. Several calls before that frame make one kick.
void PLXGameMainLayer::setJump() {
    isJump = true;
    isJumpWithSound = true;
}

void PLXGameMainLayer::setDeathMarkVisible(bool visible) {
    kit::Node* mark = getChildByTag(kDeathMarkTag);
    if (!mark) return;
    if (!visible) {
        mark->setVisible(false);
        return;
    }
    const kit::Vec2 c = Utils::getCenterPos();
    kit::Vec2 p = player ? player->getPosition() : kit::Vec2();
    // Keeps the mark at least 64 points up in the field, even if the player's centre is lower.
    p.y = std::max(p.y, 64.f);
    const float layerY = getPositionY();
    const float s = layerY + p.y;
    // Below the screen's bottom edge the mark is lifted onto it. With the layer at -760 and the
    // player at 740, s is -20 and p.y becomes 760, which is 0 on the screen.
    if (s < 0.f) p.y = -layerY;
    mark->setPosition(p + kit::Vec2(4.f, 4.f));
    const bool facesLeft = player && player->getDirection() == kHumanDirectionLeft;
    // The mark's anchor is its corner, so a negative scale mirrors the picture to the other side
    // of the player's point instead of turning it in place.
    mark->setScaleX(facesLeft ? 1.f : -1.f);
    mark->setScaleY(s < c.y - 50.f ? 1.f : -1.f);
    mark->setVisible(true);
}

// --- the frame loop ---------------------------------------------------------------------------

void PLXGameMainLayer::update(float dt) {
    // Uses the steady clock, so a change of the system time cannot distort the measured duration.
    const auto t0 = std::chrono::steady_clock::now();
    runFrame(dt);
    lastUpdateSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void PLXGameMainLayer::runFrame(float dt) {
    // 1. Nothing while the scene is still loading.
    lastStepSeconds_ = 0.0;
    if (!gameScene || gameScene->gameState == kGameStateLoading) return;

    // 2. One world step; hard mode runs the physics twice as fast.
    {
        const auto t0 = std::chrono::steady_clock::now();
        // A frame of 1/60 s gives a step of 1/60 s normally and 1/30 s in hard mode. Contacts
        // found here set flags that the steps below serve within the same frame.
        world->Step(static_cast<float>(timeScale * dt), 8, 1);
        lastStepSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    // 3. Revive onto a fixed block.
    if (isContinue) {
        // Takes the best height as the reference, not the place of the fall. With highestY = 1000
        // on a 480-point screen the layer is at -760 and y is 880, so the player starts at 930 and
        // the block at 864, or 170 and 104 on the screen.
        const double y = highestY - 120.0;
        // Clears obstacles lower than 360 points on the screen, so none of them can hit the
        // revived player at once. Walls stay, because no later step would rebuild them for this
        // height.
        releaseStage(360.f, false);
        b2PlayerCreate(B2Utils::toMeters(kit::Vec2(winSize_.width / 2.f, static_cast<float>(y + 50.0))));
        // Direction changes stay switched off until the first kick, when step 17 turns them on
        // again.
        player->setDirectionEnable(false);
        createBlockWithPosition(b2Vec2(winSize_.width / 2.f, static_cast<float>(y - 16.0)), kBlockTypeFixed);
        isContinue = false;
    }

    // 4. Sprites follow their bodies (a node keeps its transform when given the same bits).
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        // Bodies without a sprite, such as the ground and the crank discs, are passed over. So is
        // the player's body after the goal, because its user data has been cleared.
        PLXB2Sprite* sprite = PLXB2Sprite::fromBody(b);
        if (!sprite) continue;
        const b2Vec2 p = b->GetPosition();
        sprite->setPosition(kit::Vec2(p.x * kRatio, p.y * kRatio));
        // Converts radians to degrees and reverses the sense of rotation: a body angle of pi/2
        // becomes -90.
        sprite->setRotation(b->GetAngle() * -57.29578f);
    }

    // 5. A stopped run never keeps the player fixed.
    if (!isStart && holdJoint) {
        kit::destroyJoint(world, &holdJoint);
        kit::destroyJoint(world, &holdSubJoint);
        isHold = false;
    }

    // 6. The camera keeps the highest point at mid-screen and never moves down.
    const float H = winSize_.height;
    // On a 480-point screen the camera starts to move at highestY = 120. Both branches give 120
    // there, so the picture does not jump; at highestY = 500 the layer sits at -260 and the
    // highest point is at 240.
    if (highestY > H * 0.5 - 120.0) {
        setPosition(kit::Vec2(getPositionX(), static_cast<float>(H * 0.5 - highestY)));
    } else {
        setPosition(kit::Vec2(0.f, 120.f));
    }

    // 7. The rest only while a run is on.
    if (!isStart) return;

    // 8. Height and score.
    highestY = std::max(highestY, static_cast<double>(player->getPositionY()));
    // Computed from the highest point and not from the current one, so falling back does not lower
    // the score.
    score = B2Utils::toMeter(static_cast<float>(highestY));

    // 9. The clocks of the run and of the last kick.
    playTime += dt;
    // Runs in real seconds and grows after the world step. A landing found in the next step is
    // thus compared with the time that had passed by the end of this frame.
    jumpElapsed += dt;

    // 10. Low on the screen: the player is in the down area.
    const float s = player->getPositionY() + getPositionY();
    isDownArea = s <= 120.f;

    // 11. Fallen off the bottom of the screen.
    if (s <= 0.f) {
        // This branch returns before the requests below are served; continueGame clears those
        // still waiting.
        noteEnd(kEndCauseFall);
        if (isSoundOn()) playEffect(kEffectDrop);
        isDropped = true;
        setDeathMarkVisible(true);
        gameScene->onGameover();
        return;
    }

    // 12. Time attack: the limit first, then the goal.
    if (activeMode() == kGameModeTime100m) {
        // When the limit and the goal fall in the same frame, the early return makes it a time-up
        // and the goal is not counted.
        if (playTime >= 100.f) {
            noteEnd(kEndCauseTimeUp);
            isDropped = true;
            setDeathMarkVisible(true);
            player->setVisible(false);
            gameScene->onGameover();
            return;
        }
        if (highestY >= 3200.0) {
            noteEnd(kEndCauseGoal);
            // The frame that crosses the line usually overshoots it, so the score is set to
            // exactly 100 instead of the height reached.
            score = 100.0;
            // From now on step 4 no longer finds this sprite through its body. The sprite still
            // points at the body, which is why the destructor clears that side separately.
            if (player->body) player->body->GetUserData().pointer = 0;
            player->setVisible(false);
            if (isSoundOn()) playEffect(kEffectGoal);
            gameScene->onGameover();
            return;
        }
    }

    // 13. One more segment when the top of the built walls comes on screen.
    if (wallTop + getPositionY() <= H) {
        // At the start wallTop is 1000. On a 480-point screen the test is met once the layer has
        // sunk to -520, that is at highestY = 760, so the next segment stands before its lower end
        // can be seen.
        createWallWithPosition(b2Vec2(0.f, static_cast<float>(wallTop)));
    }

    // 14. Far below the screen goes, walls included.
    releaseStage(-1000.f, true);

    // 15. A contact asked to stop the player.
    if (isCancelImpulse) {
        // Stopping comes before the hold joint is made, so the rod takes hold of a player already
        // slowed and does not have to absorb the speed of the impact.
        b2PlayerCancelImpulse();
        isCancelImpulse = false;
    }

    // 16. Let go when asked; a new hold gets its joint.
    if (isReleaseFixed) {
        // Release takes precedence over a new hold, and it clears isHold, so no joint is made
        // again in the following frame.
        b2PlayerReleaseFixed();
        isReleaseFixed = false;
    } else if (isHold && !holdJoint) {
        b2PlayerCreateJoint();
    }

    // 17. A kick was asked for.
    if (isJump) {
        // Served after the hold on purpose: when a landing and a press meet in one frame, the kick
        // destroys the joint just made and the player leaves the wall.
        b2PlayerJump(isJumpWithSound);
        if (!player->getDirectionEnable()) player->setDirectionEnable(true);
        isJump = false;
    }

    // 18. A drop was asked for.
    if (isDrop) {
        b2PlayerDrop();
        isDrop = false;
        // Reset after use, so the next requestDrop starts without an old cause.
        dropCause_ = kEndCauseNone;
    }
}

// --- stage generation -------------------------------------------------------------------------

void PLXGameMainLayer::updateWallPattern() {
    wallPatterns.pushBack(PLXIntEntity::create(kWallPattern1));
    wallPatterns.pushBack(PLXIntEntity::create(kWallPattern2));
    wallPatterns.pushBack(PLXIntEntity::create(kWallPattern3));
    // In the time attack the round is always patterns 1, 2, 3 in this order, which makes the order
    // of walls the same in every run. Otherwise four patterns are shuffled, so each appears once
    // in four segments, though the last of one round may equal the first of the next.
    if (activeMode() != kGameModeTime100m) {
        wallPatterns.pushBack(PLXIntEntity::create(kWallPattern4));
        Utils::shuffleArr(wallPatterns);
    }
}

void PLXGameMainLayer::createWallWithPosition(b2Vec2 position) {
    // 1. The next pattern of the round.
    if (wallPatterns.empty()) updateWallPattern();
    const int pattern = wallPatterns.front()->value;
    // The value is copied before the entry is erased, since the list may hold the last reference
    // to it.
    wallPatterns.erase(0);
    const WallPatternInfo& info = kWallPatterns[(pattern >= 0 && pattern < 4) ? pattern : 0];
    // The position is in points although its type is b2Vec2; buildWall converts it for the body.
    const kit::Vec2 origin(position.x, position.y);

    // Links sprite and body in both directions. The sprite's bottom-left corner is its anchor, so
    // it sits on the same origin as the outline the shape cache adds to the body.
    auto buildWall = [&](PLXB2Sprite* sprite, const char* shape, kit::Vector<PLXB2Sprite*>& list) {
        addChild(sprite, 1);
        sprite->setAnchorPoint(kit::Vec2(0.f, 0.f));
        sprite->setPosition(origin);
        b2BodyDef def;
        def.position = B2Utils::toMeters(origin);
        def.userData.pointer = PLXB2Sprite::toUserData(sprite);
        b2Body* body = world->CreateBody(&def);
        kit::ShapeCache::getInstance()->addFixturesToBody(body, shape);
        sprite->body = body;
        list.pushBack(sprite);
    };

    // 2. The left wall carries the segment's picture.
    PLXB2Sprite* left = PLXB2Sprite::createWithSpriteFrameName(info.picture);
    if (!left) left = PLXB2Sprite::create();  // no picture: the rock still has to be there
    // The picture is passed to the left wall alone, yet each side needs a body of its own:
    // beginContact tells the sides apart by the list in which it finds the sprite.
    buildWall(left, info.leftShape, leftWalls);
    // 3. The right wall is a body only.
    buildWall(PLXB2Sprite::create(), info.rightShape, rightWalls);
    // 4. The level of this segment
    const Level level = getLevel(wallCount);
    // 5. gives its obstacles.
    createBlockWithPattern(static_cast<WallPattern>(pattern), position, level);
    // 6. The built walls reach one segment higher.
    wallTop += kSegmentHeight;
    // Counts segments built, not segments passed, and so drives the level of the next one.
    wallCount += 1;
}

Level PLXGameMainLayer::getLevel(int count) {
    int n = count;
    // Hard mode skips the easiest level: its first segment gives n = 7 and thus level 1. Level 4
    // needs n = 25, which is count 25 normally and count 18 in hard mode.
    if (activeMode() == kGameModeHard) n += 7;
    Level level = kLevel0;
    if (n > 24) {
        level = kLevel4;
    } else if (n > 18) {
        level = kLevel3;
    } else if (n > 12) {
        level = kLevel2;
    } else if (n > 6) {
        level = kLevel1;
    }
    kit::log("ステージレベル：%d (count: %d)", static_cast<int>(level), n);
    return level;
}

void PLXGameMainLayer::createBlockWithPattern(WallPattern pattern, b2Vec2 base, Level level) {
    // Values outside the table fall back to the first pattern or the lowest level, so the lookup
    // stays within its 4 by 5 entries.
    const int p = (pattern >= kWallPattern1 && pattern <= kWallPattern4) ? pattern : kWallPattern1;
    const int l = (level >= kLevel0 && level <= kLevel4) ? level : kLevel0;
    const BlockLayout& lay = kBlockLayouts[p][l];
    for (size_t i = 0; i < lay.count; ++i) {
        const BlockEntry& e = lay.entries[i];
        createBlockWithPosition(b2Vec2(base.x + e.x, base.y + e.y), e.type);
    }
}

void PLXGameMainLayer::createBlockWithPosition(b2Vec2 position, BlockType type) {
    const BlockKindInfo kind = blockKind(type);
    const kit::Vec2 at(position.x, position.y);

    // 1. The sprite: an enemy, or the block's picture.
    PLXBlockB2Sprite* sprite = nullptr;
    if (type == kBlockTypeEnemy) {
        sprite = PLXEnemyB2Sprite::create();
    } else {
        sprite = PLXBlockB2Sprite::createWithSpriteFrameName(kind.picture);
        if (!sprite) sprite = PLXBlockB2Sprite::create();  // invisible, but the obstacle stays fair
    }
    if (!sprite) return;
    // 2. Needles on the right half face left.
    sprite->setPosition(at);
    // The flip is more than looks: beginContact reads it to decide which way the player must face
    // to be hurt. On a 320-point screen the needle at x = 272 is flipped and the one at 48 is not.
    if (type == kBlockTypeNeedle && position.x >= winSize_.width / 2.f) sprite->setFlipX(true);
    // 3. On the field.
    addChild(sprite, 3);
    kit::log("id: %ld", sprite->getIdentifier());
    // 4. The body: moving blocks and enemies move, the rest stays.
    const bool isStatic = type != kBlockTypeMove && type != kBlockTypeEnemy;
    b2BodyDef def;
    def.type = isStatic ? b2_staticBody : b2_dynamicBody;
    def.position = B2Utils::toMeters(at);
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.gravityScale = 1.f;
    // This link lets the frame loop and releaseStage find the sprite from the body. It must be
    // cleared or die with the body when the sprite goes.
    def.userData.pointer = PLXB2Sprite::toUserData(sprite);
    b2Body* body = world->CreateBody(&def);
    // 5. The fixture: a circle for an enemy, a box otherwise; needles are sensors.
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture;
    fixture.friction = 3.0f;
    fixture.restitution = 0.f;
    fixture.density = 1.0f;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    // A sensor reports its contact but does not push, so a player facing the harmless way passes
    // through the needle.
    fixture.isSensor = type == kBlockTypeNeedle;
    if (type == kBlockTypeEnemy) {
        circle.m_radius = B2Utils::toMeter(kind.halfWidth);
        circle.m_p.Set(0.f, 0.f);
        fixture.shape = &circle;
    } else {
        box.SetAsBox(B2Utils::toMeter(kind.halfWidth), B2Utils::toMeter(kind.halfHeight));
        fixture.shape = &box;
    }
    body->CreateFixture(&fixture);
    // 6. The field keeps the block.
    sprite->body = body;
    sprite->blockType = type;
    blocks.pushBack(sprite);

    // 7. Moving blocks and enemies ride a crank slider driven by a motorised disc.
    if (type == kBlockTypeMove || type == kBlockTypeEnemy) createCrankSlider(sprite, type, kind.stroke);
}

// Turns rotation into a sideways swing. A motor spins a disc held to the ground, a rigid rod joins
// a point on the disc to the block, and a slide lets the block move along x only. With a stroke of
// 40 the rod is 134.1 points long and the block swings from about 46 points left of its start to
// 34 right, 80 in all.
void PLXGameMainLayer::createCrankSlider(PLXBlockB2Sprite* sprite, BlockType type, float stroke) {
    b2Body* body = sprite->body;
    const kit::Vec2 at = sprite->getPosition();
    const float r = stroke;
    const kit::Vec2 discAt(at.x + 128.f, at.y);

    b2BodyDef discDef;
    discDef.type = b2_dynamicBody;
    discDef.position = B2Utils::toMeters(discAt);
    discDef.allowSleep = true;
    discDef.awake = true;
    discDef.gravityScale = 1.f;
    // The disc has no sprite and is not kept in a list. It sits at the block's height, so
    // releaseStage finds it by position when the block's turn comes.
    b2Body* disc = world->CreateBody(&discDef);
    b2CircleShape discShape;
    discShape.m_radius = 1.5f;
    b2FixtureDef discFixture;
    discFixture.shape = &discShape;
    discFixture.density = 1.0f;
    discFixture.friction = 0.3f;
    discFixture.restitution = 0.f;
    discFixture.filter.categoryBits = 0x0001;
    // The ground, player and obstacle fixtures made here have category 0x0001, which this mask
    // leaves out, so the disc turns through them without contact.
    discFixture.filter.maskBits = 0x0002;
    disc->CreateFixture(&discFixture);

    // The rod's side is drawn before the motor's speed.
    const uint32_t sideDraw = Utils::getRandomU32();
    const uint32_t speedDraw = Utils::getRandomU32();

    b2RevoluteJointDef motor;
    motor.Initialize(disc, groundBody, disc->GetWorldCenter());
    motor.enableLimit = false;
    motor.enableMotor = true;
    motor.maxMotorTorque = 10000.f;
    // Blocks turn at 1.5 to 2.0 radians per second in six steps, enemies at 1.2 to 2.1 in ten. A
    // block's full swing therefore takes about 3.1 to 4.2 seconds of world time, and neighbouring
    // obstacles drift out of step.
    motor.motorSpeed = type == kBlockTypeMove ? 1.5f + 0.1f * static_cast<float>(speedDraw % 6)
                                              : 1.2f + 0.1f * static_cast<float>(speedDraw % 10);
    motor.collideConnected = false;
    world->CreateJoint(&motor);

    // Straight above or below the disc's centre the crank is in mid-stroke, so the block starts at
    // its layout position and the draw decides which way it moves first.
    const kit::Vec2 rodAnchor(discAt.x, (sideDraw % 2 == 1) ? at.y + r : at.y - r);
    const b2DistanceJointDef rod =
        kit::rigidDistanceJointDef(disc, body, B2Utils::toMeters(rodAnchor), body->GetWorldCenter(), false);
    world->CreateJoint(&rod);

    b2PrismaticJointDef slide;
    // Anchored to the static ground, the slide carries the block's weight and stops it from
    // tilting, leaving only movement along the x axis.
    slide.Initialize(groundBody, body, body->GetWorldCenter(), b2Vec2(1.f, 0.f));
    slide.enableLimit = false;
    slide.enableMotor = false;
    slide.collideConnected = true;
    sprite->moveJoint = world->CreateJoint(&slide);
}

// limitY is a height on the screen in points, not in the field: the layer's offset is added before
// comparing. Wall bodies have their origin at the bottom of a 1000-point segment, so the limit of
// -1000 used in the frame loop frees a wall once its top has left the screen.
void PLXGameMainLayer::releaseStage(float limitY, bool releaseWalls) {
    const float layerY = getPositionY();
    b2Body* b = world->GetBodyList();
    while (b) {
        // Read before anything is destroyed, because DestroyBody frees b and its link to the next
        // body.
        b2Body* next = b->GetNext();
        // 1. The ground and the player stay.
        if (b == groundBody || (player && b == player->body)) {
            b = next;
            continue;
        }
        // 2. Strictly below the limit.
        if (!(b->GetPosition().y * kRatio + layerY < limitY)) {
            b = next;
            continue;
        }
        // 3. Its sprite leaves the field (walls only when asked).
        if (PLXB2Sprite* sprite = PLXB2Sprite::fromBody(b)) {
            if (rightWalls.contains(sprite)) {
                if (!releaseWalls) {
                    b = next;
                    continue;
                }
                rightWalls.eraseObject(sprite);
                leftWalls.eraseObject(sprite);
            } else if (leftWalls.contains(sprite)) {
                if (!releaseWalls) {
                    b = next;
                    continue;
                }
                leftWalls.eraseObject(sprite);
            }
            // Removing the sprite from its list and its parent may drop the last references, while
            // it is still used below.
            sprite->retain();  // alive until its pointers are cleared
            sprite->body = nullptr;
            if (auto* block = dynamic_cast<PLXBlockB2Sprite*>(sprite)) {
                block->moveJoint = nullptr;
                blocks.eraseObject(block);
            }
            if (sprite->getParent() == this) sprite->removeFromParentAndCleanup(true);
            sprite->release();
        }
        // 4. Its joints go with it (the joint guard clears the layer's pointers).
        world->DestroyBody(b);
        b = next;
    }
}

// --- the player -------------------------------------------------------------------------------

void PLXGameMainLayer::b2PlayerCreate(b2Vec2 position) {
    // 1. An old player goes first.
    if (player) {
        // Box2D destroys the body's joints with it, and forgetJoint then clears holdJoint and
        // holdSubJoint.
        if (player->body) world->DestroyBody(player->body);
        player->body = nullptr;
        player->removeFromParentAndCleanup(true);
        kit::safeRelease(player);
    }
    // 2. The new player.
    PLXHumanSprite* human = PLXHumanSprite::create();
    if (!human) return;
    // The layer keeps its own reference, so the pointer stays valid even while the sprite is
    // outside the scene tree.
    kit::safeAssign(player, human);
    addChild(player, 101);
    // 3. Its animations at the mode's speed.
    player->setTimeScale(static_cast<float>(timeScale));
    // 4. Where its body starts.
    player->setPosition(kit::Vec2(position.x * kRatio, position.y * kRatio));
    // 5. Its body: a dynamic ball.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.angle = 0.f;
    def.linearVelocity.SetZero();
    def.angularVelocity = 0.f;
    def.linearDamping = 0.f;
    def.angularDamping = 0.f;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.gravityScale = 1.f;
    def.userData.pointer = PLXB2Sprite::toUserData(player);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape ball;
    // Radius and density together give the ball its mass, and kicks are impulses divided by that
    // mass. Changing either one changes the height of a jump and the effect of
    // b2PlayerCancelImpulse.
    ball.m_radius = PLXFieldPhysics::kPlayerRadius;
    ball.m_p.Set(0.f, 0.f);
    b2FixtureDef fixture;
    fixture.shape = &ball;
    fixture.density = PLXFieldPhysics::kPlayerDensity;
    fixture.friction = 0.f;
    fixture.restitution = 0.f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
    player->body = body;
}

// Ties the player to what was landed on, according to holdSide. When a body is missing no joint is
// made and isHold stays set, so the frame loop tries again in the next frame.
void PLXGameMainLayer::b2PlayerCreateJoint() {
    if (!player || !player->body || !holdTarget || !holdTarget->body) return;
    b2Body* me = player->body;
    b2Body* target = holdTarget->body;
    const b2Vec2 P = me->GetPosition();
    const b2Vec2 Q = target->GetPosition();
    const float u = B2Utils::toMeter(16.f);

    auto rigidRod = [&](const b2Vec2& targetAnchor) {
        const b2DistanceJointDef def = kit::rigidDistanceJointDef(me, target, P, targetAnchor, true);
        return world->CreateJoint(&def);
    };

    switch (holdSide) {
        case 1:
            // One rod is enough on a wall. Its anchor lies up and towards the wall, 16 points each
            // way, so the player's weight swings the ball into the rock, which stops it; case 2
            // mirrors this.
            holdJoint = rigidRod(b2Vec2(P.x + u, P.y + u));
            break;
        case 2:
            holdJoint = rigidRod(b2Vec2(P.x - u, P.y + u));
            break;
        case 3:
            // A block can move, so two rods run to points 16 above and 16 below its centre. Two
            // fixed distances hold the player at one place beside or on top of the block, and the
            // block carries the player along.
            holdJoint = rigidRod(b2Vec2(Q.x, Q.y + u));
            holdSubJoint = rigidRod(b2Vec2(Q.x, Q.y - u));
            break;
        default:
            break;
    }
}

void PLXGameMainLayer::b2PlayerReleaseFixed() {
    kit::destroyJoint(world, &holdJoint);
    kit::destroyJoint(world, &holdSubJoint);
    isHold = false;
}

void PLXGameMainLayer::b2PlayerCancelImpulse() {
    if (!player || !player->body) return;
    b2Body* b = player->body;
    if (b->GetType() != b2_dynamicBody) return;
    const b2Vec2 v = b->GetLinearVelocity();
    // An impulse of -v changes the velocity by -v divided by the mass, so how much speed it takes
    // away depends on the ball's mass. A mass of 1 stops it completely.
    b->ApplyLinearImpulse(-v, b->GetPosition(), true);
}

// Two kicks follow a landing, one off the wall and one in the air: jumpCount goes 2, 1, 0. A third
// press makes no kick, but it sets isJumpReserved and restarts the clock, so that land can make up
// for it if the landing comes soon enough.
void PLXGameMainLayer::b2PlayerJump(bool withSound) {
    // 1. Nothing once down.
    if (isDropped) return;
    if (jumpCount < 1) {
        // 2. Nothing left: keep the request for the next landing.
        isJumpReserved = true;
    } else if (player) {
        // 3. The kick: let go, stop, push off the wall.
        if (holdJoint) kit::log("★壁蹴りしました。(掴まっているとき)");
        kit::destroyJoint(world, &holdJoint);
        kit::destroyJoint(world, &holdSubJoint);
        isHold = false;
        // Old speed is taken off before the kick, so a kick in a fast fall does not lose its
        // height to the downward motion.
        b2PlayerCancelImpulse();
        const int d = player->getDirectionValue();
        if (player->body && player->body->GetType() == b2_dynamicBody) {
            const float kickX = static_cast<float>(d) * PLXFieldPhysics::kKickX;
            player->body->ApplyLinearImpulse(b2Vec2(kickX, PLXFieldPhysics::kKickY), player->body->GetPosition(), true);
        }
        jumpCount -= 1;
        player->jump();
        if (isSoundOn() && withSound) playEffect(kEffectJump);
    }
    // 4. The kick clock starts again.
    jumpElapsed = 0.f;
    // Without this, a second landing on the same block would be ignored, because beginContact
    // skips the block that is already held. The wall sides 1 and 2 stay, so the same side cannot
    // be landed on twice in a row.
    if (holdSide == 3) holdSide = 0;
}

void PLXGameMainLayer::b2PlayerDrop() {
    // 1. Only during a run.
    if (!isStart) return;
    // Comes after the isStart test, so a drop served outside a run leaves no cause behind.
    noteEnd(dropCause_);
    // 2. Written for every kind of drop.
    kit::log("敵にぶつかりました。");
    // 3. No kicks left.
    jumpCount = -1;
    // 4. Stop, and a small push the way the player faces.
    b2PlayerCancelImpulse();
    if (player && player->body && player->body->GetType() == b2_dynamicBody) {
        const int d = player->getDirectionValue();
        // A fifth of a unit of impulse along x is enough to make the player tip off sideways
        // instead of falling straight down.
        player->body->ApplyLinearImpulse(b2Vec2(static_cast<float>(d) * 0.2f, 0.f), player->body->GetPosition(), true);
    }
    // 5. Fall, show the mark, end the run.
    if (player) player->drop();
    setDeathMarkVisible(true);
    if (isSoundOn()) playEffect(kEffectDrop);
    isDropped = true;
    if (gameScene) gameScene->onGameover();
}

void PLXGameMainLayer::onDrop(float) {
    // A kick does not cancel the timer, it only clears isHold. A timer that fires while the player
    // is in the air therefore ends here without effect.
    if (isStart && isHold) {
        isReleaseFixed = true;
        requestDrop(kEndCauseHold);
    }
}

// --- contacts ---------------------------------------------------------------------------------

void PLXGameMainLayer::land(PLXB2Sprite* target, bool withHold) {
    // 1. Both kicks back.
    const bool reserved = isJumpReserved;
    isJumpReserved = false;
    jumpCount = 2;
    // 2. A kick pressed just before the landing goes off at once.
    if (jumpElapsed <= 0.03 / timeScale) {
        kit::log("◆壁蹴りしました！(事前による)");
        // A reserved press made no sound when it was pressed, so it gets one now. If the press did
        // kick, its sound has already played and the repeat stays silent.
        isJumpWithSound = reserved;
        // At 60 frames per second the limit of 0.03 s covers the two world steps after the press,
        // with 0 and 0.017 s on the clock. In hard mode it is 0.015 s and covers just the first.
        // No hold is set up, so the player bounces straight on.
        isJump = true;
        return;
    }
    // 3. Stop and hold on to what was landed on.
    isCancelImpulse = true;
    isHold = true;
    // Retained, because releaseStage may take the sprite off the field while it is still the hold
    // target.
    kit::safeAssign(holdTarget, target);
    // Ends the countdown of an earlier hold, which would otherwise cut this one short or drop a
    // player who is standing on a block.
    unschedule(kHoldTimeout);
    if (!withHold) {
        // 4. On top of a block: stand.
        if (player) player->stand();
    } else {
        // 5. On a wall or a block's side: hold, for a limited time.
        scheduleOnce([this](float dt) { onDrop(dt); }, static_cast<float>(PLXFieldPhysics::kHoldSeconds / timeScale), kHoldTimeout);
        if (player) player->hold();
    }
}

// Sorts a new contact by what the player touched and records the result in flags, holdSide and the
// hold target. It works while the world is stepping, so it must not change bodies or joints
// itself. Walls are searched first, then obstacles, then the ground.
void PLXGameMainLayer::beginContact(b2Contact* contact) {
    // 1. Only during a run, and only the player's contacts.
    if (!isStart || isDropped) return;
    if (!player || !player->body) return;
    // 2. The other body.
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    b2Body* other = nullptr;
    if (a == player->body) {
        other = b;
    } else if (b == player->body) {
        other = a;
    } else {
        return;
    }

    // 3. Right walls.
    for (PLXB2Sprite* wall : rightWalls) {
        // The test of holdSide lets one side count once until another surface is touched. Passing
        // from one segment's right wall to the next while holding on thus does not restart the
        // hold.
        if (wall->body == other && holdSide != 1) {
            kit::log("右壁に衝突しました！");
            // The player turns away from the wall at the landing, so the next kick, which follows
            // the player's direction, leads back across the shaft.
            player->updateDirection(kHumanDirectionLeft);
            holdSide = 1;
            land(wall, true);
            return;
        }
    }
    // 4. Left walls.
    for (PLXB2Sprite* wall : leftWalls) {
        if (wall->body == other && holdSide != 2) {
            kit::log("左壁に衝突しました！");
            player->updateDirection(kHumanDirectionRight);
            holdSide = 2;
            land(wall, true);
            return;
        }
    }
    // 5. Obstacles.
    for (PLXBlockB2Sprite* block : blocks) {
        if (block->body != other) continue;
        if (block->blockType == kBlockTypeEnemy) {
            requestDrop(kEndCauseEnemy);
        } else if (block->blockType == kBlockTypeNeedle) {
            const bool facesRight = player->getDirection() == kHumanDirectionRight;
            const bool mirrored = block->isFlipX();
            // A needle hurts only a player heading for its side: a flipped one on the right when
            // facing right, an unflipped one on the left when facing left. After landing on a wall
            // the player faces away from it.
            if ((facesRight && mirrored) || (!facesRight && !mirrored)) requestDrop(kEndCauseNeedle);
        } else {
            // The block already held may report new contacts as it moves; they are skipped so that
            // the kicks and the hold time are not renewed. Another block passes this test and
            // becomes the new target.
            if (holdSide == 3 && (!holdTarget || holdTarget->getIdentifier() == block->getIdentifier())) continue;
            holdSide = 3;
            const b2Vec2 d = player->body->GetPosition() - other->GetPosition();
            // The two diagonals through the block's centre divide its surroundings into four
            // sides. An offset of (0.3, 1.0) is on top, (-1.0, 0.2) left, (1.0, 0.2) right and
            // (0.2, -1.0) below.
            if (d.x < d.y && d.y > -d.x) {
                kit::log("障害物：上に衝突しました！");
                // On top there is no wall to turn away from, so the player simply turns round, and
                // the next kick goes back the way the player came.
                player->updateDirection(player->getDirection() == kHumanDirectionLeft ? kHumanDirectionRight
                                                                                   : kHumanDirectionLeft);
                land(block, false);
                return;
            }
            if (d.x < d.y) {
                kit::log("障害物：左に衝突しました！");
                player->updateDirection(kHumanDirectionLeft);
                land(block, true);
                return;
            }
            if (d.y > -d.x) {
                kit::log("障害物：右に衝突しました！");
                player->updateDirection(kHumanDirectionRight);
                land(block, true);
                return;
            }
            kit::log("障害物：下に衝突しました！");
        }
    }
    // 6. Back on the ground after the start.
    if (playTime >= 0.2f && other == groundBody) {
        // In the first 0.2 s the ground does not count, since the player starts out standing just
        // above it. A revival keeps playTime, so the grace is not given again.
        kit::log("地面に衝突しました。 %f", playTime);
        requestDrop(kEndCauseGround);
    }
}
