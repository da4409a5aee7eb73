#include "Scenes/PLXModeScene.h"

#include "Managers/OsUtils.h"
#include "Scenes/PLXModeLayer.h"

PLXModeScene* PLXModeScene::create() {
    auto* scene = new PLXModeScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
}

bool PLXModeScene::init() {
    if (!BaseScene::init()) return false;
    PLXModeLayer* layer = PLXModeLayer::create();
    if (!layer) return false;
    addChild(layer);
    OsUtils::sharedUtils()->sendAnalyticsScene("ModeView");
    return true;
}
