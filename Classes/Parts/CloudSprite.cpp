/*
 * Builds a cloud in two steps, construction and then init(), which picks the picture and can fail.
 * Base position and rate are only stored here; nothing in the class moves the cloud.
 */
#include "Parts/CloudSprite.h"

#include "base/log.h"
#include "nodes/sprite_frame_cache.h"

#include <cstdio>

CloudSprite* CloudSprite::create(int type, float rate) {
    auto* cloud = new CloudSprite();
    if (cloud->init(type, rate)) {
        cloud->autorelease();
        return cloud;
    }
    // Drops the sole reference, so the half-built cloud is destroyed.
    cloud->release();
    return nullptr;
}

bool CloudSprite::init(int type, float rate) {
    char name[64];
    // Pads to two digits: type 3 gives "game_bg_cloud_03.png".
    std::snprintf(name, sizeof name, "game_bg_cloud_%02d.png", type);
    if (!initWithSpriteFrameName(name)) {
        kit::log("CloudSprite: no frame %s", name);
        return false;
    }
    this->rate = rate;
    return true;
}

kit::Vec2 CloudSprite::getBasePosition() const { return basePosition; }

void CloudSprite::setBasePosition(const kit::Vec2& position) { basePosition = position; }

float CloudSprite::getRate() const { return rate; }

void CloudSprite::setRate(float rate) { this->rate = rate; }
