#pragma once
// The mode-select screen: the three modes with their bests and ranks, locks on the hard mode
// (until a 500 m normal best) and the time attack (until 100 m), and the way back to the title.
// Before the very first game the how-to screen comes first.

#include "GameDefines.h"
#include "Scenes/PLXBaseLayer.h"

#include "base/geometry.h"

namespace kit {
class MenuItem;
class Node;
class Sprite;
}  // namespace kit

class PLXModeLayer : public PLXBaseLayer {
public:
    /// Item tags of the modes.
    static constexpr int kTagNormal = 200;
    static constexpr int kTagTime100m = 201;
    static constexpr int kTagHard = 202;
    /// Tag of the locked-mode shake (a running one is not restarted).
    static constexpr int kTagShake = 1;

    /// A new mode-select layer (autoreleased); null if initialisation fails.
    static PLXModeLayer* create();

    /// Builds the background, the menu, the locks, the best-score labels and rank images.
    bool init() override;

    /// A mode button: a locked mode shakes and beeps; an open one becomes the active mode and
    /// starts the game (after the how-to screen before the first game). Once per screen.
    void onStartTapped(kit::MenuItem* item);
    /// Top button: back to the title (once per screen).
    void onTopTapped(kit::MenuItem* item);
    /// Gives sprite the rank frame of mode's best score; leaves it empty for a best of 0.
    void updateRankSpr(kit::Sprite* sprite, GameMode mode);
    /// The locked-mode shake (tag 1, 0.27 s, back where it started); not restarted while it runs.
    void runShake(kit::Node* node);

    /// A scene change was requested; later taps on mode and top buttons are ignored.
    bool transitioning = false;
    /// Half the window size (design points).
    kit::Vec2 centre;

protected:
    PLXModeLayer() = default;
};
