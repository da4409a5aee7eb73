/*
 * Builds a scene around one title layer, and reports the screen name only once that layer has been
 * created and added.
 */
#include "Scenes/PLXTopScene.h"

#include "Managers/OsUtils.h"
#include "Scenes/PLXTopLayer.h"

PLXTopScene* PLXTopScene::create() {
    auto* scene = new PLXTopScene();
    return kit::autoreleasedOrNull(scene, scene->init());
}

bool PLXTopScene::init() {
    if (!BaseScene::init()) return false;
    PLXTopLayer* layer = PLXTopLayer::create();
    if (!layer) return false;
    addChild(layer);
    OsUtils::sharedUtils()->sendAnalyticsScene("TopView");
    return true;
}
