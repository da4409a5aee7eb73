#pragma once
// The scene in which one run is played. This is the part the play field relies on: the run's
// state and the end of the run; the rest of the run flow (head-up display, panels, records,
// advertising) builds on it.

#include "GameDefines.h"

#include "nodes/scene.h"

class PLXGameMainLayer;

class PLXGameScene : public kit::Scene {
public:
    /// The current play scene, or null.
    static PLXGameScene* sharedInstance();
    /// Drops the previous instance, builds a new scene and keeps one reference to it; null (and
    /// no instance) if initialisation fails.
    static PLXGameScene* createSharedInstance();
    /// Drops the class's reference; the shared instance becomes null.
    static void clearSharedInstance();
    /// A new scene (autoreleased); null if initialisation fails.
    static PLXGameScene* create();

    bool init() override;
    void onEnter() override;

    /// Schedules onLoadEnd once, 0.2 s from now.
    void onLoad();
    /// The start of the run: the field becomes playable (it starts at the first touch).
    void onLoadEnd(float dt);
    /// Ends the run: stops the play field; the scene is over.
    void onGameover();
    /// The play field (the child with tag 1).
    PLXGameMainLayer* getMainLayer() const;

    /// A scene replacement has started; later requests to leave are ignored.
    bool isSceneChanging = false;
    /// The run's state.
    GameState gameState = kGameStateLoading;
    /// A video for a continue was asked for and its result has not come yet.
    bool isWaitingVideo = false;

protected:
    PLXGameScene() = default;

private:
    static PLXGameScene* _sharedInstance;
};
