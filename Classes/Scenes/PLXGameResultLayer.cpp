/*
 * Runs the end-of-run panel from building its children to the last button animation. showResult
 * starts the reveal: it loads the labels, resets what an earlier result left and starts the rank
 * image. If the score label has something to count, onScoreLabelEnded later plays a due
 * celebration and calls showButton; otherwise showResult calls showButton itself, so the menu
 * hidden in between comes back on either path. newRecord carries the decision from showResult to
 * the end of the count-up. Labels, menus and badges are looked up by tag, and the scores are read
 * afresh from the active record.
 */
#include "Scenes/PLXGameResultLayer.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"
#include "Data/ContinueInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/OsUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Parts/ScoreLabelSprite.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "actions/action_composite.h"
#include "actions/action_ease.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"
#include "base/log.h"
#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/particle_system.h"
#include "nodes/sprite.h"
#include "platform/file_utils.h"

namespace {
constexpr const char* kConfettiFile = "pex_result_confetti.plist";
const kit::Color3B kWhite(255, 255, 255);
const kit::Color3B kBlack(0, 0, 0);

// A sprite of a sheet frame; an empty sprite when the frame is missing, so a lost picture never
// takes the panel down with it.
kit::Sprite* frameSprite(const char* name) {
    if (kit::Sprite* sprite = kit::Sprite::createWithSpriteFrameName(name)) return sprite;
    return kit::Sprite::create();
}

// A label's unit is drawn in its colour moved 10 % towards black.
void colourLabel(ScoreLabelSprite* label, const kit::Color3B& colour) {
    if (label) label->setColor(colour, Utils::getColor(colour, kBlack, 0.1f));
}

PLXSoundBaseManager* sound() {
    return PLXMainManager::getSoundManager();
}

PLXGameManager* manager() {
    return PLXMainManager::getGameManager();
}

// The run's score (lastScore) and the mode's best (highScore) as the play scene left them.
void activeScores(double& score, double& best) {
    // Both outputs are zeroed first, so without a record the callers see a run of 0: no rank, no
    // celebration and no continue.
    score = 0.0;
    best = 0.0;
    if (PLXScoreInfoEntity* record = manager()->getActiveScoreEt()) {
        score = record->lastScore;
        best = record->highScore;
    }
}
}  // namespace

