#pragma once
// The base of every scene of the game. Its per-frame update replays the host callbacks reserved
// since the last frame, so host answers reach the game whichever screen is showing.

#include "nodes/scene.h"

class BaseScene : public kit::Scene {
public:
    /// A new scene (autoreleased); null if initialisation fails.
    static BaseScene* create();

    /// Logs "BaseScene: init" and registers the per-frame update.
    bool init() override;
    /// The node's own update, then the replay of reserved host callbacks.
    void update(float dt) override;

protected:
    BaseScene() = default;
};
