/*
 * Builds a scene around one mode-select layer, and reports the screen name only once that layer
 * has been created and added.
 */
#include "Scenes/PLXModeScene.h"

#include "Managers/OsUtils.h"
#include "Scenes/PLXModeLayer.h"

PLXModeScene* PLXModeScene::create() {
    auto* scene = new PLXModeScene();
    return kit::autoreleasedOrNull(scene, scene->init());
}

bool PLXModeScene::init() {
    if (!BaseScene::init()) return false;
    PLXModeLayer* layer = PLXModeLayer::create();
    if (!layer) return false;
    addChild(layer);
    OsUtils::sharedUtils()->sendAnalyticsScene("ModeView");
    return true;
}
