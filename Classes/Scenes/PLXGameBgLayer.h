#pragma once
// The sky behind the play field. It changes with the height climbed: the sky turns from day blue
// (evening orange in the hard mode) to violet between 400 and 600 m above the screen's middle,
// the stars fade in, the landscape sinks one point per metre and six clouds drift sideways and
// sink at two points per metre, wrapping round a 628-point band. It stands still while paused.
//
// Drawing: the colour, the gradation, the landscape and the haze lie one over the other, most of
// the screen three deep. Instead each pixel is shaded once: the frame is cleared to the sky
// colour (a clear shades nothing) and the screen cut into bands at the pictures' edges; a band of
// one picture is that picture over the clear, a band of two one opaque quad of both (the shader
// overlays the second). The stars, high up where the landscape has gone, lie on the clear under
// the bands. The pictures are the same as drawn one by one.
// A band whose pictures are each one colour along every row (the gradation, the haze's upper
// part) needs no texture at all: its colour, worked out row by row from the pictures' pixels (read
// back once from the texture), is drawn as opaque strips of vertex colours, which rasterisers
// fill far faster than textured pixels.

#include "nodes/layer.h"
#include "base/vector.h"

#include <memory>

#include "GameDefines.h"

class CloudSprite;
class SkyStrips;
class PLXGameScene;
class PLXGameMainLayer;

/// Sky colour low down, in every mode but the hard one (also the colour the sky is built with).
constexpr kit::Color3B kSkyColorLow = kit::Color3B(0, 152, 255);
/// Sky colour high up, in every mode.
constexpr kit::Color3B kSkyColorHigh = kit::Color3B(127, 77, 255);
/// Sky colour low down in the hard mode.
constexpr kit::Color3B kSkyColorLowHard = kit::Color3B(255, 180, 94);

/// Tags of the sky's children.
enum PLXGameBgLayerTag : int {
    kGameBgTagSky = 1,        ///< the colour layer
    kGameBgTagStars = 2,      ///< stars, fading in high up
    kGameBgTagGradation = 3,  ///< soft gradation over the sky
    kGameBgTagLandscape = 4,  ///< the landscape at the bottom
    kGameBgTagWhite = 5,      ///< white haze
};

class PLXGameBgLayer : public kit::Layer {
public:
    /// A new sky (autoreleased); null if a picture is missing. The scene then sets scene and
    /// mainLayer.
    static PLXGameBgLayer* create();
    ~PLXGameBgLayer() override;

    /// Builds the sky, its pictures and the six clouds, registers the per-frame update and
    /// draws the sky for height 0.
    bool init() override;
    /// Every frame: nothing while paused, else updateBg with the play field's score (0 without one).
    void update(float dt) override;
    /// Redraws the sky for height metres and moves the clouds by dt seconds.
    void updateBg(float dt, double height);
    /// Draws the colour, gradation, landscape and haze in one pass when it can (see above).
    void visit(kit::Renderer* renderer, const kit::AffineTransform& parentToWorld) override;

    /// The six clouds, in their order.
    const kit::Vector<CloudSprite*>& getClouds() const { return clouds; }

    // Fields, in the game's order. Public: the scene sets the two pointers.
    /// The six clouds (also children of the layer).
    kit::Vector<CloudSprite*> clouds;
    /// The play scene (not owned); set by the scene.
    PLXGameScene* scene = nullptr;
    /// The play field (not owned); set by the scene.
    PLXGameMainLayer* mainLayer = nullptr;

    /// Height of the band the clouds wrap round (design points).
    static constexpr float kCloudBand = 628.f;
    /// How far a cloud drifts past either side before it wraps (design points).
    static constexpr float kCloudMargin = 80.f;

protected:
    PLXGameBgLayer();
    /// The colour and the pictures drawn as bands; false (nothing drawn) when they cannot be.
    bool drawComposed(kit::Renderer* renderer, const kit::AffineTransform& world);

private:
    /// The pictures' rows as read back and the strips made of them (made at the first draw).
    std::unique_ptr<SkyStrips> strips_;
};
