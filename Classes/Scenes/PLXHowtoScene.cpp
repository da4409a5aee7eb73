/*
 * Wraps one PLXHowtoLayer in a scene; if the layer cannot be built, init() fails before the screen
 * is reported to analytics.
 */
#include "Scenes/PLXHowtoScene.h"

#include "Managers/OsUtils.h"
#include "Scenes/PLXHowtoLayer.h"

PLXHowtoScene* PLXHowtoScene::create() {
    auto* scene = new PLXHowtoScene();
    return kit::autoreleasedOrNull(scene, scene->init());
}

bool PLXHowtoScene::init() {
    if (!BaseScene::init()) return false;
    PLXHowtoLayer* layer = PLXHowtoLayer::create();
    if (!layer) return false;
    addChild(layer);
    OsUtils::sharedUtils()->sendAnalyticsScene("HowtoView");
    return true;
}
