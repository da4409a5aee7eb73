/*
 * Shows the state of a run and turns the player's touches into jumps. A timer set up in init calls
 * onUpdate, which pulls the height and play time from mainLayer and writes them into labels found
 * by tag. In the other direction onTouchBegan passes a touch on to mainLayer, while the pause
 * button and the back key go to scene. Both pointers start null and are filled in after create, so
 * the code tests them before use. An end banner carries a timed action sequence whose last step
 * reports back to the scene.
 */
#include "Scenes/PLXGameInfoLayer.h"
#include "GameAssets.h"

#include "Managers/OsUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Parts/ScoreLabelSprite.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "actions/action_composite.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"
#include "base/log.h"
#include "core/director.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/sprite.h"
#include "skeleton/skeleton_animation.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kUpdateTimer = "PLXGameInfoLayer::onUpdate";
// The three banner skeletons share this atlas, so init and playBanner can pass it whichever banner
// they handle.
const char* const kBannerAtlas = GameAssets::kBannerAtlas;
constexpr float kBannerScale = 0.5f;
constexpr int kEffectButton = 0;
// About half of 255. onUpdate picks it while the player is in the down area, low on the screen
// where the button is drawn.
constexpr uint8_t kJumpOpacityLow = 128;
constexpr uint8_t kJumpOpacity = 255;
/// The time attack's label never shows more than its limit (seconds).
constexpr double kTimeLimit = 100.0;

/// What the main label shows in each mode.
struct ModeLook {
    const char* unit;
    // A printf format for the value: with "%.2f" a value of 7.5 reads 7.50, with "%.3f" it reads
    // 7.500.
    const char* format;
    kit::Color3B color;
    const char* badge;
};
constexpr kit::Color3B kWhite = kit::Color3B(255, 255, 255);
constexpr kit::Color3B kBlack = kit::Color3B(0, 0, 0);

// Gathers what differs between the modes in one place, so init can build a single label and badge
// without branching. A value outside the enum falls into the default case and gets the normal
// mode's look.
ModeLook lookOf(GameMode mode) {
    switch (mode) {
        case kGameModeHard: return {"m", "%.2f", kWhite, "game_mode_2.png"};
        case kGameModeTime100m: return {"sec", "%.3f", kColorTime, "game_mode_3.png"};
        case kGameModeNormal:
        default: return {"m", "%.2f", kWhite, "game_mode_1.png"};
    }
}

struct BannerDef {
    const char* skeleton;
    const char* in;
};
// The start banner enters with "fadein2" and must leave with the matching "fadeout2", while the
// two end banners use "fadein" and "fadeout". That is why the out animation is started by two
// separate handlers.
const BannerDef kBannerStart = {GameAssets::kBannerStartSkeleton, "fadein2"};
const BannerDef kBannerFinish = {GameAssets::kBannerClearSkeleton, "fadein"};
const BannerDef kBannerGameover = {GameAssets::kBannerGameoverSkeleton, "fadein"};

/// A sprite of a sheet frame; a missing frame is logged by the engine and yields an empty sprite
/// so the layout and the tags stay in place.
kit::Sprite* pictureOf(const char* frame) {
    if (kit::Sprite* sprite = kit::Sprite::createWithSpriteFrameName(frame)) return sprite;
    return kit::Sprite::create();
}

}  // namespace

PLXGameInfoLayer* PLXGameInfoLayer::create() {
    auto* layer = new PLXGameInfoLayer();
    return kit::autoreleasedOrNull(layer, layer->init());
}

