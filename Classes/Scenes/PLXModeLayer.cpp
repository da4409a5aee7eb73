/*
 * Lets the player pick one of three modes and shows the best score and rank of each. init() lays
 * out the buttons, puts lock pictures on modes whose flag in the common record is not set, and
 * adds a label and a rank sprite per mode. A tap on a mode goes through onStartTapped, which
 * checks the same flags again, stores the mode in the game manager and opens either the game or,
 * the first time, the how-to screen. The transitioning flag guards both ways out.
 */
#include "Scenes/PLXModeLayer.h"

#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/OsUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Parts/ScoreLabelSprite.h"
#include "Scenes/MenuParts.h"
#include "Scenes/PLXGameScene.h"
#include "Scenes/PLXHowtoScene.h"
#include "Scenes/PLXTopScene.h"
#include "Utils/Utils.h"

#include "actions/action_composite.h"
#include "actions/action_interval.h"
#include "core/director.h"
#include "nodes/menu.h"
#include "nodes/sprite.h"

#include <cstdio>

namespace {

// Rank 1 (best) to 7 show "08" down to "02"; anything else "01".
const char* rankCode(int rank) {
    static const char* const kCodes[] = {"08", "07", "06", "05", "04", "03", "02"};
    // The range check comes before the index: rank 3 reads kCodes[2], "06", while 0 or 8 never
    // touches the table and gives "01".
    return rank >= 1 && rank <= 7 ? kCodes[rank - 1] : "01";
}

// The lock picture and the mode's lock caption over a locked mode's button.
void addLock(kit::Node* item, const char* caption) {
    // Children are placed from the item's lower left corner, so half its size is the middle. As
    // children, the lock and caption also move with the button when runShake shakes it.
    const kit::Size size = item->getContentSize();
    const kit::Vec2 middle(size.width / 2.f, size.height / 2.f);
    kit::Sprite* lock = menuFrameSprite("mode_btn_l.png");
    lock->setPosition(middle);
    item->addChild(lock, 101);
    kit::Sprite* text = menuFrameSprite(caption);
    text->setPosition(middle + kit::Vec2(0.f, 2.f));
    text->setRotation(10.f);
    item->addChild(text, 102);
}

}  // namespace

