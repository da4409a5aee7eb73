/*
 * Filters touches by the scene's game state and passes the accepted ones to the play field as
 * jumps. jumpHeld_ lasts from an accepted touch to its end or cancellation and turns away other
 * fingers meanwhile; touches after the run and the back key go to the callbacks.
 */
#include "play_touch_layer.h"

#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"

#include "input/touch.h"

namespace skyhop {

PlayTouchLayer* PlayTouchLayer::create(PLXGameScene* scene) {
    auto* layer = new PlayTouchLayer();
    if (layer->initWithScene(scene)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PlayTouchLayer::initWithScene(PLXGameScene* scene) {
    // Refusing null here lets the handlers use scene_ unchecked; the scene must outlive this
    // layer.
    if (!scene || !kit::Layer::init()) return false;
    scene_ = scene;
    // One by one, before the play field's own handlers, keeping the touches it claims.
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

bool PlayTouchLayer::onTouchBegan(kit::Touch* touch) {
    if (scene_->gameState == kGameStateOver) {
        if (onTouchAfterRun) onTouchAfterRun();
        return false;
    }
    if (scene_->gameState != kGameStatePlaying) return false;
    if (touch->getLocation().y > kJumpAreaTop || jumpHeld_) return false;
    PLXGameMainLayer* field = scene_->getMainLayer();
    if (!field) return false;
    if (!field->getIsStart()) field->startGame();
    field->setJump();
    jumpHeld_ = true;
    ++jumpTouches_;
    return true;
}

void PlayTouchLayer::onTouchEnded(kit::Touch*) {
    jumpHeld_ = false;
}

void PlayTouchLayer::onTouchCancelled(kit::Touch*) {
    // Without this reset a cancelled touch would block every later jump.
    jumpHeld_ = false;
}

void PlayTouchLayer::keyBackClicked() {
    if (onBack) onBack();
}

}  // namespace skyhop
