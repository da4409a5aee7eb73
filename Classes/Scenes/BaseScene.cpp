#include "Scenes/BaseScene.h"

#include "Managers/OsUtils.h"

#include "base/log.h"

namespace {
// The replay's own per-frame timer while the scene's update is held.
constexpr const char* kHeldReplayTimer = "BaseScene::invokeCallback";
}  // namespace

BaseScene* BaseScene::create() {
    auto* scene = new BaseScene();
    return kit::autoreleasedOrNull(scene, scene->init());
}

bool BaseScene::init() {
    if (!kit::Scene::init()) return false;
    kit::log("BaseScene: init");
    scheduleUpdate();
    return true;
}

void BaseScene::update(float dt) {
    kit::Scene::update(dt);
    OsUtils::sharedUtils()->invokeCallback();
}

void BaseScene::pauseSceneKeepingReplay() {
    // A second pause would hold the replay timer too: drop it first, start it again after.
    unschedule(kHeldReplayTimer);
    pauseSchedulerAndActions();
    schedule([](float) { OsUtils::sharedUtils()->invokeCallback(); }, kHeldReplayTimer);
    held_ = true;
}

void BaseScene::resumeSceneKeepingReplay() {
    unschedule(kHeldReplayTimer);
    resumeSchedulerAndActions();
    held_ = false;
}
