#pragma once
// The how-to scene: from the title's how-to icon, or from mode select before the first game.

#include "Scenes/BaseScene.h"

class PLXHowtoScene : public BaseScene {
public:
    /// A new how-to scene holding one PLXHowtoLayer (autoreleased); reports the screen
    /// "HowtoView". Null if initialisation fails.
    static PLXHowtoScene* create();

    /// Base scene initialisation, then the how-to layer.
    bool init() override;

protected:
    PLXHowtoScene() = default;
};
