#include "Scenes/PLXGameBgLayer.h"

#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Parts/CloudSprite.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/B2Utils.h"
#include "Utils/Utils.h"

#include "core/director.h"
#include "nodes/layer_color.h"
#include "nodes/sprite.h"

#include <cmath>

namespace {

constexpr kit::Color3B kStarsTint = kit::Color3B(253, 254, 138);
constexpr uint8_t kGradationOpacity = 128;
constexpr uint8_t kWhiteOpacity = 217;
constexpr int kCloudZOrder = 6;
/// The landscape's top edge sits this far below the screen's middle at height 0 (points).
constexpr float kLandscapeDrop = 120.f;
/// The colour change runs from this height (metres above the screen's middle) ...
constexpr double kSkyChangeFrom = 400.0;
/// ... over this many metres.
constexpr double kSkyChangeSpan = 200.0;

struct CloudDef {
    int type;
    float rate;     // points per second
    float x;        // base x
    float yAboveCentre;  // base y - h/2
};
constexpr CloudDef kClouds[] = {
    {1, 5.0f, 40.f, 50.f},  {2, 4.5f, 280.f, 100.f}, {3, 3.0f, 180.f, 150.f},
    {1, 5.0f, 240.f, 350.f}, {3, 6.0f, 100.f, 400.f}, {2, 5.0f, 0.f, 470.f},
};

/// A sprite of a sheet frame added under tag and z-order; a missing frame is logged by the
/// engine and the sky simply goes without that picture.
kit::Sprite* addPicture(kit::Node* parent, const char* frame, int tag) {
    kit::Sprite* sprite = kit::Sprite::createWithSpriteFrameName(frame);
    if (sprite) parent->addChild(sprite, tag, tag);
    return sprite;
}

}  // namespace

PLXGameBgLayer* PLXGameBgLayer::create() {
    auto* layer = new PLXGameBgLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

PLXGameBgLayer::~PLXGameBgLayer() { clouds.clear(); }

bool PLXGameBgLayer::init() {
    if (!kit::Layer::init()) return false;
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    const kit::Vec2 c(win.width / 2.f, win.height / 2.f);

    if (kit::LayerColor* sky = kit::LayerColor::create(kit::Color4B(kSkyColorLow, 255), win.width, win.height)) {
        // Opaque and the bottom of the scene: nothing to blend with, so no blending to pay for.
        sky->setBlendFunc(kit::BlendFunc::DISABLE);
        addChild(sky, kGameBgTagSky, kGameBgTagSky);
    }
    if (kit::Sprite* stars = addPicture(this, "game_bg_stars.png", kGameBgTagStars)) {
        stars->setColor(kStarsTint);
        stars->setPosition(c);
    }
    if (kit::Sprite* gradation = addPicture(this, "game_bg_gradation.png", kGameBgTagGradation)) {
        gradation->setOpacity(kGradationOpacity);
        gradation->setPosition(c);
    }
    if (kit::Sprite* landscape = addPicture(this, "game_bg_landscape.png", kGameBgTagLandscape))
        landscape->setPositionX(c.x);
    if (kit::Sprite* white = addPicture(this, "game_bg_white.png", kGameBgTagWhite)) {
        white->setOpacity(kWhiteOpacity);
        white->setPosition(c);
    }

    clouds.reserve(sizeof kClouds / sizeof kClouds[0]);
    for (const CloudDef& def : kClouds) {
        CloudSprite* cloud = CloudSprite::create(def.type, def.rate);
        if (!cloud) continue;
        addChild(cloud, kCloudZOrder);
        cloud->setBasePosition(kit::Vec2(def.x, c.y + def.yAboveCentre));
        cloud->setPosition(cloud->getBasePosition());
        clouds.pushBack(cloud);
    }

    scheduleUpdate();
    updateBg(0.f, 0.0);
    return true;
}

void PLXGameBgLayer::update(float dt) {
    if (scene && scene->gameState == kGameStatePaused) return;
    updateBg(dt, mainLayer ? mainLayer->getScore() : 0.0);
}

void PLXGameBgLayer::updateBg(float dt, double height) {
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    const double w = win.width;
    const double h = win.height;

    // Height above the screen's middle at the start, in metres.
    double H = height - B2Utils::toMeter(static_cast<float>(h / 2.0 - kLandscapeDrop));
    if (!(H >= 0.0)) H = 0.0;  // also catches NaN
    const double t = (H - kSkyChangeFrom) / kSkyChangeSpan;

    const GameMode mode = PLXMainManager::getGameManager()->activeMode;
    const kit::Color3B low = mode == kGameModeHard ? kSkyColorLowHard : kSkyColorLow;
    if (kit::Node* sky = getChildByTag(kGameBgTagSky))
        sky->setColor(Utils::getColor(low, kSkyColorHigh, static_cast<float>(t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t)));

    if (kit::Node* stars = getChildByTag(kGameBgTagStars)) {
        // Clamped before the conversion: a float far out of range has no int value.
        const double alpha = t * 255.0;
        const uint8_t opacity = alpha <= 0.0 ? 0 : alpha >= 255.0 ? 255 : static_cast<uint8_t>(alpha);
        stars->setOpacity(opacity);
        // Invisible below 400 m: a screen-sized picture drawn at opacity 0 would still cost its fill.
        stars->setVisible(opacity > 0);
    }

    if (kit::Node* landscape = getChildByTag(kGameBgTagLandscape))
        landscape->setPositionY(static_cast<float>(h / 2.0 - kLandscapeDrop - H));

    const double band = kCloudBand;
    for (CloudSprite* cloud : clouds) {
        double y = cloud->getBasePosition().y - 2.0 * H;
        y += band * std::trunc((band - y) / band);
        y += (h - band) / 2.0;
        float x = cloud->getPositionX() + dt * cloud->getRate();
        if (x >= w + kCloudMargin) x = -kCloudMargin;
        cloud->setPosition(x, static_cast<float>(y));
    }
}
