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
#include <array>
#include <vector>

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

/// A filter weight below this takes nothing from its texel (a rasteriser's weights have 8 bits).
constexpr float kWeightEps = 1.f / 512.f;

/// The texels of one picture as read back, row by row: a row's colour, when it is one colour.
struct PictureRows {
    const kit::Texture2D* texture = nullptr;
    unsigned generation = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the texels read
    bool read = false;               // false: nothing known (no row is taken as one colour)
    std::vector<kit::Color4B> color;
    std::vector<uint8_t> uniform;
};

/// Reads the texels the screen's pixels sample of a picture spanning the screen's width (once
/// for the same texture, context and rectangle).
void readRows(PictureRows& rows, kit::Renderer* renderer, const kit::Texture2D* texture, const Sheet& sheet,
              const kit::Size& dest, const kit::Size& pixels) {
    const int W = texture->getPixelsWide(), H = texture->getPixelsHigh();
    float left = sheet.u(0.5f * dest.width / pixels.width) * float(W) - 0.5f;
    float right = sheet.u((pixels.width - 0.5f) * dest.width / pixels.width) * float(W) - 0.5f;
    if (left > right) std::swap(left, right);
    const float top = std::min(sheet.vTop, sheet.vBottom) * float(H) - 0.5f;
    const float bottom = std::max(sheet.vTop, sheet.vBottom) * float(H) - 0.5f;
    const int x0 = std::max(0, int(std::floor(left + kWeightEps)));
    const int x1 = std::min(W - 1, int(std::ceil(right - kWeightEps)));
    const int y0 = std::max(0, int(std::floor(top)));
    const int y1 = std::min(H - 1, int(std::ceil(bottom)));
    const unsigned generation = renderer->getContextGeneration();
    if (rows.texture == texture && rows.generation == generation && rows.x == x0 && rows.y == y0 &&
        rows.w == x1 - x0 + 1 && rows.h == y1 - y0 + 1)
        return;
    rows.texture = texture;
    rows.generation = generation;
    rows.x = x0, rows.y = y0, rows.w = x1 - x0 + 1, rows.h = y1 - y0 + 1;
    rows.read = false;
    rows.color.assign(size_t(std::max(0, rows.h)), kit::Color4B());
    rows.uniform.assign(size_t(std::max(0, rows.h)), 0);
    std::vector<uint8_t> rgba;
    if (rows.w <= 0 || rows.h <= 0 || !renderer->readTexturePixels(texture, x0, y0, rows.w, rows.h, rgba)) return;
    rows.read = true;
    for (int r = 0; r < rows.h; ++r) {
        const uint8_t* row = rgba.data() + size_t(r) * size_t(rows.w) * 4;
        bool same = true;
        for (int c = 1; same && c < rows.w; ++c) same = std::equal(row, row + 4, row + size_t(c) * 4);
        rows.uniform[size_t(r)] = same;
        rows.color[size_t(r)] = kit::Color4B(row[0], row[1], row[2], row[3]);
    }
}

/// The colour (premultiplied, 0..255) a picture gives at texture coordinate v, filtered along
/// its column, times its vertex colour; false when a row it takes is not one colour.
bool sampleRow(const PictureRows& rows, int textureHeight, float v, const kit::Color4B& tint, float out[4]) {
    if (!rows.read) return false;
    const float t = v * float(textureHeight) - 0.5f;
    int i0 = int(std::floor(t));
    float f = t - float(i0);
    if (f > 1.f - kWeightEps) ++i0, f = 0.f;
    if (f < kWeightEps) f = 0.f;
    auto at = [&](int i) -> const kit::Color4B* {
        i = std::min(std::max(i, 0), textureHeight - 1);  // clamped to the edge, as sampled
        const int k = i - rows.y;
        return k >= 0 && k < rows.h && rows.uniform[size_t(k)] ? &rows.color[size_t(k)] : nullptr;
    };
    const kit::Color4B* a = at(i0);
    const kit::Color4B* b = f > 0.f ? at(i0 + 1) : a;
    if (!a || !b) return false;
    const float ta[4] = {float(a->r), float(a->g), float(a->b), float(a->a)};
    const float tb[4] = {float(b->r), float(b->g), float(b->b), float(b->a)};
    const float k[4] = {tint.r / 255.f, tint.g / 255.f, tint.b / 255.f, tint.a / 255.f};
    for (int c = 0; c < 4; ++c) out[c] = (ta[c] + (tb[c] - ta[c]) * f) * k[c];
    return true;
}