PLXGameResultLayer* PLXGameResultLayer::create() {
    auto* layer = new PLXGameResultLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

PLXGameResultLayer::~PLXGameResultLayer() = default;

const char* PLXGameResultLayer::getRankCode(int rank) {
    // The codes run against the rank: rank 1 reads index 0, "08", and rank 7 reads index 6, "02".
    // The range check keeps a rank such as 0 or 8 from indexing outside the table.
    static const char* const kCodes[] = {"08", "07", "06", "05", "04", "03", "02"};
    if (rank >= 1 && rank <= 7) return kCodes[rank - 1];
    return "01";
}

bool PLXGameResultLayer::init() {
    if (!kit::Layer::init()) return false;
    const kit::Size screen = Utils::getScreenSize();
    const kit::Vec2 centre = Utils::getCenterPos();
    // Read once for the mode picture and the label units, so the panel fits only the mode that was
    // active when it was built.
    const GameMode mode = manager()->activeMode;

    kit::LayerColor* shade = kit::LayerColor::create(kit::Color4B(0, 0, 0, 64), screen.width, screen.height);
    if (shade) addChild(shade, kTagShade, kTagShade);

    kit::Sprite* title = frameSprite("top_title.png");
    // Anchored at its top centre, so it hangs 5 points below the screen's top edge whatever its
    // height. It stays hidden except while onSnsTapped takes the screenshot.
    title->setAnchorPoint(kit::Vec2(0.5f, 1.f));
    title->setPosition(centre.x, screen.height - 5.f);
    title->setScale(0.5f);
    title->setVisible(false);
    addChild(title, kTagTitle, kTagTitle);

    kit::Sprite* bg = frameSprite("result_bg.png");
    bg->setPosition(centre);
    addChild(bg, kTagBg, kTagBg);

    // The first picture also serves any mode other than hard and time attack.
    const char* modeImage = "result_mode_1.png";
    if (mode == kGameModeHard) modeImage = "result_mode_2.png";
    else if (mode == kGameModeTime100m) modeImage = "result_mode_3.png";
    kit::Sprite* modeSprite = frameSprite(modeImage);
    modeSprite->setPosition(centre + kit::Vec2(0.f, 139.f));
    addChild(modeSprite, kTagModeImage, kTagModeImage);

    // Starts empty; showRank gives it a frame once the run's score is known.
    kit::Sprite* rank = kit::Sprite::create();
    rank->setPosition(centre + kit::Vec2(-70.f, 110.f));
    addChild(rank, kTagRank, kTagRank);

    // The delegate of the score label is set while the panel is on the stage (onEnter).
    ScoreLabelSprite* score = ScoreLabelSprite::create();
    // The two labels are required, unlike the pictures: if one cannot be made, init fails and
    // create returns null.
    if (!score) return false;
    score->setPosition(centre + kit::Vec2(136.f, 94.f));
    // Anchored at its bottom right, so the right edge stays in place when the text gets wider.
    score->setAnchorPoint(kit::Vec2(1.f, 0.f));
    score->setUnitString("m", kScoreLabelUnitRight);
    score->setFormatString("%.2f");
    score->setSpeedRate(2.f);
    score->setIsStroke(true);
    addChild(score, kTagScore, kTagScore);

    ScoreLabelSprite* best = ScoreLabelSprite::create();
    if (!best) return false;
    // Placed from the score label, so moving that one moves both: the score sits at (136, 94) from
    // the centre, which puts the best at (135, 72).
    best->setPosition(score->getPosition() + kit::Vec2(-1.f, -22.f));
    best->setAnchorPoint(kit::Vec2(1.f, 0.f));
    best->setScale(0.5f);
    best->setUnitString("m", kScoreLabelUnitRight);
    best->setFormatString("%.2f");
    best->setSpeedRate(2.f);
    best->setIsStroke(true);
    addChild(best, kTagBestScore, kTagBestScore);

    // Time attack replaces the metre settings above with seconds to three decimals: 45.678 sec
    // where another mode would show 45.68 m.
    if (mode == kGameModeTime100m) {
        score->setUnitString("sec", kScoreLabelUnitRight);
        score->setFormatString("%.3f");
        best->setUnitString("sec", kScoreLabelUnitRight);
        best->setFormatString("%.3f");
    }

    kit::Sprite* newRecordBadge = frameSprite("result_score_update.png");
    newRecordBadge->setPosition(centre + kit::Vec2(-100.f, 158.f));
    newRecordBadge->setVisible(false);
    addChild(newRecordBadge, kTagNewRecord, kTagNewRecord);

    // The menu must be a child before initBtns runs, because initBtns finds it by tag and builds
    // nothing without it. The same holds for the share menu and initSnsBtns below.
    kit::Menu* menu = kit::Menu::create();
    menu->setPosition(centre);
    addChild(menu, kTagMenu, kTagMenu);
    initBtns();

    // The badge sits against the continue button's left side.
    kit::Sprite* timesLeft = frameSprite("cmm_timesleft.png");
    timesLeft->setAnchorPoint(kit::Vec2(1.f, 0.5f));
    // The item's box is in menu coordinates, so the menu's position is added to reach panel
    // coordinates. If the continue button could not be built, the badge rests at the menu's
    // origin.
    kit::Vec2 badgePosition = menu->getPosition();
    if (kit::Node* item = menu->getChildByTag(kButtonContinue)) {
        const kit::Rect box = item->getBoundingBox();
        badgePosition = badgePosition + kit::Vec2(box.getMinX(), box.getMidY());
    }
    timesLeft->setPosition(badgePosition);
    timesLeftBase_ = badgePosition;
    addChild(timesLeft, kTagTimesLeft, kTagTimesLeft);

    kit::Menu* snsMenu = kit::Menu::create();
    snsMenu->setPosition(centre);
    addChild(snsMenu, kTagSnsMenu, kTagSnsMenu);
    initSnsBtns();
    return true;
}

void PLXGameResultLayer::onEnter() {
    kit::Layer::onEnter();
    // The best label gets no delegate, so the end of its own count-up triggers neither the
    // celebration nor the buttons.
    if (ScoreLabelSprite* score = getScoreLabel()) score->setDelegate(this);
}

void PLXGameResultLayer::onExit() {
    // The label's counted reference to the panel would keep the panel, its label and each
    // other alive for ever once the scene is gone.
    if (ScoreLabelSprite* score = getScoreLabel()) score->setDelegate(nullptr);
    kit::Layer::onExit();
}

ScoreLabelSprite* PLXGameResultLayer::getScoreLabel() const {
    // Gives null when the child is missing or of another type, so callers test the result.
    return dynamic_cast<ScoreLabelSprite*>(getChildByTag(kTagScore));
}

ScoreLabelSprite* PLXGameResultLayer::getBestScoreLabel() const {
    return dynamic_cast<ScoreLabelSprite*>(getChildByTag(kTagBestScore));
}

void PLXGameResultLayer::initBtns() {
    auto* menu = dynamic_cast<kit::Menu*>(getChildByTag(kTagMenu));
    if (!menu) return;
    // The same two heights as PLXGamePauseLayer::buttonBaseY; change both together to keep the
    // lowest buttons of the two panels level.
    const float y0 = OsUtils::sharedUtils()->isTablet() ? -168.f : -206.f;
    struct Button {
        int tag;
        const char* normal;
        const char* selected;
    };
    static const Button kButtons[] = {
        {kButtonMode, "cmm_btn_mode_u.png", "cmm_btn_mode_d.png"},
        {kButtonRetry, "cmm_btn_retry_st_u.png", "cmm_btn_retry_st_d.png"},
        {kButtonContinue, "cmm_btn_continue_ads_u.png", "cmm_btn_continue_ads_d.png"},
    };
    for (const Button& b : kButtons) {
        kit::MenuItemSprite* item = kit::MenuItemSprite::create(
            frameSprite(b.normal), frameSprite(b.selected),
            [this](kit::MenuItem* tapped) { onItemTapped(tapped); });
        if (!item) continue;
        // The tag doubles as the row number: with y0 = -206, mode sits at -206, retry at -154 and
        // continue at -102. Renumbering ButtonTag therefore also moves the buttons.
        item->setPosition(0.f, y0 + 52.f * static_cast<float>(b.tag));
        menu->addChild(item, 0, b.tag);
        buttons.insert(0, item);  // the list runs continue, retry, mode
    }
}

void PLXGameResultLayer::initSnsBtns() {
    auto* menu = dynamic_cast<kit::Menu*>(getChildByTag(kTagSnsMenu));
    if (!menu) return;
    OsUtils* utils = OsUtils::sharedUtils();
    // Without sharing, the share menu stays empty and snsButtons has no entry, so the loops over
    // that list do nothing.
    if (!utils->snsEnable()) return;
    const bool ios = utils->isOsIos();
    // On iOS one picture serves both states, so the button does not change its look while pressed.
    kit::MenuItemSprite* item = kit::MenuItemSprite::create(
        frameSprite(ios ? "cmm_icon_share_u.png" : "cmm_icon_share_and_u.png"),
        frameSprite(ios ? "cmm_icon_share_u.png" : "cmm_icon_share_and_d.png"),
        [this](kit::MenuItem* tapped) { onSnsTapped(tapped); });
    if (!item) return;
    item->setPosition(118.f, 155.f);
    menu->addChild(item, 0, kTagSnsButton);
    snsButtons.pushBack(item);
}

void PLXGameResultLayer::onItemTapped(kit::Ref* item) {
    sound()->playEff(0);
    auto* node = dynamic_cast<kit::Node*>(item);
    // Every action belongs to the scene, so without one the tap ends after the sound.
    if (!node || !scene) return;
    switch (node->getTag()) {
        case kButtonMode: scene->onGotoMode(); break;
        case kButtonRetry: scene->onRestart(); break;
        // The panel stays up while the scene asks and plays the video; PLXGameScene::onContinue
        // hides it later.
        case kButtonContinue: scene->runContinueWithVideo(); break;
        default: break;
    }
}

void PLXGameResultLayer::onSnsTapped(kit::Ref* item) {
    kit::Node* menu = getChildByTag(kTagMenu);
    kit::Node* snsMenu = getChildByTag(kTagSnsMenu);
    kit::Node* badge = getChildByTag(kTagTimesLeft);
    kit::Node* title = getChildByTag(kTagTitle);
    // The badge is hidden whenever continuing is not offered. Its state is remembered so that the
    // restore below does not reveal a badge that was not showing before.
    const bool badgeVisible = badge && badge->isVisible();
    if (menu) menu->setVisible(false);
    if (snsMenu) snsMenu->setVisible(false);
    if (badge) badge->setVisible(false);
    if (title) title->setVisible(true);

    // The picture is taken now, with the title and without the buttons.
    OsUtils* utils = OsUtils::sharedUtils();
    const std::string fileName = utils->saveScreenShot();
    std::string imagePath;
    if (fileName.empty()) {
        // Without a picture the writable folder alone must not go out as the image.
        kit::log("PLXGameResultLayer: no screenshot; sharing the text only");
    } else {
        imagePath = kit::FileUtils::getInstance()->getWritablePath() + fileName;
    }

    // The panel is put back before postSns is called, so the buttons do not depend on how the
    // sharing ends.
    if (menu) menu->setVisible(true);
    if (snsMenu) snsMenu->setVisible(true);
    if (title) title->setVisible(false);
    if (badge) badge->setVisible(badgeVisible);

    sound()->playEff(0);
    const std::string text = manager()->getScoreComment(true, true);
    utils->postSns(text, imagePath);
    utils->sendAnalyticsEvent("Sns", "Click", "Sns", 0);
}

void PLXGameResultLayer::hideBtns() {
    // Works on the scale and leaves the visible flag alone, because that flag carries showButton's
    // decision about the continue button.
    for (kit::MenuItem* item : buttons) item->setScale(0.f);
    for (kit::MenuItem* item : snsButtons) item->setScale(0.f);
}

void PLXGameResultLayer::showBtns() {
    for (const kit::Vector<kit::MenuItem*>* list : {&buttons, &snsButtons}) {
        // The index restarts for each list, so the share button starts together with the first
        // result button: continue starts at 0 s, retry at 0.03 s and mode at 0.06 s.
        int i = 0;
        for (kit::MenuItem* item : *list) {
            item->setScale(0.f);
            item->runAction(kit::Sequence::create(
                kit::DelayTime::create(0.03f * static_cast<float>(i)),
                kit::EaseBackOut::create(kit::ScaleTo::create(0.2f, 1.f))));
            ++i;
        }
    }
}

void PLXGameResultLayer::onShowResultEnded() {
    showBtns();
}

// The play scene calls this from onGameoverEnded, just before it makes the panel visible. One
// panel can show several results, since a continue leads back to the same scene, so this method
// also undoes leftovers of the last one, such as record colours and confetti.
void PLXGameResultLayer::showResult() {
    double score = 0.0, best = 0.0;
    activeScores(score, best);
    const bool timeAttack = manager()->activeMode == kGameModeTime100m;
    ScoreLabelSprite* scoreLabel = getScoreLabel();
    ScoreLabelSprite* bestLabel = getBestScoreLabel();

    // 1. Count up from 0 to the score.
    if (scoreLabel) {
        // Set to 0 without animation first, so that a later result does not count on from the
        // number still on the label.
        scoreLabel->setValue(0.0, false, 0.f);
        scoreLabel->setValue(static_cast<double>(static_cast<float>(score)), true, 0.f);
    }
    // 2. A time attack that missed the goal has no time: dashes, and the buttons at once. So has
    // any run whose score gives the label nothing to count (0 m): no count-up, no end call.
    bool buttonsNow = false;
    // PLXGameScene::saveData passes 0 for a time attack that ended below 100 m, which is the case
    // caught here.
    if (timeAttack && score <= 0.0) {
        if (scoreLabel) scoreLabel->setValueDef();
        buttonsNow = true;
    } else if (!scoreLabel || !scoreLabel->isScheduledCountUp()) {
        buttonsNow = true;
    }
    // 3. The best counts up only when it changed since this panel last showed it.
    if (bestLabel) bestLabel->setValue(static_cast<double>(static_cast<float>(best)), true, 0.f);
    // 4. Colours.
    const kit::Color3B colour = timeAttack ? kColorTime : kWhite;
    // Set for each result, because showBestScore may have left kColorRecord on both labels.
    colourLabel(scoreLabel, colour);
    colourLabel(bestLabel, colour);
    // 5. Buttons and badge wait for the count-up.
    if (kit::Node* menu = getChildByTag(kTagMenu)) menu->setVisible(false);
    // showButton shows the menu again on every result, but the badge only when continuing is
    // allowed.
    if (kit::Node* badge = getChildByTag(kTagTimesLeft)) badge->setVisible(false);
    // 6. Confetti of an earlier result.
    removeChildByTag(kTagConfetti1);
    removeChildByTag(kTagConfetti2);
    // 7. The rank image.
    showRank();
    // 8. The very first play is never celebrated.
    newRecord = best > 0.0 && score == best && manager()->getPlayCount() >= 2;
    // 9. Nothing to count up: the buttons at once.
    if (buttonsNow) showButton();
}

void PLXGameResultLayer::showRank() {
    double score = 0.0, best = 0.0;
    activeScores(score, best);
    // A score of 0 earns no rank, so neither the animation nor its sound starts.
    if (score <= 0.0) return;
    auto* rank = dynamic_cast<kit::Sprite*>(getChildByTag(kTagRank));
    if (!rank) return;
    char name[32];
    // Rank 1 gives result_rank_08.png. Each code has two characters, so the name takes 18
    // characters and its terminator, which fits the 32 bytes; a longer code or prefix must be
    // checked against that size.
    std::snprintf(name, sizeof name, "result_rank_%s.png", getRankCode(manager()->getRankByActiveMode(score)));
    rank->setSpriteFrame(std::string(name));
    // On a reused panel an earlier pop-in could still be running; stopping it keeps two sequences
    // from driving the same scale and opacity.
    rank->stopAllActions();
    // Double size and fully transparent, so nothing shows during the 0.2 s delay. The image then
    // shrinks to its normal size while it fades in, and the sound follows at about 0.45 s, when
    // the longer of the two parallel actions is done.
    rank->setScale(2.f);
    rank->setOpacity(0);
    rank->runAction(kit::Sequence::create(
        kit::DelayTime::create(0.2f),
        kit::Spawn::create(kit::EaseBackOut::create(kit::ScaleTo::create(0.25f, 1.f)), kit::FadeIn::create(0.1f)),
        kit::CallFunc::create([this]() { onShowRankSound(); })));
}

void PLXGameResultLayer::onShowRankSound() {
    sound()->playEff(8);
}

void PLXGameResultLayer::onScoreLabelEnded(ScoreLabelSprite* label) {
    // The flag is cleared after use, so one record is celebrated once even if the label reports
    // another end. The buttons follow with or without a celebration.
    if (newRecord) {
        showBestScore();
        newRecord = false;
    }
    showButton();
}

void PLXGameResultLayer::showBestScore() {
    const kit::Size screen = Utils::getScreenSize();
    const kit::Vec2 centre = Utils::getCenterPos();
    // 1. Both labels in the record colour.
    colourLabel(getScoreLabel(), kColorRecord);
    colourLabel(getBestScoreLabel(), kColorRecord);
    // 2. The new-record badge.
    if (kit::Node* badge = getChildByTag(kTagNewRecord)) {
        badge->stopAllActions();
        badge->setVisible(true);
        // The badge drops from 1.5 to 0.9 and settles at 1 within 0.3 s; it is fully opaque
        // halfway through.
        badge->setScale(1.5f);
        badge->setOpacity(0);
        badge->runAction(kit::Spawn::create(
            kit::Sequence::create(kit::ScaleTo::create(0.2f, 0.9f), kit::ScaleTo::create(0.1f, 1.f)),
            kit::FadeIn::create(0.15f)));
    }
    // 3, 4. Two confetti systems from above the top edge.
    struct Confetti {
        int tag;
        kit::Color4F colour;
        kit::Color4F variance;
    };
    // Both systems load the same plist; the colours set here are what tells them apart, the first
    // yellow and the second pink.
    const Confetti kConfetti[] = {
        {kTagConfetti1, kit::Color4F(1.f, 0.9f, 0.31f, 1.f), kit::Color4F(0.f, 0.f, 0.1f, 0.1f)},
        {kTagConfetti2, kit::Color4F(1.f, 0.39f, 0.63f, 1.f), kit::Color4F(0.f, 0.1f, 0.f, 0.1f)},
    };
    for (const Confetti& c : kConfetti) {
        // Removing by tag first keeps at most one system of each colour on the panel.
        removeChildByTag(c.tag);
        kit::ParticleSystem* system = kit::ParticleSystem::create(kConfettiFile);
        // A system that cannot be created is skipped; the review prompt and the hand clap still
        // follow.
        if (!system) continue;
        addChild(system, c.tag, c.tag);
        system->setSourcePosition(kit::Vec2(0.f, 0.f));
        system->setPosition(centre.x, screen.height + 10.f);
        system->setStartColor(c.colour);
        system->setEndColor(c.colour);
        system->setStartColorVar(c.variance);
        // Restarted after the position and colours are set, so that the particles start out with
        // them.
        system->resetSystem();
    }
    // 5. The review prompt, once, from the 20th play on.
    manager()->updateReview();
    // 6. The hand clap.
    sound()->playEff(5);
}

// Last stage of the reveal, entered from the end of the count-up or straight from showResult.
// Visibility is settled first and animation comes after, because the loop over the buttons skips
// hidden ones.
void PLXGameResultLayer::showButton() {
    kit::Node* menu = getChildByTag(kTagMenu);
    if (!menu) return;
    // 1. The result menu shows.
    menu->setVisible(true);
    // 2. The continue button and its badge.
    double score = 0.0, best = 0.0;
    activeScores(score, best);
    // If the application data cannot be reached, ads stays null and continuing is simply not
    // offered.
    AdsData* ads = AppData::sharedInstance() ? AppData::sharedInstance()->getAdsData() : nullptr;
    ContinueInfoEntity* continueEt = manager()->getContinueEt();
    // All conditions must hold together: a mode other than time attack, videos enabled, a score of
    // at least 100 and the continue entity's consent. A run of 99.9 gets no continue button, one
    // of 100 can.
    const bool canContinue = manager()->activeMode != kGameModeTime100m && ads && ads->getVideoEnable() &&
                             score >= 100.0 && continueEt && continueEt->canContinue();
    if (kit::Node* item = menu->getChildByTag(kButtonContinue)) item->setVisible(canContinue);
    kit::Node* badge = getChildByTag(kTagTimesLeft);
    if (badge) badge->setVisible(canContinue);
    // 3. The badge pops in and wiggles, from its resting place one point to the right (a fixed
    // place, so a second result cannot shift it further).
    if (badge && canContinue) {
        // A wiggle cut off midway would leave the badge displaced, so its actions are stopped and
        // its position is set outright. The four moves below add up to zero (3 - 3 + 3 - 3), so a
        // full run ends where it began.
        badge->stopAllActions();
        badge->setPosition(timesLeftBase_.x - 3.f + 4.f, timesLeftBase_.y);
        badge->setScale(0.f);
        badge->runAction(kit::Sequence::create(
            kit::DelayTime::create(0.3f), kit::ScaleTo::create(0.1f, 1.1f), kit::ScaleTo::create(0.05f, 1.f),
            kit::DelayTime::create(0.7f), kit::MoveBy::create(0.2f, kit::Vec2(3.f, 0.f)),
            kit::MoveBy::create(0.2f, kit::Vec2(-3.f, 0.f)), kit::MoveBy::create(0.2f, kit::Vec2(3.f, 0.f)),
            kit::MoveBy::create(0.2f, kit::Vec2(-3.f, 0.f))));
    }
    // 4. Every visible result button pops in.
    for (kit::Node* item : menu->getChildren()) {
        // Keeps a continue button that was just ruled out from being animated.
        if (!item->isVisible()) continue;
        // Ends a pop-in that may still be running on the item, such as one from showBtns, before
        // the scale is reset.
        item->stopAllActions();
        item->setScale(0.f);
        item->runAction(kit::Sequence::create(kit::ScaleTo::create(0.1f, 1.1f), kit::ScaleTo::create(0.05f, 1.f)));
    }
    // 5. Unlocks earned by this run.
    if (manager()->updateOverScore()) manager()->saveData();
}