PLXModeLayer* PLXModeLayer::create() {
    auto* layer = new PLXModeLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

bool PLXModeLayer::init() {
    if (!PLXBaseLayer::init()) return false;
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    centre = kit::Vec2(win.width / 2.f, win.height / 2.f);
    PLXCommonInfoEntity* common = PLXMainManager::getGameManager()->commonEt;

    kit::Sprite* bg = menuFrameSprite("mode_bg.png");
    bg->setPosition(centre);
    addChild(bg, 0);
    kit::Sprite* stage = menuFrameSprite("mode_stage_bg.png");
    stage->setPosition(centre);
    addChild(stage, 0);

    const auto start = [this](kit::MenuItem* item) { onStartTapped(item); };
    kit::MenuItem* normal = menuFrameItem("mode_1_btn_u.png", "mode_1_btn_d.png", start);
    normal->setTag(kTagNormal);
    normal->setPosition(kit::Vec2(0.f, 86.5f));
    // The locked modes have no pressed picture of their own.
    kit::MenuItem* hard = menuFrameItem("mode_2_btn_u.png", "mode_2_btn_u.png", start);
    hard->setTag(kTagHard);
    hard->setPosition(kit::Vec2(0.f, 11.f));
    kit::MenuItem* time = menuFrameItem("mode_3_btn_u.png", "mode_3_btn_u.png", start);
    time->setTag(kTagTime100m);
    time->setPosition(kit::Vec2(0.f, -89.f));
    kit::MenuItem* top = menuFrameItem("cmm_btn_top_u.png", "cmm_btn_top_d.png",
                                       [this](kit::MenuItem* item) { onTopTapped(item); });
    top->setAnchorPoint(kit::Vec2(0.5f, 1.f));
    // With the top anchor this is the button's upper edge, 38 points higher on tablets.
    top->setPosition(kit::Vec2(0.f, OsUtils::sharedUtils()->isTablet() ? -147.f : -185.f));

    kit::Menu* menu = kit::Menu::create(normal, hard, time, top);
    menu->setAnchorPoint(kit::Vec2(0.5f, 1.f));
    menu->setPosition(centre);
    addChild(menu, 0);

    // The lock is only a picture: the item still takes taps, and onStartTapped refuses them by the
    // same flag. Change a condition in both places together.
    if (!common->isOver500m) addLock(hard, "mode_mode_02_btn_l.png");
    if (!common->isOver100m) addLock(time, "mode_mode_03_btn_l.png");

    const struct {
        GameMode mode;
        kit::MenuItem* item;
        const char* unit;
        const char* format;
        kit::Color3B colour;
    } modes[] = {
        {kGameModeNormal, normal, "m", "%.2f", kit::Color3B(255, 255, 255)},
        {kGameModeHard, hard, "m", "%.2f", kit::Color3B(255, 255, 255)},
        {kGameModeTime100m, time, "sec", "%.3f", kColorTime},
    };
    PLXGameManager* game = PLXMainManager::getGameManager();
    // Labels and rank sprites are children of the layer, not of the buttons, so they stay still
    // while a button shakes. They are added after the menu at the same z-order and so draw over
    // it.
    for (const auto& m : modes) {
        // Item positions are relative to the menu, so the menu's own position is added. The normal
        // mode gives centre.y + 86.5 - 41 = centre.y + 45.5.
        const float labelY = menu->getPosition().y + m.item->getPosition().y - 41.f;
        ScoreLabelSprite* label = ScoreLabelSprite::create();
        if (label) {
            label->setScale(0.4f);
            // Anchored at the right edge, so longer scores grow to the left, away from the rank
            // image at centre.x + 91.
            label->setAnchorPoint(kit::Vec2(1.f, 0.f));
            label->setPosition(kit::Vec2(centre.x + 78.f, labelY));
            label->setIsStroke(true);
            label->setUnitString(m.unit, kScoreLabelUnitRight);
            // The format redraws, so a best of 0 still shows its zeros.
            label->setFormatString(m.format);
            label->setColor(m.colour, Utils::getColor(m.colour, kit::Color3B(0, 0, 0), 0.1f));
            PLXScoreInfoEntity* record = game->getScoreEt(m.mode);
            label->setValue(record ? record->highScore : 0.0, false, 0.f);
            addChild(label, 0);
        }
        kit::Sprite* rank = kit::Sprite::create();
        rank->setPosition(kit::Vec2(centre.x + 91.f, labelY + 6.5f));
        addChild(rank, 0);
        updateRankSpr(rank, m.mode);
    }
    return true;
}

void PLXModeLayer::onStartTapped(kit::MenuItem* item) {
    if (transitioning) return;
    PLXGameManager* game = PLXMainManager::getGameManager();
    PLXCommonInfoEntity* common = game->commonEt;
    // A null item or an unknown tag counts as the normal mode, which is never locked.
    const int tag = item ? item->getTag() : kTagNormal;
    GameMode mode = kGameModeNormal;
    bool locked = false;
    // Each lock looks at its own flag only.
    if (tag == kTagTime100m) {
        mode = kGameModeTime100m;
        locked = !common->isOver100m;
    } else if (tag == kTagHard) {
        mode = kGameModeHard;
        locked = !common->isOver500m;
    }
    // Returns before activeMode or transitioning is touched, so the player can go on to tap
    // another mode.
    if (locked) {
        runShake(item);
        PLXMainManager::getSoundManager()->playEff(2);
        return;
    }
    // Must be set before the play scene is built, because its init() reports the screen name of
    // the active mode.
    game->activeMode = mode;
    PLXMainManager::getSoundManager()->playEff(0);
    kit::Scene* next = nullptr;
    if (common->isExplain) {
        next = PLXGameScene::createSharedInstance();
    } else {
        // The first game is preceded by the how-to screen, which then offers the start button.
        common->isExplain = true;
        // Has to be set before PLXHowtoScene::create(): the how-to layer reads and clears it in
        // its init() to choose the start button.
        common->isHowtoBeforePlay = true;
        next = PLXHowtoScene::create();
    }
    changeMenuScene(next, transitioning);
}

void PLXModeLayer::onTopTapped(kit::MenuItem* item) {
    if (transitioning) return;
    PLXMainManager::getSoundManager()->playEff(0);
    PLXTopScene* next = PLXTopScene::create();
    changeMenuScene(next, transitioning);
}

void PLXModeLayer::updateRankSpr(kit::Sprite* sprite, GameMode mode) {
    if (!sprite) return;
    PLXGameManager* game = PLXMainManager::getGameManager();
    PLXScoreInfoEntity* record = game->getScoreEt(mode);
    if (!record) return;
    const double best = record->highScore;
    // Written as a negation so that a NaN is turned away as well as zero and negative values.
    if (!(best > 0.0)) return;
    char name[32];
    // Rank 1 gives "mode_rank_08.png"; a rank outside 1 to 7 gives "mode_rank_01.png".
    std::snprintf(name, sizeof name, "mode_rank_%s.png", rankCode(game->getRank(mode, best)));
    sprite->setSpriteFrame(std::string(name));
}

void PLXModeLayer::runShake(kit::Node* node) {
    if (!node || node->getActionByTag(kTagShake)) return;
    // The offsets add up to zero (5 - 10 + 8 - 3), and they must still do so after any change, or
    // each shake would leave the button shifted sideways.
    kit::Action* shake = kit::Sequence::create(
        kit::MoveBy::create(0.05f, kit::Vec2(5.f, 0.f)), kit::MoveBy::create(0.1f, kit::Vec2(-10.f, 0.f)),
        kit::MoveBy::create(0.08f, kit::Vec2(8.f, 0.f)), kit::MoveBy::create(0.04f, kit::Vec2(-3.f, 0.f)));
    // The check at the top finds a running shake by this tag, so it must be set before the action
    // runs.
    shake->setTag(kTagShake);
    node->runAction(shake);
}