uint8_t toByte(float v) { return uint8_t(std::lround(std::min(255.f, std::max(0.f, v)))); }

}  // namespace

/// The pictures' rows and the sky's strips of the last frame, kept while nothing changes.
class SkyStrips {
public:
    PictureRows rows[3];
    /// What a band is drawn as, by the band's place from the bottom, and what it was made of.
    struct Band {
        std::array<float, 40> key{};
        size_t keySize = 0;
        const kit::Texture2D* texture = nullptr;
        unsigned generation = 0;
        bool taken = false;  // drawn from the pieces below
        std::vector<kit::Quad> colour;   // rows of one colour: the colour alone
        std::vector<kit::Quad> between[2];  // the lower / upper picture read between the other's rows
        kit::Overlay betweenOverlay[2];
        std::vector<kit::Quad> overlaid;    // rows where both pictures must be read
        kit::Overlay overlay;
        std::vector<kit::Quad> plain;    // a picture read, blended over what lies under it
        void clear() {
            plain.clear();
            colour.clear();
            between[0].clear();
            between[1].clear();
            overlaid.clear();
        }
    };
    static constexpr size_t kMaxBands = 7;  // the screen cut at most six times
    Band bands[kMaxBands];
    std::vector<std::array<float, 4>> target;  // a band's colour per pixel row (scratch)
    std::vector<uint8_t> kind;                 // and what each row is drawn as (scratch)

    // What a pixel row of a band is drawn as.
    enum RowKind : uint8_t { kColour, kUnderRows, kOverRows, kBoth };

