#pragma once
// One picture of a score label: the unit image, and the base of the digit parts. It remembers
// the scale the layout gave it, so a count-up can enlarge it and let it shrink back.

#include "nodes/sprite.h"

namespace kit {
class Action;
}

class ScorePartSprite : public kit::Sprite {
public:
    /// A part showing "score_std_0.png"; null if initialisation fails.
    static ScorePartSprite* create();
    ~ScorePartSprite() override;
    bool init() override;

    virtual bool getIsStroke() const { return isStroke; }
    /// Stores the style flag only (the digit parts also switch their picture).
    virtual void setIsStroke(bool stroke);
    /// The scale the layout gave the part.
    virtual float getBaseScale() const { return baseScale; }
    /// Stores s and sets the node's scale to it, when it differs from the stored one.
    virtual void setBaseScale(float s);
    virtual bool getIsUpdate() const { return isUpdate; }
    /// On: at once baseScale + 0.2. Off: back to baseScale over 0.05 s after 0.15 s. A repeat of
    /// the current state does nothing.
    virtual void setIsUpdate(bool on);

protected:
    ScorePartSprite() = default;

    /// Draw the "stroke" picture set instead of "std".
    bool isStroke = false;
    /// The layout's scale of the part.
    float baseScale = 1.f;
    /// Enlarged for a running count-up.
    bool isUpdate = false;

private:
    // The shrink-back runs after every count-up (the head-up display counts every 0.03 s), so
    // it is built once per base scale and run again rather than made anew.
    kit::Action* shrink_ = nullptr;
    float shrinkScale_ = 0.f;
};
