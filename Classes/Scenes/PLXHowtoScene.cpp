#include "Scenes/PLXHowtoScene.h"

#include "Managers/OsUtils.h"
#include "Scenes/PLXHowtoLayer.h"

PLXHowtoScene* PLXHowtoScene::create() {
    auto* scene = new PLXHowtoScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
}

bool PLXHowtoScene::init() {
    if (!BaseScene::init()) return false;
    PLXHowtoLayer* layer = PLXHowtoLayer::create();
    if (!layer) return false;
    addChild(layer);
    OsUtils::sharedUtils()->sendAnalyticsScene("HowtoView");
    return true;
}
