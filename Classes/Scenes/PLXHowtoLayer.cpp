/*
 * Builds the how-to screen and leaves it through one of two buttons. init() creates both and hides
 * one according to isHowtoBeforePlay in the common record, which mode select sets just before it
 * opens this screen. Both tap handlers check transitioning first, then play sound 0, build the
 * next scene and hand it to changeMenuScene together with the flag.
 */
#include "Scenes/PLXHowtoLayer.h"

#include "Data/PLXCommonInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Scenes/MenuParts.h"
#include "Scenes/PLXGameScene.h"
#include "Scenes/PLXTopScene.h"

#include "core/director.h"
#include "nodes/menu.h"
#include "nodes/sprite.h"

PLXHowtoLayer* PLXHowtoLayer::create() {
    auto* layer = new PLXHowtoLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

bool PLXHowtoLayer::init() {
    if (!PLXBaseLayer::init()) return false;
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    centre = kit::Vec2(win.width / 2.f, win.height / 2.f);

    kit::Sprite* bg = menuFrameSprite("mode_bg.png");
    bg->setPosition(centre);
    addChild(bg, 0);

    kit::Sprite* howto = menuFrameSprite("howto_bg.png");
    howto->setPosition(centre);
    addChild(howto, 0);

    // The two buttons share one place; only one is ever visible.
    kit::MenuItem* start = menuFrameItem("cmm_btn_start_u.png", "cmm_btn_start_d.png",
                                         [this](kit::MenuItem* item) { onStartTapped(item); });
    kit::MenuItem* top = menuFrameItem("cmm_btn_top_u.png", "cmm_btn_top_d.png",
                                       [this](kit::MenuItem* item) { onTopTapped(item); });
    for (kit::MenuItem* item : {start, top}) {
        item->setAnchorPoint(kit::Vec2(0.5f, 1.f));
        // Relative to the menu, which sits 240 below the centre; with the top anchor the buttons'
        // upper edge lies at centre.y - 134.
        item->setPosition(kit::Vec2(0.f, 106.f));
    }
    kit::Menu* menu = kit::Menu::create(start, top);
    menu->setPosition(centre + kit::Vec2(0.f, -240.f));
    addChild(menu, 0);

    PLXCommonInfoEntity* common = PLXMainManager::getGameManager()->commonEt;
    if (common->isHowtoBeforePlay) {
        top->setVisible(false);
        // Cleared at once, or a later visit from the title would offer start instead of top.
        common->isHowtoBeforePlay = false;
    } else {
        start->setVisible(false);
    }
    return true;
}

void PLXHowtoLayer::onStartTapped(kit::MenuItem* item) {
    if (transitioning) return;
    PLXMainManager::getSoundManager()->playEff(0);
    // This replaces the class's shared scene, so a repeated tap has to be turned away before it
    // gets here.
    PLXGameScene* next = PLXGameScene::createSharedInstance();
    changeMenuScene(next, transitioning);
}

void PLXHowtoLayer::onTopTapped(kit::MenuItem* item) {
    if (transitioning) return;
    PLXMainManager::getSoundManager()->playEff(0);
    PLXTopScene* next = PLXTopScene::create();
    changeMenuScene(next, transitioning);
}
