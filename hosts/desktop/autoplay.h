#pragma once
// The demo and soak-test player's eye and hand in a run: decides from what a player can see of
// the play field (the player's position and speed, the wall or block it holds, the obstacles and
// the walls near it) when to touch. The desktop program puts the touch through the view into the
// jump area (demo_player.h); tests of the play field alone act on the field's own touch entry
// points (startGame, setJump), exactly as the head-up display does.

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class PLXGameMainLayer;

namespace skyhop {

/// One obstacle as seen on screen (layer coordinates, design points).
struct AutoplayObstacle {
    long id = 0;           ///< the obstacle's identifier (stable while it exists)
    int type = 0;          ///< BlockType: 1 fixed, 2 moving, 3 enemy, 4 needle
    float x = 0.f;         ///< centre, points
    float y = 0.f;         ///< centre, points
    float halfWidth = 0.f; ///< points (the radius for an enemy)
    float halfHeight = 0.f;
    bool mirrored = false; ///< a needle on the right side (it faces left)
};

/// The walls' inner edges as already measured, by sample height. The walls are fixed rock: an edge
/// measured once stays true until the field builds or releases a wall, so only the samples that
/// come into view are measured (ray casts against every wall fixture) instead of every sample in
/// every frame. One cache is for one play field.
struct AutoplayWallCache {
    static constexpr size_t kSize = 1024;  ///< samples kept (8 screens at 8 points a sample)
    static constexpr long kEmpty = LONG_MIN;
    struct Entry {
        long index = kEmpty;  ///< sample index (height / step)
        float left = 0.f, right = 0.f;
    };
    const PLXGameMainLayer* layer = nullptr;
    long signature[6] = {};  ///< the wall lists it was measured with: counts, first and last ids
    Entry entries[kSize];
    unsigned measured = 0;   ///< samples measured so far (cast, not taken from the cache)
};

/// What the player sees in one frame. Positions are layer coordinates in points; the screen shows
/// layer y from -cameraY to -cameraY + screenHeight.
struct AutoplayView {
    bool playable = false;   ///< the scene takes touches (the run is playing)
    bool started = false;    ///< the run is in progress
    bool dropped = false;    ///< the run has failed
    float screenWidth = 320.f;
    float screenHeight = 480.f;
    float cameraY = 0.f;     ///< the layer's y
    float x = 0.f, y = 0.f;  ///< the player's centre, points
    float vx = 0.f, vy = 0.f;///< the player's velocity, points per second of world time
    int holdSide = 0;        ///< 0 none, 1 right wall, 2 left wall, 3 block
    bool holding = false;    ///< fixed to a wall or a block right now
    int jumpsLeft = 0;       ///< kicks left before the next landing
    int facing = 1;          ///< +1 right, -1 left: the side the next kick goes to
    float timeScale = 1.f;   ///< world seconds per real second (2 in hard mode)
    float worldTime = 0.f;   ///< world seconds since the policy started watching
    std::vector<AutoplayObstacle> obstacles;
    /// Inner surface of the walls, sampled every wallStep points from wallBaseY upwards:
    /// leftWall[i] is the rightmost rock x at that height, rightWall[i] the leftmost.
    float wallBaseY = 0.f;
    float wallStep = 8.f;
    std::vector<float> leftWall, rightWall;
    /// Kept across refills of the view (see AutoplayWallCache): a fresh view for a new field.
    std::shared_ptr<AutoplayWallCache> wallCache;
};

/// The policy: one decision per frame.
class AutoplayPolicy {
public:
    /// Whether to touch now. dt is the real frame time in seconds.
    bool decide(const AutoplayView& view, float dt);
    /// Forgets everything learnt (a new run).
    void reset();

    /// How a planned flight ends.
    enum class Outcome { Wall, BlockSide, BlockTop, BlockBottom, Enemy, Needle, Fall, Open };
    struct Plan {
        Outcome outcome = Outcome::Open;
        float endY = 0.f;      ///< the player's y where the flight ends, points
        float clearance = 0.f; ///< closest approach to a dangerous obstacle, points
        float score = 0.f;
    };
    /// The flight that follows a kick now (from the current velocity) with an optional second kick
    /// secondKick world seconds later (negative: none).
    Plan simulate(const AutoplayView& view, bool kickNow, float secondKick) const;

private:
    struct Track {
        float lastX = 0.f, lastT = 0.f, vx = 0.f;
        float minX = 1e9f, maxX = -1e9f;
        int flips = 0;
        float lastFlipT = -1.f;
        float halfPeriod = 0.f;
        float seenT = 0.f;
        bool fresh = true;
    };
    void observe(const AutoplayView& view);
    /// Predicted centre x of an obstacle after t more world seconds.
    float predictX(const AutoplayObstacle& ob, float t) const;
    float wallLeftAt(const AutoplayView& view, float y) const;
    float wallRightAt(const AutoplayView& view, float y) const;
    float scorePlan(const AutoplayView& view, Plan& plan) const;

    Track& trackOf(long id);
    const Track* findTrack(long id) const;

    // The look-ahead of one decision: its plans share the obstacles' predicted paths (at the
    // simulation's steps) and the walls' edges over the ball's height, so each is worked out once.
    static constexpr int kSteps = 160;  // steps of a plan, at most (the horizon and two more)
    void prepare(const AutoplayView& view);
    float predictAt(const AutoplayView& view, size_t obstacle, int step, float t) const;
    const AutoplayView* prepared_ = nullptr;     // the view the tables below are of
    mutable std::vector<float> predicted_;       // obstacle * kSteps + step -> centre x
    mutable std::vector<int> predictedUpTo_;     // per obstacle: steps filled in
    std::vector<float> leftMax4_, rightMin4_;    // the walls' edges over four samples from each

    // By obstacle id; a short flat list (a screen holds a handful of movers) that keeps its
    // storage, so following them does not touch the heap once warm.
    std::vector<std::pair<long, Track>> tracks_;
    float holdTime_ = 0.f;   // real seconds the player has held on
    float flightTime_ = 0.f; // world seconds since the last kick
    bool wasHolding_ = false;
    int lastJumpsLeft_ = -2;
};

/// Fills view with what a player sees of a play field (only what is on screen or known to a
/// player); view's lists are refilled in place, keeping their storage, and its wall cache is kept
/// (made on the first call).
void autoplayObserve(const PLXGameMainLayer& layer, float worldTime, AutoplayView& view);

/// Watches one play field: one decision per frame.
class AutoplayDriver {
public:
    explicit AutoplayDriver(PLXGameMainLayer* layer) : layer_(layer) {}
    /// Call once per frame before the frame's update: whether to touch the jump area now.
    bool decide(float dt);
    /// decide, acted on through the field's startGame / setJump; returns whether it touched.
    bool frame(float dt);
    /// Touches made so far.
    unsigned touches() const { return touches_; }
    AutoplayPolicy& policy() { return policy_; }

private:
    PLXGameMainLayer* layer_;
    AutoplayPolicy policy_;
    AutoplayView view_;  // refilled every frame
    float worldTime_ = 0.f;
    unsigned touches_ = 0;
};

}  // namespace skyhop
