#include "Scenes/BaseScene.h"

#include "Managers/OsUtils.h"

#include "base/log.h"

BaseScene* BaseScene::create() {
    auto* scene = new BaseScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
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
