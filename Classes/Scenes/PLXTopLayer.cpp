/*
 * Puts up the title screen and turns its taps into scene changes, a sound switch or requests to
 * the host. Everything is built once in init; entering and leaving the stage only switch banners.
 * Start and how-to share the transitioning flag, so once a scene change is under way both ignore
 * further taps. The sound flag lives in the common record, and the sprite over the sound icon is
 * refreshed from it after the build and after each flip.
 */
#include "Scenes/PLXTopLayer.h"
#include "GameAssets.h"

#include "Data/PLXCommonInfoEntity.h"
#include "Managers/OsUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Scenes/MenuParts.h"
#include "Scenes/PLXHowtoScene.h"
#include "Scenes/PLXModeScene.h"

#include "actions/action_composite.h"
#include "actions/action_ease.h"
#include "actions/action_interval.h"
#include "core/director.h"
#include "nodes/label_bmfont.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/sprite.h"

#include <vector>

PLXTopLayer* PLXTopLayer::create() {
    auto* layer = new PLXTopLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

bool PLXTopLayer::init() {
    if (!PLXBaseLayer::init()) return false;
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    centre = kit::Vec2(win.width / 2.f, win.height / 2.f);
    OsUtils* os = OsUtils::sharedUtils();
    // The start button, icon row and notice are measured up from this inset (144, 88 and 57
    // points), so they rise together where the screen has a bottom safe area.
    const float bottom = os->getSafeAreaInsets().bottom;
    PLXGameManager* game = PLXMainManager::getGameManager();

    kit::Sprite* bg = menuFrameSprite("top_bg.png");
    bg->setPosition(centre);
    addChild(bg, 0);

    kit::Sprite* title = menuFrameSprite("top_title.png");
    title->setPosition(centre + kit::Vec2(0.f, 130.f));
    addChild(title, 0);

    kit::Sprite* notice = menuFrameSprite("top_copyright.png");
    notice->setPosition(kit::Vec2(centre.x, bottom + 57.f));
    addChild(notice, 0);

    kit::MenuItem* start = menuFrameItem("cmm_btn_start_u.png", "cmm_btn_start_d.png",
                                     [this](kit::MenuItem* item) { onGameTapped(item); });
    start->setPosition(kit::Vec2(0.f, bottom + 144.f));
    kit::Menu* startMenu = kit::Menu::create(start);
    // With the menu at y 0, the button's own y is already its height on the screen.
    startMenu->setPosition(kit::Vec2(centre.x, 0.f));
    addChild(startMenu, 0);

    kit::MenuItem* sound = menuFrameItem("cmm_icon_sound_u.png", "cmm_icon_sound_d.png",
                                     [this](kit::MenuItem* item) { onSoundTapped(item); });
    std::vector<kit::MenuItem*> icons = {
        sound,
        menuFrameItem("cmm_icon_howto_u.png", "cmm_icon_howto_d.png",
                  [this](kit::MenuItem* item) { onHowtoTapped(item); }),
        menuFrameItem("cmm_icon_leaderboard_u.png", "cmm_icon_leaderboard_d.png",
                  [this](kit::MenuItem* item) { onRankTapped(item); }),
    };
    if (os->isGDPREEA()) {
        // The policy icons are image files, not frames of a sheet.
        // Without its picture files the row keeps three icons.
        kit::MenuItem* policy = kit::MenuItemImage::create(
            "cmm_icon_policy_u.png", "cmm_icon_policy_d.png", [this](kit::MenuItem* item) { onPolicyTapped(item); });
        if (policy) icons.push_back(policy);
    }
    // The spacing follows the icons actually in the row, not the region check, so a missing policy
    // picture still gives an evenly centred row. Three icons sit at x -100, 0 and 100; four at
    // -105, -35, 35 and 105.
    const bool four = icons.size() == 4;
    for (size_t i = 0; i < icons.size(); ++i) {
        const float x = four ? -105.f + 70.f * float(i) : -100.f + 100.f * float(i);
        icons[i]->setPosition(kit::Vec2(x, 0.f));
    }
    kit::Menu* iconMenu = kit::Menu::create(icons);
    iconMenu->setPosition(kit::Vec2(centre.x, bottom + 88.f));
    addChild(iconMenu, 0);

    // Lies over the sound icon.
    kit::Sprite* soundStatus = kit::Sprite::create();
    soundStatus->setTag(kTagSoundStatus);
    soundStatus->setAnchorPoint(sound->getAnchorPoint());
    // The sprite is a child of the layer, not of the menu, so the menu's position has to be added
    // to the icon's.
    soundStatus->setPosition(iconMenu->getPosition() + sound->getPosition());
    addChild(soundStatus, 0);

    kit::LabelBMFont* version = kit::LabelBMFont::create(kVersion, GameAssets::kVersionFont);
    if (version) {
        version->setScale(game->getScale());
        version->setAnchorPoint(kit::Vec2(1.f, 1.f));
        // Anchored at its top right corner, the text grows leftwards from 10 points inside the
        // edge. The height is read before the title starts to move, and as a sibling the label
        // does not float with it.
        version->setPosition(kit::Vec2(win.width - 10.f, title->getPosition().y - 40.f));
        addChild(version, 0);
    }

    // Must follow the adding of the status sprite, which is looked up by tag and has no frame
    // until now.
    updateSoundStatus(game->commonEt->isSound);
    if (game->updateOverScore()) game->saveData();

    // The title floats up and down and pulses now and then.
    const kit::Vec2 p0 = title->getPosition();
    const kit::Vec2 p1 = p0 + kit::Vec2(0.f, 6.f);
    // Starting at the upper end makes the first move a real one: 6 points down in 4 s, then 6 up
    // in 4 s. From p0 the first 4 s would stand still.
    title->setPosition(p1);
    title->runAction(kit::RepeatForever::create(kit::Sequence::create(
        kit::EaseSineInOut::create(kit::MoveTo::create(4.f, p0)),
        kit::EaseSineInOut::create(kit::MoveTo::create(4.f, p1)))));
    // Runs beside the float without disturbing it, since one changes scale and the other position.
    // A pulse cycle lasts 5.6 s, a float cycle 8 s.
    title->runAction(kit::RepeatForever::create(kit::Sequence::create(
        kit::DelayTime::create(5.f), kit::EaseSineInOut::create(kit::ScaleTo::create(0.2f, 1.01f)),
        kit::EaseSineInOut::create(kit::ScaleTo::create(0.4f, 1.f)))));
    return true;
}

void PLXTopLayer::onEnter() {
    PLXBaseLayer::onEnter();
    OsUtils::sharedUtils()->showMyBanner();
    OsUtils::sharedUtils()->hideAdsResultBanner();
}

void PLXTopLayer::onExit() {
    OsUtils::sharedUtils()->hideMyBanner();
    PLXBaseLayer::onExit();
}

void PLXTopLayer::onGameTapped(kit::MenuItem* item) {
    if (transitioning) return;
    PLXMainManager::getSoundManager()->playEff(0);
    PLXModeScene* next = PLXModeScene::create();
    changeMenuScene(next, transitioning);
}

void PLXTopLayer::onSoundTapped(kit::MenuItem* item) {
    PLXGameManager* game = PLXMainManager::getGameManager();
    // Played before the flip: heard only when sound was on.
    PLXMainManager::getSoundManager()->playEff(0);
    game->commonEt->isSound = !game->commonEt->isSound;
    game->saveData();
    updateSoundStatus(game->commonEt->isSound);
}

// The flag is cleared before the how-to scene is created, because that screen picks its button
// while it is being built.
void PLXTopLayer::onHowtoTapped(kit::MenuItem* item) {
    if (transitioning) return;
    // From the title the how-to screen offers the way back here.
    PLXMainManager::getGameManager()->commonEt->isHowtoBeforePlay = false;
    PLXMainManager::getSoundManager()->playEff(0);
    PLXHowtoScene* next = PLXHowtoScene::create();
    changeMenuScene(next, transitioning);
}

void PLXTopLayer::onRankTapped(kit::MenuItem* item) {
    PLXMainManager::getSoundManager()->playEff(0);
    PLXMainManager::getGameManager()->showRankView();
}

void PLXTopLayer::onPolicyTapped(kit::MenuItem* item) { OsUtils::sharedUtils()->showGDPRDialog(); }

// Does nothing when no sprite carries the tag.
void PLXTopLayer::updateSoundStatus(bool on) {
    auto* status = dynamic_cast<kit::Sprite*>(getChildByTag(kTagSoundStatus));
    if (status) status->setSpriteFrame(std::string(on ? "cmm_icon_sound_on.png" : "cmm_icon_sound_off.png"));
}
