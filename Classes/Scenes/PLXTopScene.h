#pragma once
// The title scene: the first screen of the game and where every way back to the top leads.

#include "Scenes/BaseScene.h"

class PLXTopScene : public BaseScene {
public:
    /// A new title scene holding one PLXTopLayer (autoreleased); reports the screen "TopView".
    /// Null if initialisation fails.
    static PLXTopScene* create();

    /// Base scene initialisation, then the title layer.
    bool init() override;

protected:
    PLXTopScene() = default;
};
