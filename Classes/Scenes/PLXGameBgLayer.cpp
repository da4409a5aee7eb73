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
#include "render/renderer.h"
#include "render/texture2d.h"

#include <algorithm>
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

namespace {

/// One of the stacked pictures as it lies on screen: an upright quad and the texture
/// coordinates of its edges.
struct Sheet {
    float x0, x1, y0, y1;      // design points
    float u0, u1, vTop, vBottom;  // at x0, x1, y1, y0
    kit::Color4B color;        // premultiplied, as the sprite draws it
    bool upright(const kit::Quad& q) {
        const float eps = 1e-3f;
        return std::fabs(q.bl.vertices.x - q.tl.vertices.x) < eps && std::fabs(q.br.vertices.x - q.tr.vertices.x) < eps &&
               std::fabs(q.bl.vertices.y - q.br.vertices.y) < eps && std::fabs(q.tl.vertices.y - q.tr.vertices.y) < eps &&
               q.bl.vertices.x < q.br.vertices.x && q.bl.vertices.y < q.tl.vertices.y;
    }
    bool take(const kit::Quad& q) {
        if (!upright(q)) return false;
        x0 = q.bl.vertices.x, x1 = q.br.vertices.x, y0 = q.bl.vertices.y, y1 = q.tl.vertices.y;
        u0 = q.bl.u, u1 = q.br.u, vBottom = q.bl.v, vTop = q.tl.v;
        color = q.bl.colors;
        return q.bl.colors == q.br.colors && q.bl.colors == q.tl.colors && q.bl.colors == q.tr.colors;
    }
    float u(float x) const { return u0 + (x - x0) / (x1 - x0) * (u1 - u0); }
    float v(float y) const { return vBottom + (y - y0) / (y1 - y0) * (vTop - vBottom); }
    bool covers(float ya, float yb) const { return y0 <= ya && yb <= y1; }
};

kit::Color4F toFloat(const kit::Color4B& c) {
    return kit::Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
}

}  // namespace

void PLXGameBgLayer::visit(kit::Renderer* renderer, const kit::AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!renderer || !renderer->isFillSaving()) {
        kit::Layer::visit(renderer, parentToWorld);
        return;
    }
    const kit::AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    if (!drawComposed(renderer, world)) {
        kit::Layer::visit(renderer, parentToWorld);
        return;
    }
    // The rest (the clouds) as usual, in their order.
    sortAllChildren();
    for (kit::Node* child : children_) {
        const int tag = child->getTag();
        if (tag == kGameBgTagSky || tag == kGameBgTagStars || tag == kGameBgTagGradation ||
            tag == kGameBgTagLandscape || tag == kGameBgTagWhite)
            continue;
        child->visit(renderer, world);
    }
}

