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

    /// Holds the scene's own timers, update and actions (pauseSchedulerAndActions) while the
    /// replay of host callbacks goes on every frame: a dialog answer or an advertisement's close
    /// given while a screen is paused must not wait for its resume. Timers and actions started
    /// after this call run.
    void pauseSceneKeepingReplay();
    /// Releases what pauseSceneKeepingReplay held; the replay is back in the per-frame update.
    void resumeSceneKeepingReplay();
    /// Whether pauseSceneKeepingReplay holds the scene.
    bool isSceneHeld() const { return held_; }

protected:
    BaseScene() = default;

private:
    bool held_ = false;
};