bool PLXGameInfoLayer::init() {
    if (!PLXBaseLayer::init()) return false;
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(true);

    const kit::Size win = kit::Director::getInstance()->getWinSize();
    centre = kit::Vec2(win.width / 2.f, win.height / 2.f);
    const SafeAreaInsets insets = OsUtils::sharedUtils()->getSafeAreaInsets();
    shownHeight = 0.0;
    isJumpHeld = false;
    scene = nullptr;
    mainLayer = nullptr;

    // The mode is read here for the fixed parts: unit, format, colour and badge. onUpdate reads it
    // again for the values, so a change of mode during this layer's life would leave the fixed
    // parts as they were built.
    const GameMode mode = PLXMainManager::getGameManager()->activeMode;
    const ModeLook look = lookOf(mode);

    // Main label: the height, or the time in the time attack.
    const kit::Vec2 labelPos(win.width / 2.f + 149.f, win.height - 53.f - insets.top);
    if (ScoreLabelSprite* label = ScoreLabelSprite::create()) {
        label->setIsStroke(true);
        label->setUnitString(look.unit, kScoreLabelUnitRight);
        label->setFormatString(look.format);
        label->setColor(look.color, Utils::getColor(look.color, kBlack, 0.1f));
        // Anchored at its bottom-right corner, the label grows to the left as the number gains
        // digits. On a 320 by 480 screen without insets the corner sits at (309, 427).
        label->setAnchorPoint(kit::Vec2(1.f, 0.f));
        label->setPosition(labelPos);
        addChild(label, kGameInfoTagMainLabel, kGameInfoTagMainLabel);
    }

    // Height label under the time (time attack only).
    if (ScoreLabelSprite* label = ScoreLabelSprite::create()) {
        label->setIsStroke(true);
        label->setUnitString("m", kScoreLabelUnitRight);
        label->setFormatString("%.2f");
        label->setAnchorPoint(kit::Vec2(1.f, 0.f));
        label->setPosition(labelPos + kit::Vec2(-1.f, -25.f));
        label->setScale(0.5f);
        addChild(label, kGameInfoTagHeightLabel, kGameInfoTagHeightLabel);
    }

    // The two jump pictures lie on the same spot and updateActBtn shows one of them at a time, so
    // a press needs no new sprite.
    kit::Sprite* jumpUp = pictureOf("game_btn_jump_u.png");
    jumpUp->setAnchorPoint(kit::Vec2(0.5f, 0.f));
    jumpUp->setPosition(kit::Vec2(win.width / 2.f, insets.bottom));
    addChild(jumpUp, 0, kGameInfoTagJumpUp);

    kit::Sprite* jumpDown = pictureOf("game_btn_jump_d.png");
    jumpDown->setAnchorPoint(jumpUp->getAnchorPoint());
    jumpDown->setPosition(jumpUp->getPosition());
    jumpDown->setVisible(false);
    addChild(jumpDown, 0, kGameInfoTagJumpDown);

    kit::Sprite* badge = pictureOf(look.badge);
    badge->setAnchorPoint(kit::Vec2(1.f, 1.f));
    // The badge hangs from its top-right corner, 48 points above the label's baseline corner: y =
    // 475 on a 480-point screen without insets.
    badge->setPosition(labelPos + kit::Vec2(0.f, 48.f));
    addChild(badge, 0);
    if (kit::Node* heightLabel = getChildByTag(kGameInfoTagHeightLabel))
        heightLabel->setVisible(mode == kGameModeTime100m);

    kit::MenuItemSprite* pauseItem = kit::MenuItemSprite::create(
        pictureOf("cmm_icon_pause_u.png"), pictureOf("cmm_icon_pause_d.png"),
        [this](kit::MenuItem* item) { onBackClicked(item); });
    if (pauseItem) {
        pauseItem->setAnchorPoint(kit::Vec2(0.f, 1.f));
        // The item's top-left corner lies on the menu's origin, so the menu's own position alone
        // decides where the button appears: 10 points from the left edge and 10 below the top
        // inset.
        pauseItem->setPosition(kPointZero);
        pauseItem->setTag(kGameInfoTagPauseItem);
        if (kit::Menu* menu = kit::Menu::create(pauseItem)) {
            menu->setAnchorPoint(kit::Vec2(0.f, 1.f));
            menu->setPosition(kit::Vec2(10.f, win.height - 10.f - insets.top));
            addChild(menu, 0, kGameInfoTagPauseMenu);
        }
    }

    updateActBtn(true);
    // The banners' skeletons read now, not when the first one comes in during a run.
    for (const BannerDef* banner : {&kBannerStart, &kBannerFinish, &kBannerGameover})
        GameAssets::readSkeletonAhead(banner->skeleton, kBannerAtlas);
    // The timer starts before scene and mainLayer are set; onUpdate copes with that by showing
    // zero until the play field is known.
    schedule([this](float dt) { onUpdate(dt); }, kUpdateInterval, kUpdateTimer);
    return true;
}

void PLXGameInfoLayer::onEnter() {
    // PLXBaseLayer enters (back key, dialog answers); the layer's touch registration is the
    // targeted one below.
    PLXBaseLayer::onEnter();
}

void PLXGameInfoLayer::onExit() {
    PLXBaseLayer::onExit();
}