bool PLXGameBgLayer::drawComposed(kit::Renderer* renderer, const kit::AffineTransform& world) {
    // The stars lie between the colour and the gradation: in sight, they are drawn on the clear
    // before the bands, which then must all be of one picture (an opaque band would hide them).
    kit::Node* stars = getChildByTag(kGameBgTagStars);
    const bool starsShown = stars && stars->isVisible();
    if (starsShown && stars->getZOrder() >= kGameBgTagGradation) return false;
    auto* sky = dynamic_cast<kit::LayerColor*>(getChildByTag(kGameBgTagSky));
    if (!sky || !sky->isVisible() || sky->getDisplayedOpacity() != 255 || sky->getZOrder() >= kGameBgTagGradation)
        return false;
    for (kit::Node* child : children_)  // the clouds must lie above the pictures
        if (child->getTag() != kGameBgTagStars && child->getTag() != kGameBgTagSky && child->getTag() != kGameBgTagGradation &&
            child->getTag() != kGameBgTagLandscape && child->getTag() != kGameBgTagWhite && child->getZOrder() <= kGameBgTagWhite)
            return false;
    const kit::Size dest = renderer->getDestinationSize();
    if (dest.width <= 0.f || dest.height <= 0.f) return false;
    // The colour layer must fill the screen.
    {
        const kit::AffineTransform m = world.concat(sky->nodeToParentTransform());
        const kit::Size& cs = sky->getContentSize();
        const kit::Vec2 a = m.apply(kit::Vec2(0.f, 0.f)), b = m.apply(kit::Vec2(cs.width, cs.height));
        if (std::min(a.x, b.x) > 0.f || std::min(a.y, b.y) > 0.f || std::max(a.x, b.x) < dest.width ||
            std::max(a.y, b.y) < dest.height)
            return false;
    }
    // The three pictures in their stacking order, each an upright quad of one texture at the
    // same scale, spanning the screen's width.
    const int tags[3] = {kGameBgTagGradation, kGameBgTagLandscape, kGameBgTagWhite};
    Sheet sheets[3];
    bool shown[3] = {false, false, false};
    const kit::Texture2D* texture = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* sprite = dynamic_cast<kit::Sprite*>(getChildByTag(tags[i]));
        if (!sprite) return false;
        if (!sprite->isVisible() || sprite->getDisplayedOpacity() == 0) continue;
        if (sprite->quadCount() != 1 || !sprite->getChildren().empty() ||
            sprite->getBlendFunc() != kit::BlendFunc::ALPHA_PREMULTIPLIED || sprite->getShaderKind() != kit::ShaderKind::TextureColor)
            return false;
        if (texture && sprite->getTexture() != texture) return false;
        texture = sprite->getTexture();
        if (!texture || !texture->hasPremultipliedAlpha()) return false;
        size_t n = 0;
        const kit::Quad* q = sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n);
        if (n != 1 || !sheets[i].take(*q)) return false;
        if (sheets[i].x0 > 0.f || sheets[i].x1 < dest.width) return false;
        shown[i] = true;
    }
    // The same texels per point in all of them, so one picture's texture coordinates are the
    // other's plus a constant.
    int first = -1;
    for (int i = 0; i < 3; ++i) {
        if (!shown[i]) continue;
        if (first < 0) {
            first = i;
            continue;
        }
        const Sheet& a = sheets[first];
        const Sheet& b = sheets[i];
        const float du = (a.u1 - a.u0) / (a.x1 - a.x0) - (b.u1 - b.u0) / (b.x1 - b.x0);
        const float dv = (a.vTop - a.vBottom) / (a.y1 - a.y0) - (b.vTop - b.vBottom) / (b.y1 - b.y0);
        if (std::fabs(du) > 1e-6f || std::fabs(dv) > 1e-6f) return false;
    }
    // The bands: the screen cut at every picture's top and bottom edge.
    float cuts[8];
    size_t n = 0;
    cuts[n++] = 0.f;
    cuts[n++] = dest.height;
    for (int i = 0; i < 3; ++i) {
        if (!shown[i]) continue;
        for (float y : {sheets[i].y0, sheets[i].y1})
            if (y > 0.f && y < dest.height) cuts[n++] = y;
    }
    for (size_t i = 1; i < n; ++i)  // a handful: sorted in place
        for (size_t j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    n = size_t(std::unique(cuts, cuts + n) - cuts);
    for (size_t k = 0; k + 1 < n; ++k) {
        const float ya = cuts[k], yb = cuts[k + 1];
        int count = 0;
        for (int i = 0; i < 3; ++i) count += shown[i] && sheets[i].covers(ya, yb);
        if (count > 2 || (starsShown && count > 1)) return false;  // nothing queued yet: drawn one by one instead
    }

    const kit::Color3B& c = sky->getDisplayedColor();
    const kit::Color4F backdrop(c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f);
    // The colour is the frame's clear where it can be (a clear shades nothing), else one quad.
    if (!renderer->setFrameClearColor(backdrop))
        renderer->drawSolidRect(kit::Vec2(0.f, 0.f), kit::Vec2(dest.width, dest.height), backdrop, kit::BlendFunc::DISABLE);
    if (starsShown) stars->visit(renderer, world);
    const float x0 = 0.f, x1 = dest.width;
    // The bands of two pictures first: the bands do not overlap, and the others then share
    // their draw call with the clouds above them.
    for (int pass = 2; pass >= 1; --pass) {
        for (size_t k = 0; k + 1 < n; ++k) {
            const float ya = cuts[k], yb = cuts[k + 1];
            int in[2], count = 0;
            for (int i = 0; i < 3; ++i)
                if (shown[i] && sheets[i].covers(ya, yb)) in[count++] = i;
            if (count != pass) continue;  // (none: the colour alone)
            const Sheet& under = sheets[in[0]];
            kit::Quad q;
            q.bl = {kit::Vec2(x0, ya), under.color, under.u(x0), under.v(ya)};
            q.br = {kit::Vec2(x1, ya), under.color, under.u(x1), under.v(ya)};
            q.tl = {kit::Vec2(x0, yb), under.color, under.u(x0), under.v(yb)};
            q.tr = {kit::Vec2(x1, yb), under.color, under.u(x1), under.v(yb)};
            if (count == 1) {
                // One picture over the colour: the plain shader, which rasterisers run fastest.
                renderer->drawQuads(texture, kit::BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
                continue;
            }
            // Two: both in one pass over the colour, opaque.
            const Sheet& over = sheets[in[1]];
            kit::Overlay overlay;
            overlay.backdrop = backdrop;
            overlay.offsetU = over.u(x0) - under.u(x0);
            overlay.offsetV = over.v(ya) - under.v(ya);
            overlay.color = toFloat(over.color);
            renderer->drawOverlaidQuads(texture, kit::BlendFunc::DISABLE, &q, 1, overlay);
        }
    }
    return true;
}
