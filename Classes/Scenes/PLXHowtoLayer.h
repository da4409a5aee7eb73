#pragma once
// The how-to screen: one explanation picture and one button. Before the first game (the common
// record's isHowtoBeforePlay, cleared once read) the button starts the game; otherwise it leads
// back to the title.

#include "Scenes/PLXBaseLayer.h"

#include "base/geometry.h"

namespace kit {
class MenuItem;
}

class PLXHowtoLayer : public PLXBaseLayer {
public:
    /// A new how-to layer (autoreleased); null if initialisation fails.
    static PLXHowtoLayer* create();

    /// Builds the pictures and the menu; shows exactly one of the start and top buttons.
    bool init() override;

    /// Start: the game in the mode mode select made active (once per screen).
    void onStartTapped(kit::MenuItem* item);
    /// Top: back to the title (once per screen).
    void onTopTapped(kit::MenuItem* item);

    /// A scene change was requested; further taps are ignored.
    bool transitioning = false;
    /// Half the window size (design points).
    kit::Vec2 centre;

protected:
    PLXHowtoLayer() = default;
};