    /// The band [ya, yb] (design points) of one or two pictures (in, in their stacking order)
    /// over an opaque backdrop, made into band's pieces: rows where every picture is one colour
    /// along the row as strips of that colour; rows where the lower of two is, as strips of its
    /// colour with the upper picture over them; rows where the upper is, as strips of the lower
    /// picture under their colours; the rest as before. A pixel row's colour each, rows that a
    /// straight line of vertex colours gives within one step merged into one strip. False
    /// (nothing made) when no row takes fewer texture reads than before.
    bool addBand(Band& band, float ya, float yb, const int* in, int count, const Sheet* sheets,
                 const kit::Texture2D* texture, const kit::Color4F& backdrop, const kit::Size& dest,
                 const kit::Size& pixels) {
        const float sy = pixels.height / dest.height;  // pixels a point
        const float yaPx = ya * sy, ybPx = yb * sy;
        int first = int(std::ceil(yaPx - 0.5f)), last = int(std::floor(ybPx - 0.5f));
        const bool noCentre = last < first;  // a band thinner than a pixel: its middle's row
        if (noCentre) first = last = 0;
        const int n = last - first + 1;
        target.resize(size_t(n));
        kind.resize(size_t(n));
        bool saves = false;
        for (int r = 0; r < n; ++r) {
            const float y = noCentre ? 0.5f * (ya + yb) : (float(first + r) + 0.5f) / sy;
            float sample[2][4];
            bool one[2] = {false, false};
            for (int j = 0; j < count; ++j)
                one[j] = sampleRow(rows[in[j]], texture->getPixelsHigh(), sheets[in[j]].v(y), sheets[in[j]].color,
                                   sample[j]);
            float dst[4] = {backdrop.r * 255.f, backdrop.g * 255.f, backdrop.b * 255.f, 255.f};
            auto over = [&](const float* s) {
                const float keep = 1.f - s[3] / 255.f;
                for (int c = 0; c < 4; ++c) dst[c] = s[c] + keep * dst[c];
            };
            RowKind k;
            if (one[0] && (count == 1 || one[1])) {
                k = kColour;  // every picture one colour: the colour of them all
                for (int j = 0; j < count; ++j) over(sample[j]);
            } else if (count == 2 && one[0]) {
                k = kUnderRows;  // the lower one's rows under the upper picture
                over(sample[0]);
            } else if (count == 2 && one[1] && toByte(sample[1][3]) == 255) {
                k = kColour;  // the upper one's rows hide the lower picture
                over(sample[1]);
            } else if (count == 2 && one[1] && toByte(sample[1][3]) <= 250) {
                // The upper one's rows over the lower picture and the backdrop (told from rows
                // under a picture by their alpha: kept clear of opaque, whatever a strip's
                // vertex colours give between its rows).
                k = kOverRows;
                for (int c = 0; c < 4; ++c) dst[c] = sample[1][c];
            } else {
                k = kBoth;
            }
            saves = saves || k != kBoth;
            kind[size_t(r)] = k;
            auto& t = target[size_t(r)];
            for (int c = 0; c < 4; ++c) t[c] = float(toByte(dst[c]));
        }
        if (!saves) return false;
        // Runs of rows of one kind; each run's edges in pixels (the band's own at its ends).
        auto edge = [&](int r) { return r <= 0 ? yaPx : r >= n ? ybPx : float(first + r); };
        const Sheet& lower = sheets[in[0]];
        const Sheet& upper = sheets[in[count - 1]];
        band.overlay.backdrop = backdrop;
        band.overlay.offsetU = upper.u(0.f) - lower.u(0.f);
        band.overlay.offsetV = upper.v(ya) - lower.v(ya);
        band.overlay.color = toFloat(upper.color);
        // By the picture read (a draw call each; bands reading the same picture share theirs).
        for (int i = 0; i < 2; ++i) {
            band.betweenOverlay[i] = kit::Overlay();
            band.betweenOverlay[i].color = toFloat((i == 0 ? lower : upper).color);
            band.betweenOverlay[i].backdrop = backdrop;
        }
        for (int a = 0; a < n;) {
            int b = a;
            while (b + 1 < n && kind[size_t(b + 1)] == kind[size_t(a)]) ++b;
            const RowKind k = RowKind(kind[size_t(a)]);
            const float yl = edge(a) / sy, yh = edge(b + 1) / sy;
            auto picture = [&](const Sheet& p) {
                kit::Quad q;
                q.bl = {kit::Vec2(0.f, yl), p.color, p.u(0.f), p.v(yl)};
                q.br = {kit::Vec2(dest.width, yl), p.color, p.u(dest.width), p.v(yl)};
                q.tl = {kit::Vec2(0.f, yh), p.color, p.u(0.f), p.v(yh)};
                q.tr = {kit::Vec2(dest.width, yh), p.color, p.u(dest.width), p.v(yh)};
                return q;
            };
            if (k == kBoth) {
                // As before: the lower picture with the upper one overlaid, over the backdrop, or
                // a picture alone over the clear.
                (count == 2 ? band.overlaid : band.plain).push_back(picture(lower));
            } else if (k == kColour) {
                addStrips(a, b, n, first, yaPx, ybPx, sy, dest, nullptr, band.colour);
            } else {
                // One picture read between the other's row colours: opaque ones under it (the
                // lower's over the backdrop), others over it (the upper's, which never are).
                const int read = k == kOverRows ? 0 : 1;
                addStrips(a, b, n, first, yaPx, ybPx, sy, dest, read == 0 ? &lower : &upper, band.between[read]);
            }
            a = b + 1;
        }
        return true;
    }

private:
    /// Strips of rows [a, b] of target (of n, the first at pixel row `first`), each a straight
    /// line of vertex colours within one step of every row's; texture coordinates of `read`.
    void addStrips(int a0, int b0, int n, int first, float yaPx, float ybPx, float sy, const kit::Size& dest,
                   const Sheet* read, std::vector<kit::Quad>& out) {
        auto edges = [&](int a, int b, float& lo, float& hi) {
            lo = a == 0 ? yaPx : float(first + a);
            hi = b == n - 1 ? ybPx : float(first + b + 1);
        };
        auto colours = [&](int a, int b, kit::Color4B& lo, kit::Color4B& hi) {
            float yl, yh;
            edges(a, b, yl, yh);
            float l[4], h[4];
            for (int c = 0; c < 4; ++c) {
                const float ta = target[size_t(a)][c], tb = target[size_t(b)][c];
                const float slope = b > a ? (tb - ta) / float(b - a) : 0.f;
                const float ca = float(first + a) + 0.5f;
                l[c] = ta + slope * (yl - ca);
                h[c] = ta + slope * (yh - ca);
            }
            lo = kit::Color4B(toByte(l[0]), toByte(l[1]), toByte(l[2]), toByte(l[3]));
            hi = kit::Color4B(toByte(h[0]), toByte(h[1]), toByte(h[2]), toByte(h[3]));
        };
        auto fits = [&](int a, int b) {
            if (a == b) return true;
            kit::Color4B lo, hi;
            colours(a, b, lo, hi);
            float yl, yh;
            edges(a, b, yl, yh);
            const float l[4] = {float(lo.r), float(lo.g), float(lo.b), float(lo.a)};
            const float h[4] = {float(hi.r), float(hi.g), float(hi.b), float(hi.a)};
            for (int i = a; i <= b; ++i) {
                const float w = (float(first + i) + 0.5f - yl) / (yh - yl);
                for (int c = 0; c < 4; ++c)
                    if (std::fabs(std::round(l[c] + (h[c] - l[c]) * w) - target[size_t(i)][c]) > 1.f) return false;
            }
            return true;
        };
        for (int a = a0; a <= b0;) {
            // The longest span from a that fits: doubled while it fits, then halved back.
            int len = 1;
            while (a + 2 * len - 1 <= b0 && fits(a, a + 2 * len - 1)) len *= 2;
            for (int step = len / 2; step > 0; step /= 2)
                if (a + len + step - 1 <= b0 && fits(a, a + len + step - 1)) len += step;
            const int b = a + len - 1;
            kit::Color4B lo, hi;
            colours(a, b, lo, hi);
            float yl, yh;
            edges(a, b, yl, yh);
            yl /= sy, yh /= sy;
            const float u0 = read ? read->u(0.f) : 0.f, u1 = read ? read->u(dest.width) : 0.f;
            const float vl = read ? read->v(yl) : 0.f, vh = read ? read->v(yh) : 0.f;
            kit::Quad q;
            q.bl = {kit::Vec2(0.f, yl), lo, u0, vl};
            q.br = {kit::Vec2(dest.width, yl), lo, u1, vl};
            q.tl = {kit::Vec2(0.f, yh), hi, u0, vh};
            q.tr = {kit::Vec2(dest.width, yh), hi, u1, vh};
            out.push_back(q);
            a = b + 1;
        }
    }
};

