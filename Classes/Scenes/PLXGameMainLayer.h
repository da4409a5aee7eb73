#pragma once
// The play field of one run: the Box2D world, the ground, the endless walls and their obstacles,
// the player, and the frame loop that steps the world, follows the highest point with the camera,
// turns it into the score and ends the run.
//
// Input, contacts and timers only set request flags; the frame loop carries them out outside the
// world step, so no body or joint is created or destroyed inside a Box2D callback.

#include "nodes/layer.h"
#include "base/vector.h"

#include "GameDefines.h"
#include "Parts/PLXBlockB2Sprite.h"
#include "Parts/PLXIntEntity.h"

#include <box2d/box2d.h>

class PLXB2Sprite;
class PLXHumanSprite;
class PLXGameScene;
class PLXGameManager;

namespace kit {
class PhysicsDebugDraw;
class DestructionListener;
}

/// The four wall segment layouts.
enum WallPattern {
    kWallPattern1 = 0,
    kWallPattern2 = 1,
    kWallPattern3 = 2,
    kWallPattern4 = 3,
};

/// Difficulty of a segment's obstacles.
enum Level {
    kLevel0 = 0,
    kLevel1 = 1,
    kLevel2 = 2,
    kLevel3 = 3,
    kLevel4 = 4,
};

/// What ended a run (kEndCauseNone while it goes on).
enum EndCause {
    kEndCauseNone = 0,
    kEndCauseEnemy = 1,   ///< touched an enemy
    kEndCauseNeedle = 2,  ///< touched a needle from its sharp side
    kEndCauseGround = 3,  ///< fell back onto the ground after the start
    kEndCauseHold = 4,    ///< held a wall too long
    kEndCauseFall = 5,    ///< fell below the bottom edge of the screen
    kEndCauseGoal = 6,    ///< reached 100 m in the time attack
    kEndCauseTimeUp = 7,  ///< the time attack's 100 seconds ran out
};

/// Sizes of one kind of obstacle, points.
struct PLXBlockMetrics {
    float halfWidth;   ///< half the body's width (an enemy's radius), points
    float halfHeight;  ///< half the body's height (an enemy's radius), points
    float stroke;      ///< the crank's radius of a moving kind (half its swing), points; 0 when fixed
};

/// The play field's fixed physics, in one table: the field builds its world from it, and whatever
/// predicts the field (the demo player) reads the same numbers.
struct PLXFieldPhysics {
    static constexpr float kGravity = -15.f;       ///< the world's gravity, m/s² (downwards)
    static constexpr float kPlayerRadius = 0.5f;   ///< the player's ball, m
    static constexpr float kPlayerDensity = 1.1f;  ///< kg/m²
    static constexpr float kKickX = 4.5f;          ///< a kick's sideways impulse towards the facing side, N·s
    static constexpr float kKickY = 8.f;           ///< a kick's upward impulse, N·s
    static constexpr float kHoldSeconds = 5.f;     ///< how long a wall may be held, world seconds
    /// The sizes of an obstacle kind.
    static constexpr PLXBlockMetrics block(BlockType type) {
        return type == kBlockTypeMove     ? PLXBlockMetrics{16.f, 16.f, 48.f}
               : type == kBlockTypeEnemy  ? PLXBlockMetrics{14.f, 14.f, 32.f}
               : type == kBlockTypeNeedle ? PLXBlockMetrics{4.f, 32.f, 0.f}
                                          : PLXBlockMetrics{16.f, 16.f, 0.f};
    }
};

class PLXGameMainLayer : public kit::Layer {
public:
    /// A new play field, paused until startGame; null if initialisation fails.
    static PLXGameMainLayer* create();
    ~PLXGameMainLayer() override;

    bool init() override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw(kit::Renderer* renderer, const kit::AffineTransform& nodeToWorld) override;

    /// The run's score, metres.
    virtual double getScore() const { return score; }
    virtual bool getIsStart() const { return isStart; }
    virtual bool getIsDropped() const { return isDropped; }
    /// Whether the player is within 120 points of the bottom of the screen.
    virtual bool getIsDownArea() const { return isDownArea; }
    /// Requests a kick (with its sound) in the next frame.
    virtual void setJump();
    /// Shows the death mark beside the player (or at the screen's bottom edge), or hides it.
    virtual void setDeathMarkVisible(bool visible);

    // --- life cycle ---------------------------------------------------------------------------
    /// Resumes the field and its sprites; the run is in progress.
    void startGame();
    /// Pauses the field and its sprites.
    void pauseGame();
    /// Ends the run's input and counting; the world keeps stepping.
    void stopGame();
    /// Prepares a revive in the next frame.
    void continueGame();
    /// Replaces (and deletes) the contact listener and installs the new one in the world.
    void setContactListener(b2ContactListener* listener);
    void initPhysics();

