#include "Scenes/PLXGameScene.h"

#include "Scenes/PLXGameMainLayer.h"

namespace {
constexpr int kTagMainLayer = 1;
constexpr const char* kLoadTimer = "PLXGameScene::onLoadEnd";
}  // namespace

PLXGameScene* PLXGameScene::_sharedInstance = nullptr;

PLXGameScene* PLXGameScene::sharedInstance() {
    return _sharedInstance;
}

PLXGameScene* PLXGameScene::createSharedInstance() {
    kit::safeRelease(_sharedInstance);
    PLXGameScene* scene = create();
    if (scene) kit::safeAssign(_sharedInstance, scene);
    return scene;
}

void PLXGameScene::clearSharedInstance() {
    kit::safeRelease(_sharedInstance);
}

PLXGameScene* PLXGameScene::create() {
    auto* scene = new PLXGameScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool PLXGameScene::init() {
    if (!kit::Scene::init()) return false;
    gameState = kGameStateLoading;
    isSceneChanging = false;
    isWaitingVideo = false;
    PLXGameMainLayer* mainLayer = PLXGameMainLayer::create();
    if (!mainLayer) return false;
    addChild(mainLayer, 1, kTagMainLayer);
    mainLayer->gameScene = this;
    return true;
}

void PLXGameScene::onEnter() {
    kit::Scene::onEnter();
    onLoad();
}

void PLXGameScene::onLoad() {
    scheduleOnce([this](float dt) { onLoadEnd(dt); }, 0.2f, kLoadTimer);
}

void PLXGameScene::onLoadEnd(float) {
    gameState = kGameStatePlaying;
}

void PLXGameScene::onGameover() {
    if (PLXGameMainLayer* mainLayer = getMainLayer()) mainLayer->stopGame();
    gameState = kGameStateOver;
}

PLXGameMainLayer* PLXGameScene::getMainLayer() const {
    return dynamic_cast<PLXGameMainLayer*>(getChildByTag(kTagMainLayer));
}