PLXGameBgLayer::PLXGameBgLayer() = default;

PLXGameBgLayer::~PLXGameBgLayer() { clouds.clear(); }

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
        kit::Node* node = getChildByTag(tags[i]);
        if (!node || !node->isSprite()) return false;
        auto* sprite = static_cast<kit::Sprite*>(node);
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
    // The pictures each band shows (at most two, in their stacking order), found once.
    int bandIn[7][3], bandCount[7];
    for (size_t k = 0; k + 1 < n; ++k) {
        const float ya = cuts[k], yb = cuts[k + 1];
        int count = 0;
        for (int i = 0; i < 3; ++i)
            if (shown[i] && sheets[i].covers(ya, yb)) bandIn[k][count++] = i;
        if (count > 2 || (starsShown && count > 1)) return false;  // nothing queued yet: drawn one by one instead
        bandCount[k] = count;
    }

    const kit::Color3B& c = sky->getDisplayedColor();
    const kit::Color4F backdrop(c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f);
    // The colour is the frame's clear where it can be (a clear shades nothing), else one quad.
    if (!renderer->setFrameClearColor(backdrop))
        renderer->drawSolidRect(kit::Vec2(0.f, 0.f), kit::Vec2(dest.width, dest.height), backdrop, kit::BlendFunc::DISABLE);
    if (starsShown) stars->visit(renderer, world);
    // Bands whose pictures are one colour along each row they show: opaque strips of vertex
    // colours (over the stars they would hide them). Each band's strips are made again only when
    // what they show changed (the landscape's band edge moves as the player climbs).
    bool taken[SkyStrips::kMaxBands] = {};
    if (!starsShown && renderer->hasContext() && n - 1 <= SkyStrips::kMaxBands) {
        const kit::Size pixels = renderer->getDestinationSizeInPixels();
        if (!strips_) {
            // Sized once: a band has at most a strip a pixel row, and none is made in steady play.
            strips_.reset(new SkyStrips());
            strips_->target.reserve(size_t(pixels.height) + 2);
            strips_->kind.reserve(size_t(pixels.height) + 2);
            for (SkyStrips::Band& band : strips_->bands) {
                band.colour.reserve(64);
                for (auto& quads : band.between) quads.reserve(64);
                band.overlaid.reserve(8);
                band.plain.reserve(8);
            }
        }
        SkyStrips& st = *strips_;
        const unsigned generation = renderer->getContextGeneration();
        for (size_t k = 0; k + 1 < n; ++k) {
            const float ya = cuts[k], yb = cuts[k + 1];
            const int* in = bandIn[k];
            const int count = bandCount[k];
            if (count == 0) continue;  // the colour alone: the clear
            SkyStrips::Band& band = st.bands[k];
            std::array<float, 40> key{};
            size_t m = 0;
            for (float v : {ya, yb, backdrop.r, backdrop.g, backdrop.b, dest.width, dest.height, pixels.width,
                            pixels.height})
                key[m++] = v;
            for (int j = 0; j < count; ++j) {
                const Sheet& sh = sheets[in[j]];
                for (float v : {float(in[j]), sh.x0, sh.x1, sh.y0, sh.y1, sh.u0, sh.u1, sh.vTop, sh.vBottom,
                                float(sh.color.r), float(sh.color.g), float(sh.color.b), float(sh.color.a)})
                    key[m++] = v;
            }
            if (band.keySize != m || band.key != key || band.texture != texture || band.generation != generation) {
                band.key = key;
                band.keySize = m;
                band.texture = texture;
                band.generation = generation;
                band.clear();
                for (int j = 0; j < count; ++j) readRows(st.rows[in[j]], renderer, texture, sheets[in[j]], dest, pixels);
                band.taken = count <= 2 && st.addBand(band, ya, yb, in, count, sheets, texture, backdrop, dest, pixels);
                if (!band.taken) band.clear();
            }
            if (!band.taken) continue;
            taken[k] = true;
            if (!band.colour.empty())
                renderer->drawQuads(nullptr, kit::BlendFunc::DISABLE, band.colour.data(), band.colour.size(),
                                    kit::ShaderKind::Color);
            for (int i = 0; i < 2; ++i)
                if (!band.between[i].empty())
                    renderer->drawOverlaidQuads(texture, kit::BlendFunc::DISABLE, band.between[i].data(),
                                                band.between[i].size(), band.betweenOverlay[i],
                                                kit::ShaderKind::TextureBetween);
            if (!band.overlaid.empty())
                renderer->drawOverlaidQuads(texture, kit::BlendFunc::DISABLE, band.overlaid.data(), band.overlaid.size(),
                                            band.overlay);
            if (!band.plain.empty())
                renderer->drawQuads(texture, kit::BlendFunc::ALPHA_PREMULTIPLIED, band.plain.data(), band.plain.size());
        }
    }
    const float x0 = 0.f, x1 = dest.width;
    // The bands of two pictures first: the bands do not overlap, and the others then share
    // their draw call with the clouds above them.
    for (int pass = 2; pass >= 1; --pass) {
        for (size_t k = 0; k + 1 < n; ++k) {
            const float ya = cuts[k], yb = cuts[k + 1];
            const int* in = bandIn[k];
            const int count = bandCount[k];
            if (count != pass || taken[k]) continue;  // (none: the colour alone)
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
