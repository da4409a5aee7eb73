#pragma once
// A modal cover (tag 99 of the play scene): a translucent black sheet that swallows every touch,
// with a turning busy indicator, shown while the scene waits for an advertisement. Its full-screen
// menu sits at touch priority -130, ahead of the menus at the default -128 (the result buttons).

#include "nodes/layer.h"

namespace kit {
class MenuItem;
}

class CoverLayer : public kit::Layer {
public:
    /// Tag of the full-screen menu (z-order 1).
    static constexpr int kTagMenu = 1;
    /// Tag of the busy indicator (z-order 2).
    static constexpr int kTagIndicator = 2;
    /// Touch priority of the cover's menu: ahead of the default menus (-128).
    static constexpr int kCoverTouchPriority = -130;

    /// A new cover, hidden (autoreleased); null if initialisation fails.
    static CoverLayer* create();

    /// Builds the sheet and the indicator, then hides the cover.
    bool init() override;

    /// Shows the sheet (taking touches) and the turning indicator; showing twice leaves one cover.
    virtual void showCover();
    /// Hides the sheet (no longer taking touches) and holds the indicator; its angle is kept.
    virtual void hideCover();
    /// One step of the indicator: rotation += 30 degrees (every 0.1 s while shown).
    virtual void onIndicatorUpdate();
    /// A touch on the sheet: nothing (the touch is swallowed).
    virtual void onCoverClicked(kit::MenuItem* item);

    /// Whether the cover is up (its sheet is shown).
    bool isCoverShown() const;

protected:
    CoverLayer() = default;
};
