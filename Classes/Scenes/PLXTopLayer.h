#pragma once
// The title screen: background, floating title, notice, version, the start button to mode
// select and the icon row (sound, how-to, leaderboard and, in the data-protection area, the
// privacy policy). The host's own banner is shown while the screen is on the stage.

#include "Scenes/PLXBaseLayer.h"

#include "base/geometry.h"

namespace kit {
class MenuItem;
}

class PLXTopLayer : public PLXBaseLayer {
public:
    /// Tag of the sound state sprite that lies over the sound icon.
    static constexpr int kTagSoundStatus = 4;
    /// The version shown under the title.
    static constexpr const char* kVersion = "2.1.10";

    /// A new title layer (autoreleased); null if initialisation fails.
    static PLXTopLayer* create();

    /// Builds the children, shows the sound state, applies unlocks due, starts the title's motion.
    bool init() override;
    /// The base layer's entering, then the host's own banner shown and the result banner hidden.
    void onEnter() override;
    /// The host's own banner hidden, then the base layer's leaving.
    void onExit() override;

    /// Start: to mode select (once per screen).
    void onGameTapped(kit::MenuItem* item);
    /// Sound icon: effect 0, the sound flag flipped and saved, the icon follows.
    void onSoundTapped(kit::MenuItem* item);
    /// How-to icon: to the how-to screen with the way back to the title (once per screen).
    void onHowtoTapped(kit::MenuItem* item);
    /// Leaderboard icon: the host's leaderboard.
    void onRankTapped(kit::MenuItem* item);
    /// Policy icon: the host's data-protection dialog; no sound.
    void onPolicyTapped(kit::MenuItem* item);
    /// Gives the sound state sprite (tag 4) its frame for on or off.
    void updateSoundStatus(bool on);

    /// A scene change was requested; further scene-changing taps are ignored.
    bool transitioning = false;
    /// Half the window size (design points).
    kit::Vec2 centre;

protected:
    PLXTopLayer() = default;
};
