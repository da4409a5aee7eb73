#pragma once
// An obstacle's sprite: its kind and, for moving ones, the prismatic joint that keeps it level.

#include "Parts/PLXB2Sprite.h"

/// Obstacle kinds.
enum BlockType {
    kBlockTypeFixed = 1,   ///< static box 32 x 32
    kBlockTypeMove = 2,    ///< box 32 x 32 on a crank slider
    kBlockTypeEnemy = 3,   ///< flying enemy, circle radius 14, on a crank slider
    kBlockTypeNeedle = 4,  ///< static sensor 8 x 64
};

class PLXBlockB2Sprite : public PLXB2Sprite {
public:
    static PLXBlockB2Sprite* create();
    static PLXBlockB2Sprite* createWithSpriteFrame(kit::SpriteFrame* frame);
    static PLXBlockB2Sprite* createWithSpriteFrameName(const char* name);

    ~PLXBlockB2Sprite() override;

    /// The prismatic joint of a moving block or an enemy (not owned); null otherwise.
    b2Joint* moveJoint = nullptr;
    /// The obstacle kind; 0 until set.
    BlockType blockType = static_cast<BlockType>(0);

protected:
    friend class PLXB2Sprite;  // its factories build every kind
    PLXBlockB2Sprite() = default;
};
