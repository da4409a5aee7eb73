#pragma once
// The flying enemy: an obstacle drawn by a looping skeletal animation.

#include "Parts/PLXBlockB2Sprite.h"

namespace kit {
class SkeletonAnimation;
}

class PLXEnemyB2Sprite : public PLXBlockB2Sprite {
public:
    /// A new enemy playing "fly"; null if initialisation fails.
    static PLXEnemyB2Sprite* create();

    bool init() override;
    /// The skeletal animation (the child with tag 1).
    kit::SkeletonAnimation* getSpine() const;
    void pauseSprites() override;
    void resumeSprites() override;

protected:
    friend class PLXB2Sprite;  // its factories build every kind
    PLXEnemyB2Sprite() = default;
};
