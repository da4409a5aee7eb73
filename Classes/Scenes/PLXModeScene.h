#pragma once
// The mode-select scene: reached from the title's start button and from the end of a run.

#include "Scenes/BaseScene.h"

class PLXModeScene : public BaseScene {
public:
    /// A new mode-select scene holding one PLXModeLayer (autoreleased); reports the screen
    /// "ModeView". Null if initialisation fails.
    static PLXModeScene* create();

    /// Base scene initialisation, then the mode-select layer.
    bool init() override;

protected:
    PLXModeScene() = default;
};
