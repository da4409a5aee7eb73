#include "Scenes/PLXTopScene.h"

#include "Managers/OsUtils.h"
#include "Scenes/PLXTopLayer.h"

PLXTopScene* PLXTopScene::create() {
    auto* scene = new PLXTopScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
}

bool PLXTopScene::init() {
    if (!BaseScene::init()) return false;
    PLXTopLayer* layer = PLXTopLayer::create();
    if (!layer) return false;
    addChild(layer);
    OsUtils::sharedUtils()->sendAnalyticsScene("TopView");
    return true;
}
