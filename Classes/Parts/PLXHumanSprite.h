#pragma once
// The player's sprite: the character's skeletal animation, a small jump effect, the facing and
// the holding shiver.

#include "Parts/PLXB2Sprite.h"

namespace kit {
class Action;
class SkeletonAnimation;
}

/// Which way the character faces.
enum HumanDirection {
    kHumanDirectionRight = 0,  ///< direction value +1, skeleton scale x 0.5
    kHumanDirectionLeft = 1,   ///< direction value -1, skeleton scale x -0.5
};

/// The animation state.
enum HumanPattern {
    kHumanPatternStand = 0,
    kHumanPatternJump = 1,
    kHumanPatternHold = 2,
    kHumanPatternDrop = 3,
};

class PLXHumanSprite : public PLXB2Sprite {
public:
    /// A new character standing, facing right; null if initialisation fails.
    static PLXHumanSprite* create();
    ~PLXHumanSprite() override;

    bool init() override;
    /// Holds the skeleton and the jump effect with the player.
    void pauseSprites() override;
    /// Releases the skeleton and the jump effect with the player.
    void resumeSprites() override;
    /// Whether direction changes are accepted.
    virtual bool getDirectionEnable() const { return directionEnable; }
    /// Switches direction changes on or off (off from a revive until the next kick).
    virtual void setDirectionEnable(bool enable) { directionEnable = enable; }

    /// Takes the new facing if direction changes are on; it shows at the next animation change.
    void updateDirection(HumanDirection d);
    /// Leaves the current state (ending a shiver) and enters p, mirroring the skeleton by facing.
    void updatePattern(HumanPattern p);
    void stand();
    void jump();
    void hold();
    void drop();
    /// Stops the shiver timer.
    void stop();

    HumanDirection getDirection() const { return direction; }
    /// -1 facing left, +1 otherwise.
    int getDirectionValue() const { return direction == kHumanDirectionLeft ? -1 : 1; }
    HumanPattern getPattern() const { return pattern; }
    /// The skeletal animation (the child with tag 1).
    kit::SkeletonAnimation* getSpine() const;
    /// Speed factor of the jump effect and the shiver (the play field's time scale).
    float getTimeScale() const { return timeScale; }
    void setTimeScale(float scale) { timeScale = scale; }

    /// Hides the jump effect.
    void onJumpEffFinished(float dt);
    /// One shiver step.
    void onHold(float dt);

    HumanPattern pattern = kHumanPatternStand;
    HumanDirection direction = kHumanDirectionRight;
    /// Growing amplitude of the shiver, points.
    float holdShake = 0.f;
    /// +1 or -1, flipped at every shiver step.
    int holdShakeSign = 1;
    /// The jump effect picture (a child; one reference held).
    kit::Sprite* jumpEffect = nullptr;
    /// Its grow-and-hide action, run again at every kick (one reference held), and the time
    /// scale it was made for.
    kit::Action* jumpEffectAction = nullptr;
    float jumpEffectTimeScale = 0.f;
    /// Speed factor of the timed effects.
    float timeScale = 1.f;
    /// Direction changes are accepted.
    bool directionEnable = true;

protected:
    friend class PLXB2Sprite;  // its factories build every kind
    PLXHumanSprite() = default;

private:
    void playAnimation(const char* name, bool loop);
};