void PLXGameInfoLayer::registerWithTouchDispatcher() {
    kit::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

// --- banners ---------------------------------------------------------------------------------

kit::Node* PLXGameInfoLayer::playBanner(const char* skeletonFile, const char* inAnimation) {
    // The old banner goes first so that one banner at most carries the tag; playBannerOut finds
    // its target by that tag alone.
    removeChildByTag(kGameInfoTagBanner);
    kit::SkeletonAnimation* banner = kit::SkeletonAnimation::create(skeletonFile, kBannerAtlas, 1.f);
    if (!banner) return nullptr;  // the loader logged why
    addChild(banner, kGameInfoTagBanner, kGameInfoTagBanner);
    banner->setScale(kBannerScale);
    banner->setPosition(centre);
    banner->setAnimation(0, inAnimation, false);
    // Advancing by no time poses the skeleton at the start of its animation before it is drawn,
    // instead of waiting for the next frame.
    banner->update(0.f);
    return banner;
}

void PLXGameInfoLayer::playBannerOut(const char* outAnimation) {
    auto* banner = dynamic_cast<kit::SkeletonAnimation*>(getChildByTag(kGameInfoTagBanner));
    // Reached without a banner when the skeleton could not be created and the end sequence runs on
    // the layer itself.
    if (!banner) return;
    banner->setAnimation(0, outAnimation, false);
    banner->update(0.f);
}

void PLXGameInfoLayer::showLabelStart() {
    kit::Node* banner = playBanner(kBannerStart.skeleton, kBannerStart.in);
    if (!banner) return;  // nothing waits for the start banner
    // The out animation begins after 1 s. The faded banner is not removed here; it stays a child
    // until the next playBanner replaces it.
    banner->runAction(kit::Sequence::create(kit::DelayTime::create(1.0f),
                                            kit::CallFunc::create([this] { onShowLabelStartEnded(); }),
                                            kit::DelayTime::create(0.5f)));
}

// The out animation starts at 1.5 s and the scene is told at 1.5 + 0.5 = 2 s. The sequence runs on
// the banner, or on the layer when there is none, and pauseGame holds both, so a pause delays the
// result too.
void PLXGameInfoLayer::showLabelFinish() {
    kit::Node* banner = playBanner(kBannerFinish.skeleton, kBannerFinish.in);
    // Without its pictures the banner's timing still runs (on the layer), so the result comes.
    (banner ? banner : this)
        ->runAction(kit::Sequence::create(kit::DelayTime::create(1.5f),
                                          kit::CallFunc::create([this] { onShowLabelGameoverEnded(); }),
                                          kit::DelayTime::create(0.5f),
                                          kit::CallFunc::create([this] { onShowLabelFinishEnded(); })));
}

void PLXGameInfoLayer::showLabelGameover() {
    kit::Node* banner = playBanner(kBannerGameover.skeleton, kBannerGameover.in);
    (banner ? banner : this)
        ->runAction(kit::Sequence::create(kit::DelayTime::create(1.5f),
                                          kit::CallFunc::create([this] { onShowLabelGameoverEnded(); }),
                                          kit::DelayTime::create(0.5f),
                                          kit::CallFunc::create([this] { onShowLabelFinishEnded(); })));
}

void PLXGameInfoLayer::onShowLabelStartEnded() { playBannerOut("fadeout2"); }

void PLXGameInfoLayer::onShowLabelGameoverEnded() { playBannerOut("fadeout"); }

void PLXGameInfoLayer::onShowLabelFinishEnded() {
    // The scene that owns this display; the shared instance only when none was set.
    PLXGameScene* target = scene ? scene : PLXGameScene::sharedInstance();
    if (target) target->onGameoverEnded();
}

// --- run -------------------------------------------------------------------------------------

void PLXGameInfoLayer::pauseGame() {
    pauseSchedulerAndActions();
    // Pausing the layer does not reach its children, and the banner runs its own sequence and
    // skeleton, so each direct child is held as well.
    for (kit::Node* child : getChildren()) child->pauseSchedulerAndActions();
}

void PLXGameInfoLayer::resumeGame() {
    resumeSchedulerAndActions();
    for (kit::Node* child : getChildren()) child->resumeSchedulerAndActions();
}

void PLXGameInfoLayer::continueGame() {
    // A touch that was down when the run ended may still be marked as held. Left set, the flag
    // would make onTouchBegan refuse the first touch after the revival.
    isJumpHeld = false;
    updateActBtn(true);
}

void PLXGameInfoLayer::hidePauseButton() {
    if (kit::Node* menu = getChildByTag(kGameInfoTagPauseMenu)) menu->setVisible(false);
}

// Holds only until the next onUpdate when a play field is set, because that call overwrites the
// height with the field's own score.
void PLXGameInfoLayer::updateScore(double height) { shownHeight = height; }

void PLXGameInfoLayer::updateActBtn(bool up) {
    if (kit::Node* jumpUp = getChildByTag(kGameInfoTagJumpUp)) jumpUp->setVisible(up);
    if (kit::Node* jumpDown = getChildByTag(kGameInfoTagJumpDown)) jumpDown->setVisible(!up);
}

void PLXGameInfoLayer::onBackClicked(kit::MenuItem*) {
    PLXMainManager::getSoundManager()->playEff(kEffectButton);
    if (scene) scene->onPause();
}

void PLXGameInfoLayer::onUpdate(float) {
    if (mainLayer) shownHeight = mainLayer->getScore();
    ScoreLabelSprite* mainLabel = getMainLabel();
    if (PLXMainManager::getGameManager()->activeMode == kGameModeTime100m) {
        const double time = mainLayer ? mainLayer->playTime : 0.0;
        // The field's clock moves in whole frames and can step past the limit, so a time of
        // 100.012 is shown as 100.000.
        if (mainLabel) mainLabel->setValue(std::min(time, kTimeLimit), false, 0.f);
        if (ScoreLabelSprite* heightLabel = getHeightLabel()) heightLabel->setValue(shownHeight, true, 0.f);
    } else if (mainLabel) {
        mainLabel->setValue(shownHeight, true, 0.f);
    }
    if (mainLayer) {
        const uint8_t opacity = mainLayer->getIsDownArea() ? kJumpOpacityLow : kJumpOpacity;
        if (kit::Node* jumpUp = getChildByTag(kGameInfoTagJumpUp)) jumpUp->setOpacity(opacity);
        if (kit::Node* jumpDown = getChildByTag(kGameInfoTagJumpDown)) jumpDown->setOpacity(opacity);
    }
}

// --- input -----------------------------------------------------------------------------------

GameState PLXGameInfoLayer::sceneState() const {
    // Without a scene the state reads as loading, so callers that ask for a playing state get a
    // plain no.
    return scene ? scene->gameState : kGameStateLoading;
}

// Returning true claims the touch, and only a claimed touch leads to onTouchEnded or
// onTouchCancelled, which clear isJumpHeld. A refused touch must therefore leave the flag and the
// button alone.
bool PLXGameInfoLayer::onTouchBegan(kit::Touch* touch) {
    if (!scene || scene->gameState != kGameStatePlaying) return false;
    const kit::Vec2 location = touch->getLocation();  // design points, y up
    // A touch at y = 150 still counts, one at 151 does not. A second finger is refused while the
    // first is down, so two fingers cannot overlap their press and release.
    if (location.y > kJumpAreaTop || isJumpHeld) return false;
    if (mainLayer) {
        // The field ignores jump requests until it is started, so the first touch both starts the
        // run and asks for its first jump.
        if (!mainLayer->getIsStart()) mainLayer->startGame();
        mainLayer->setJump();
    }
    isJumpHeld = true;
    updateActBtn(false);
    return true;
}

// Sliding out of the jump area does not release the button; the touch stays claimed until it ends
// or is cancelled.
void PLXGameInfoLayer::onTouchMoved(kit::Touch*) {}

void PLXGameInfoLayer::onTouchEnded(kit::Touch*) {
    isJumpHeld = false;
    updateActBtn(true);
}

void PLXGameInfoLayer::onTouchCancelled(kit::Touch*) {
    isJumpHeld = false;
    updateActBtn(true);
}

// The scene is tested beside the state because sceneState answers loading for a missing scene, and
// that answer alone would lead to the pause call on a null pointer.
void PLXGameInfoLayer::keyBackClicked() {
    const GameState state = sceneState();
    // Outside a run (no scene) there is nothing to pause: the exit question, as on other screens.
    if (!scene || state == kGameStatePaused || state == kGameStateOver) {
        kit::log("戻るボタン：アプリを終了します。");
        PLXBaseLayer::keyBackClicked();
        return;
    }
    kit::log("戻るボタン：ポーズします。");
    scene->onPause();
}

ScoreLabelSprite* PLXGameInfoLayer::getMainLabel() const {
    return dynamic_cast<ScoreLabelSprite*>(getChildByTag(kGameInfoTagMainLabel));
}

ScoreLabelSprite* PLXGameInfoLayer::getHeightLabel() const {
    return dynamic_cast<ScoreLabelSprite*>(getChildByTag(kGameInfoTagHeightLabel));
}
