#pragma once
// One cloud of the sky: a picture "game_bg_cloud_NN.png" that drifts sideways at its own rate
// and remembers the base position the sky moves it from.

#include "nodes/sprite.h"

class CloudSprite : public kit::Sprite {
public:
    /// A cloud of picture type (1 names "game_bg_cloud_01.png") drifting rate points per
    /// second; null (logged) if the frame is missing.
    static CloudSprite* create(int type, float rate);

    /// Takes the frame of type and stores rate; false if the frame is missing.
    virtual bool init(int type, float rate);
    /// Where the cloud sits at height 0 (design points).
    virtual kit::Vec2 getBasePosition() const;
    virtual void setBasePosition(const kit::Vec2& position);
    /// Sideways drift, points per second.
    virtual float getRate() const;
    virtual void setRate(float rate);

protected:
    CloudSprite() = default;
    using kit::Sprite::init;

    kit::Vec2 basePosition;
    float rate = 1.f;
};