    // --- stage generation ---------------------------------------------------------------------
    /// Appends the next cycle of wall patterns.
    void updateWallPattern();
    /// Builds one 1000-point segment whose bottom-left corner is position (points).
    void createWallWithPosition(b2Vec2 position);
    /// The level of the segment with index count (logs it).
    Level getLevel(int count);
    /// Places the obstacles of one segment; base is its bottom-left corner (points).
    void createBlockWithPattern(WallPattern pattern, b2Vec2 base, Level level);
    /// Builds one obstacle centred at position (points).
    void createBlockWithPosition(b2Vec2 position, BlockType type);
    /// Destroys the bodies (and their sprites) whose screen y is below limitY (points).
    void releaseStage(float limitY, bool releaseWalls);

    // --- the player ---------------------------------------------------------------------------
    /// (Re)creates the player's sprite and body at position (metres).
    void b2PlayerCreate(b2Vec2 position);
    /// Fixes the player to holdTarget by holdSide.
    void b2PlayerCreateJoint();
    /// Removes the hold joints.
    void b2PlayerReleaseFixed();
    /// Brakes the player: the impulse -v.
    void b2PlayerCancelImpulse();
    /// A wall kick, or a reserved kick when none is left.
    void b2PlayerJump(bool withSound);
    /// The player falls away; the run fails.
    void b2PlayerDrop();
    /// The hold timeout.
    void onDrop(float dt);

    // --- contacts -----------------------------------------------------------------------------
    /// Classifies a new contact of the player (called from inside the world step).
    void beginContact(b2Contact* contact);

    // Members, in the game's order; all null, zero or false until init gives them their start
    // values. Public: the play scene, the head-up display and the background read them, and the
    // demo player reads what is on screen.
    b2World* world = nullptr;
    kit::PhysicsDebugDraw* debugDraw = nullptr;
    b2Body* groundBody = nullptr;
    b2ContactListener* contactListener = nullptr;
    int jumpCount = 0;
    float playTime = 0.f;
    float jumpElapsed = 0.f;
    double timeScale = 0.0;
    int holdSide = 0;
    PLXB2Sprite* holdTarget = nullptr;
    b2Joint* holdJoint = nullptr;
    b2Joint* holdSubJoint = nullptr;
    bool isHold = false;
    bool isJumpReserved = false;
    double highestY = 0.0;
    double wallTop = 0.0;
    int wallCount = 0;
    PLXHumanSprite* player = nullptr;
    kit::Vector<PLXB2Sprite*> rightWalls;
    kit::Vector<PLXB2Sprite*> leftWalls;
    kit::Vector<PLXBlockB2Sprite*> blocks;
    kit::Vector<PLXIntEntity*> wallPatterns;
    double score = 0.0;
    bool isStart = false;
    bool isDropped = false;
    bool isDownArea = false;
    bool isCancelImpulse = false;
    bool isReleaseFixed = false;
    bool isDrop = false;
    bool isJump = false;
    bool isJumpWithSound = false;
    bool isContinue = false;
    PLXGameScene* gameScene = nullptr;

    /// What ended the run: set once when it ends (a continue clears it), kEndCauseNone before.
    EndCause getEndCause() const { return endCause_; }
    /// The word for an end: "enemy", "needle", "ground", "hold", "fall", "goal", "timeup", "none".
    static const char* getEndCauseName(EndCause cause);

    /// Time of the last world step, seconds (measured for the benchmarks).
    double getLastStepSeconds() const { return lastStepSeconds_; }
    /// Time of the last whole frame of the field (update), seconds, world step included.
    double getLastUpdateSeconds() const { return lastUpdateSeconds_; }

protected:
    PLXGameMainLayer() = default;

private:
    /// Clears every pointer the layer keeps to a joint Box2D is about to destroy.
    void forgetJoint(b2Joint* joint);
    bool isSoundOn() const;
    void playEffect(int id) const;
    GameMode activeMode() const;
    void land(PLXB2Sprite* target, bool withHold);
    /// Hangs a moving block or an enemy (its body made) on a crank slider: a motorised disc 128
    /// points to the right, a rigid rod from the disc's rim (stroke points above or below) to the
    /// block, and a horizontal slide on the ground.
    void createCrankSlider(PLXBlockB2Sprite* sprite, BlockType type, float stroke);

    /// Notes the cause of a drop request (the first one counts until the drop is carried out).
    void requestDrop(EndCause cause);
    /// Notes what ended the run (the first end counts).
    void noteEnd(EndCause cause);

    kit::Size winSize_;
    EndCause endCause_ = kEndCauseNone;
    EndCause dropCause_ = kEndCauseNone;
    kit::DestructionListener* jointGuard_ = nullptr;
    double lastStepSeconds_ = 0.0;
    double lastUpdateSeconds_ = 0.0;
    void runFrame(float dt);
};
