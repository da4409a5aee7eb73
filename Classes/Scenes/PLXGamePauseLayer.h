#pragma once
// The pause panel of the play scene (tag 4, z-order 4): a dimmed screen, the panel picture and
// three buttons, mode select, retry and resume. The play scene shows it only while paused.

#include "nodes/layer.h"

namespace kit {
class MenuItem;
}

class PLXGameScene;

class PLXGamePauseLayer : public kit::Layer {
public:
    /// A new pause panel (autoreleased); null if initialisation fails.
    static PLXGamePauseLayer* create();

    /// Builds the dim sheet, the panel picture and the three buttons.
    bool init() override;

    /// Mode-select button: effect 0, then PLXGameScene::onGotoMode.
    virtual void onTopTapped(kit::MenuItem* item);
    /// Retry button: effect 0, then PLXGameScene::onRestart.
    virtual void onRestartTapped(kit::MenuItem* item);
    /// Resume button: effect 0, then PLXGameScene::onResume.
    virtual void onGameTapped(kit::MenuItem* item);

    /// The lowest button's y relative to the menu (points): -168 on a squat screen (OsUtils::isTablet), else -206.
    static float buttonBaseY();

    /// Centre of the window (design points).
    kit::Vec2 centre;
    /// The play scene (not owned), set by the scene.
    PLXGameScene* scene = nullptr;

protected:
    PLXGamePauseLayer() = default;
};
