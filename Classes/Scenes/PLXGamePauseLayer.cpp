/*
 * Builds the panel that covers a paused run and turns its three buttons into calls on the play
 * scene. init lays out the dim sheet, the picture and one menu; each button's callback plays
 * effect 0 and then hands over through the scene pointer. The owner must set that pointer after
 * create, because init leaves it null and a tap without it only makes the sound.
 */
#include "Scenes/PLXGamePauseLayer.h"

#include "Managers/OsUtils.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Scenes/PLXGameScene.h"

#include "core/director.h"
#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/sprite.h"

namespace {

/// A button of two sprite frames; null when a frame is missing.
kit::MenuItem* makeButton(const char* normal, const char* selected, const kit::MenuCallback& callback) {
    kit::Sprite* up = kit::Sprite::createWithSpriteFrameName(normal);
    kit::Sprite* down = kit::Sprite::createWithSpriteFrameName(selected);
    if (!up) return nullptr;
    return kit::MenuItemSprite::create(up, down, callback);
}

void playTapSound() {
    if (PLXSoundBaseManager* sound = PLXMainManager::getSoundManager()) sound->playEff(0);
}

}  // namespace

PLXGamePauseLayer* PLXGamePauseLayer::create() {
    auto* layer = new PLXGamePauseLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

float PLXGamePauseLayer::buttonBaseY() {
    return OsUtils::sharedUtils()->isTablet() ? -168.f : -206.f;
}

bool PLXGamePauseLayer::init() {
    if (!kit::Layer::init()) return false;
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    centre = kit::Vec2(win.width / 2, win.height / 2);
    scene = nullptr;

    // Alpha 64 of 255 is about a quarter black, so the play field stays visible. The sheet, the
    // picture and the menu share z-order 0, so the order of the addChild calls decides what lies
    // on top.
    addChild(kit::LayerColor::create(kit::Color4B(0, 0, 0, 64), win.width, win.height), 0);

    // A missing picture leaves the panel without it; the buttons still work.
    if (kit::Sprite* bg = kit::Sprite::createWithSpriteFrameName("pause_bg.png")) {
        bg->setPosition(centre);
        addChild(bg, 0);
    }

    const float b = buttonBaseY();
    kit::MenuItem* mode = makeButton("cmm_btn_mode_u.png", "cmm_btn_mode_d.png",
                                     [this](kit::MenuItem* item) { onTopTapped(item); });
    kit::MenuItem* retry = makeButton("cmm_btn_retry_u.png", "cmm_btn_retry_d.png",
                                      [this](kit::MenuItem* item) { onRestartTapped(item); });
    kit::MenuItem* resume = makeButton("cmm_btn_resume_u.png", "cmm_btn_resume_d.png",
                                       [this](kit::MenuItem* item) { onGameTapped(item); });
    // The buttons stack upwards in steps of 56 from the menu's origin, the window centre: a base
    // of -206 gives mode -206, retry -150 and resume -94.
    if (mode) mode->setPosition(0, b);
    if (retry) retry->setPosition(0, b + 56);
    if (resume) resume->setPosition(0, b + 112);
    kit::Menu* menu = kit::Menu::create(std::vector<kit::MenuItem*>{mode, retry, resume});
    // Without a menu the player could not leave the pause, so initialisation fails.
    if (!menu) return false;
    menu->setPosition(centre);
    addChild(menu, 0);
    return true;
}

// The mode-select button leads to the mode select (not the title), as on the result panel.
void PLXGamePauseLayer::onTopTapped(kit::MenuItem*) {
    playTapSound();
    if (scene) scene->onGotoMode();
}

void PLXGamePauseLayer::onRestartTapped(kit::MenuItem*) {
    playTapSound();
    if (scene) scene->onRestart();
}

void PLXGamePauseLayer::onGameTapped(kit::MenuItem*) {
    playTapSound();
    if (scene) scene->onResume();
}
