/*
 * Drives a run from loading through play, pause and game over to a continue or a change of scene.
 * gameState records the phase: onLoadEnd and onContinue set playing, onPause and onResume switch
 * between paused and playing, onGameover sets over, and updateLayer shows the layers that fit.
 * Answers from dialogs and advertisements arrive as notifications, which are heard only between
 * onEnter and onExit. Whatever raises the cover for an advertisement relies on a later callback to
 * hide it. Each way out passes through beginLeaving and then finishLeaving.
 */
#include "Scenes/PLXGameScene.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"
#include "Data/ContinueInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/NotificationDialogValue.h"
#include "Managers/NotificationVideoAdsValue.h"
#include "Managers/OsUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Managers/PLXSoundManager.h"
#include "Scenes/CoverLayer.h"
#include "Scenes/PLXGameBgLayer.h"
#include "Scenes/PLXGameInfoLayer.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGamePauseLayer.h"
#include "Scenes/PLXGameResultLayer.h"
#include "Scenes/PLXModeScene.h"
#include "Scenes/PLXTopScene.h"
#include "Utils/LocalizedString.h"
#include "Utils/Utils.h"

#include "actions/action_composite.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"
#include "base/log.h"
#include "core/director.h"
#include "core/notification_center.h"

#include <algorithm>

namespace {

// The keys must differ, because both timers are scheduled on the same scene.
constexpr const char* kLoadTimer = "PLXGameScene::onLoadEnd";
constexpr const char* kInterstitialTimer = "PLXGameScene::onAdsInterstitialShow";

OsUtils* os() { return OsUtils::sharedUtils(); }
PLXGameManager* manager() { return PLXMainManager::getGameManager(); }

void pauseBgm() {
    if (PLXSoundBaseManager* sound = PLXMainManager::getSoundManager()) sound->pauseBgm();
}
void resumeBgm() {
    if (PLXSoundBaseManager* sound = PLXMainManager::getSoundManager()) sound->resumeBgm();
}

/// Whether the ad configuration lets an interstitial show (false when it cannot be read).
bool interstitialEnabled() {
    AppData* app = AppData::sharedInstance();
    AdsData* ads = app ? app->getAdsData() : nullptr;
    return ads && ads->getInterstitialEnable();
}

void setVisibleIf(kit::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

PLXGameScene* PLXGameScene::_sharedInstance = nullptr;

PLXGameScene* PLXGameScene::sharedInstance() {
    return _sharedInstance;
}

PLXGameScene* PLXGameScene::createSharedInstance() {
    // The class drops its reference to the old scene before the new one is built, so a scene that
    // is still running must be held by someone else; on a restart that is the director. The result
    // is null when create fails.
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
    return kit::autoreleasedOrNull(scene, scene->init());
}

PLXGameScene::~PLXGameScene() {
    // A scene destroyed while still the shared one (cannot happen while the class holds it)
    // must not leave a dangling instance behind.
    if (_sharedInstance == this) _sharedInstance = nullptr;
}

// Picks one of three screen names by the active mode. Any other mode gives null, which the callers
// take as nothing to send.
const char* PLXGameScene::analyticsName(const char* normal, const char* hard, const char* time) {
    switch (manager()->activeMode) {
        case kGameModeNormal: return normal;
        case kGameModeHard: return hard;
        case kGameModeTime100m: return time;
        default: return nullptr;
    }
}

bool PLXGameScene::init() {
    if (!BaseScene::init()) return false;
    gameState = kGameStateLoading;
    isSceneChanging = false;
    isWaitingVideo = false;

    PLXGameMainLayer* mainLayer = PLXGameMainLayer::create();
    if (!mainLayer) return false;
    addChild(mainLayer, 1, kGameSceneTagMain);
    // The links to the scene and between layers are set only after create and addChild, so a
    // layer's init cannot rely on them.
    mainLayer->gameScene = this;

    PLXGameInfoLayer* infoLayer = PLXGameInfoLayer::create();
    if (!infoLayer) return false;
    addChild(infoLayer, 2, kGameSceneTagInfo);
    infoLayer->scene = this;
    infoLayer->mainLayer = mainLayer;

    PLXGamePauseLayer* pauseLayer = PLXGamePauseLayer::create();
    if (!pauseLayer) return false;
    addChild(pauseLayer, 4, kGameSceneTagPause);
    pauseLayer->scene = this;

    PLXGameResultLayer* resultLayer = PLXGameResultLayer::create();
    if (!resultLayer) return false;
    addChild(resultLayer, 5, kGameSceneTagResult);
    resultLayer->setScene(this);

    // The z-order, not the order of creation, decides the stacking: background 0, play field 1,
    // info 2, pause 4, result 5. The background can therefore be built late, when the main layer
    // it is linked to exists.
    PLXGameBgLayer* bgLayer = PLXGameBgLayer::create();
    if (!bgLayer) return false;
    addChild(bgLayer, 0, kGameSceneTagBg);
    bgLayer->scene = this;
    bgLayer->mainLayer = mainLayer;

    // At z-order 99 the cover lies above all the other layers; it is raised around interstitials
    // and videos.
    CoverLayer* cover = CoverLayer::create();
    if (!cover) return false;
    addChild(cover, 99, kGameSceneTagCover);

    if (const char* name = analyticsName("GameScoreNormalView", "GameScoreHardView", "GameTimeView"))
        os()->sendAnalyticsScene(name);
    return true;
}

void PLXGameScene::onEnter() {
    BaseScene::onEnter();
    kit::NotificationCenter* center = kit::NotificationCenter::getInstance();
    // The callbacks capture this, so each registration here needs its matching removeObserver in
    // onExit. A notification added in one place must be added in the other, or it could call into
    // a scene that is gone.
    center->addObserver(this, NOTIFICATION_ENTER_BACKGROUND, [this](kit::Ref* o) { onEnterBackground(o); });
    center->addObserver(this, NOTIFICATION_CLOSE_INTERSTITIAL_ADS, [this](kit::Ref* o) { onCloseInterstitialAds(o); });
    center->addObserver(this, NOTIFICATION_START_VIDEO_ADS, [this](kit::Ref* o) { onStartVideoAds(o); });
    center->addObserver(this, NOTIFICATION_CLOSE_VIDEO_ADS, [this](kit::Ref* o) { onCloseVideoAds(o); });
    center->addObserver(this, NOTIFICATION_RESULT_VIDEO_ADS, [this](kit::Ref* o) { onResultVideoAds(o); });
    center->addObserver(this, NOTIFICATION_RESULT_DIALOG, [this](kit::Ref* o) { onResultDialog(o); });

    os()->hideBanner();
    os()->hideAdsResultBanner();
    os()->hideMyBanner();
    // Requested at the start of the run, well before a continue can ask for a video;
    // runContinueWithVideo requests it once more.
    os()->precacheVideoAds();

    // The same picture that updateLayer gives for loading and playing: info shown, pause and
    // result hidden.
    setVisibleIf(getInfoLayer(), true);
    setVisibleIf(getPauseLayer(), false);
    setVisibleIf(getResultLayer(), false);

    onLoad();
}

void PLXGameScene::onExit() {
    kit::NotificationCenter* center = kit::NotificationCenter::getInstance();
    center->removeObserver(this, NOTIFICATION_ENTER_BACKGROUND);
    center->removeObserver(this, NOTIFICATION_CLOSE_INTERSTITIAL_ADS);
    center->removeObserver(this, NOTIFICATION_START_VIDEO_ADS);
    center->removeObserver(this, NOTIFICATION_CLOSE_VIDEO_ADS);
    center->removeObserver(this, NOTIFICATION_RESULT_VIDEO_ADS);
    center->removeObserver(this, NOTIFICATION_RESULT_DIALOG);
    BaseScene::onExit();
}

// --- states and layers ---------------------------------------------------------------------------

void PLXGameScene::updateLayer(GameState state) {
    // Loading and playing look alike here: only the info layer of these three shows. The method
    // works on its argument and does not touch gameState, so callers must set that themselves.
    setVisibleIf(getInfoLayer(), state != kGameStatePaused && state != kGameStateOver);
    setVisibleIf(getPauseLayer(), state == kGameStatePaused);
    setVisibleIf(getResultLayer(), state == kGameStateOver);
}

void PLXGameScene::onLoad() {
    // Until the timer fires the state stays loading, so a move to the background within these 0.2
    // s does not pause the game.
    scheduleOnce([this](float dt) { onLoadEnd(dt); }, 0.2f, kLoadTimer);
}

// The elapsed time is not used, which lets onStart and onReady call this with 0 to begin play
// without the delay.
void PLXGameScene::onLoadEnd(float) {
    os()->hideBanner();
    if (PLXGameInfoLayer* info = getInfoLayer()) info->showLabelStart();
    gameState = kGameStatePlaying;
}

void PLXGameScene::onStart() {
    onLoadEnd(0);
}

void PLXGameScene::onReady() {
    onLoadEnd(0);
}

void PLXGameScene::endGame() {}

// First half of the game over: it stops the play, stores the result and shows the closing label.
// The result panel waits for onGameoverEnded. stopGame comes before saveData, which reads the
// height and the play time from the main layer.
void PLXGameScene::onGameover() {
    PLXGameMainLayer* mainLayer = getMainLayer();
    if (mainLayer) mainLayer->stopGame();
    saveData();
    if (PLXGameInfoLayer* info = getInfoLayer()) {
        // Only a time attack that ended without a drop gets the finish label; other runs get the
        // game-over label.
        if (manager()->activeMode != kGameModeTime100m || (mainLayer && mainLayer->getIsDropped()))
            info->showLabelGameover();
        else
            info->showLabelFinish();
        info->hidePauseButton();
    }
    gameState = kGameStateOver;
}

void PLXGameScene::saveData() {
    PLXGameMainLayer* mainLayer = getMainLayer();
    const double height = mainLayer ? mainLayer->getScore() : 0.0;
    PLXGameManager* gm = manager();
    PLXScoreInfoEntity* record = gm->getActiveScoreEt();
    if (gm->activeMode == kGameModeTime100m) {
        double value = 0;
        // A time attack counts only from 100 m on. At 99 m the value stays 0, which the result
        // panel shows as dashes; at 100 m the play time is passed on, capped at 100, so 45.6 s
        // stays 45.6 and 123.4 s becomes 100.
        if (height >= 100.0 && mainLayer) value = std::min(static_cast<double>(mainLayer->playTime), 100.0);
        if (record) record->updateScore(value);
        // The height of a time attack also goes to the normal mode's figures: a run of 120 m adds
        // 120 to them, directly and not through updateScore.
        if (PLXScoreInfoEntity* normal = gm->getScoreEt(kGameModeNormal)) {
            normal->lastScore += height;
            normal->totalScore += height;
        }
    } else if (record) {
        record->updateScore(height);
    }
    gm->saveData();
    gm->submitRankData(gm->activeMode);
}

void PLXGameScene::onGameoverEnded() {
    if (PLXGameResultLayer* result = getResultLayer()) result->showResult();
    updateLayer(kGameStateOver);
    os()->showBanner();
    const int plays = manager()->getPlayCount();
    // Play counts divisible by five get an interstitial. Count 7 leaves a remainder of 2 and shows
    // the banners at once; count 10 raises the cover and lets onAdsInterstitialShow follow 0.8 s
    // later.
    if (plays % 5 != 0) {
        os()->showBanner();
        // The result banner appears on iOS in any language, on other systems only for Japanese.
        if (os()->isOsIos() || Utils::isJapanese()) os()->showAdsResultBanner();
    } else {
        // The cover stays up until onCloseInterstitialAds, or until onAdsInterstitialShow finds
        // interstitials disabled.
        if (CoverLayer* cover = getCoverLayer()) cover->showCover();
        scheduleOnce([this](float dt) { onAdsInterstitialShow(dt); }, 0.8f, kInterstitialTimer);
    }
    if (const char* name = analyticsName("ResultScoreNormalView", "ResultScoreHardView", "ResultTimeView"))
        os()->sendAnalyticsScene(name);
}

void PLXGameScene::onAdsInterstitialShow(float) {
    os()->showBanner();
    if (os()->isOsIos() || Utils::isJapanese()) os()->showAdsResultBanner();
    os()->showAdsInterstitial();
    // Switched off by the ad configuration, the host shows nothing and reports no close: nothing
    // would ever take the cover down again.
    if (!interstitialEnabled()) {
        kit::log("PLXGameScene: interstitial disabled, cover hidden");
        if (CoverLayer* cover = getCoverLayer()) cover->hideCover();
    }
}

// --- pause -----------------------------------------------------------------------------------------

void PLXGameScene::onPause() {
    pauseBgm();
    // The replay of host callbacks keeps running: a dialog answer or an advertisement's close
    // must not wait for the player to resume.
    pauseSceneKeepingReplay();
    // gameState still holds the state before the pause here, so the main layer is paused only out
    // of running play. This is why the new state is assigned at the end of the method.
    if (gameState == kGameStatePlaying) {
        if (PLXGameMainLayer* mainLayer = getMainLayer()) mainLayer->pauseGame();
    }
    if (PLXGameInfoLayer* info = getInfoLayer()) info->pauseGame();
    updateLayer(kGameStatePaused);
    // Started after the pause, so it runs while the scene's older timers and actions are held.
    runAction(kit::Sequence::create(kit::DelayTime::create(1.0f), kit::CallFunc::create([this] { onPauseBanner(); })));
    os()->sendAnalyticsScene("PauseView");
    gameState = kGameStatePaused;
}

void PLXGameScene::onPauseBanner() {
    // A quick resume does not cancel the delayed action, so the state is tested when it fires:
    // paused at 0 s and resumed at 0.6 s, the game is playing again at 1 s and no banner appears.
    if (gameState != kGameStatePlaying) os()->showBanner();
}

void PLXGameScene::onResume() {
    // Undoes onPause: music, timers and actions first, then the play field, the info layer and the
    // visible layers, and last the state.
    resumeBgm();
    resumeSceneKeepingReplay();
    // Tested before gameState changes below; from any state other than paused, the main layer is
    // not started.
    if (gameState == kGameStatePaused) {
        if (PLXGameMainLayer* mainLayer = getMainLayer()) mainLayer->startGame();
    }
    if (PLXGameInfoLayer* info = getInfoLayer()) info->resumeGame();
    updateLayer(kGameStatePlaying);
    os()->hideAdsResultBanner();
    os()->hideBanner();
    os()->hideMyBanner();
    gameState = kGameStatePlaying;
}

// --- leaving ---------------------------------------------------------------------------------------

bool PLXGameScene::beginLeaving() {
    // Refuses another exit once finishLeaving has set the flag, so a second tap during the
    // transition does nothing. A caller that gets false must not go on to finishLeaving.
    if (isSceneChanging) return false;
    os()->hideAdsResultBanner();
    os()->hideMyBanner();
    // The continue data belongs to the run being left; clearing it keeps it out of the next one.
    if (ContinueInfoEntity* cont = manager()->getContinueEt()) cont->clearData();
    return true;
}

void PLXGameScene::finishLeaving(kit::Scene* target) {
    if (target) kit::Director::getInstance()->replaceScene(manager()->getTransition(target));
    isSceneChanging = true;
}

void PLXGameScene::onRestart() {
    if (!beginLeaving()) return;
    // createSharedInstance drops the class's reference to this scene itself; dropping it here
    // as well would release it twice. The director keeps this scene alive until it is replaced.
    finishLeaving(createSharedInstance());
}

void PLXGameScene::onGotoMode() {
    if (!beginLeaving()) return;
    // Of the three exits only this one stops the music; a restart and the way to the title leave
    // it alone.
    if (PLXSoundBaseManager* sound = PLXMainManager::getSoundManager()) sound->stopBgm();
    finishLeaving(PLXModeScene::create());
}

void PLXGameScene::onGotoTop() {
    if (!beginLeaving()) return;
    finishLeaving(PLXTopScene::create());
}

// --- continue with a video -----------------------------------------------------------------------

void PLXGameScene::runContinueWithVideo() {
    if (isSceneChanging) return;
    os()->precacheVideoAds();
    // This only asks the question. The answer comes back as a notification to onResultDialog,
    // which recognises it by kDialogTagVideoContinue; the run goes on only after onResultVideoAds
    // reports success and onContinue is called.
    os()->showDialog("", LocalizedString("STR_VIDEO_DIALOG", nullptr), LocalizedString("STR_VIDEO_DIALOG_YES", nullptr),
                     LocalizedString("STR_VIDEO_DIALOG_NO", nullptr), kDialogTagVideoContinue);
}

void PLXGameScene::onResultDialog(kit::Ref* object) {
    auto* value = dynamic_cast<NotificationDialogValue*>(object);
    // Answers from other dialogs can arrive here too, so the tag is compared. Declining changes
    // nothing, and the result panel stays as it is.
    if (!value || value->getTag() != kDialogTagVideoContinue || !value->getIsOk()) return;
    // A network state of 0 is treated as no connection: the player gets an error message and no
    // video is started.
    if (os()->getNetworkState() != 0) {
        if (CoverLayer* cover = getCoverLayer()) cover->showCover();
        os()->hideBanner();
        os()->hideAdsResultBanner();
        os()->showVideoAds();
        // Marks that a video result is expected; onResultVideoAds ignores results while this is
        // false.
        isWaitingVideo = true;
    } else {
        os()->showDialog("", LocalizedString("STR_VIDEO_ERR_NETWORK", nullptr),
                         LocalizedString("STR_VIDEO_DIALOG_OK", nullptr), kDialogTagNone);
    }
}

void PLXGameScene::onStartVideoAds(kit::Ref*) {
    PLXSoundManager::sharedInstance()->pauseBgm();
}

void PLXGameScene::onCloseVideoAds(kit::Ref*) {
    // Closing brings back the music and hides the cover whether or not the video earned the
    // continue; that verdict comes separately through onResultVideoAds.
    resumeBgm();
    if (CoverLayer* cover = getCoverLayer()) cover->hideCover();
}

void PLXGameScene::onResultVideoAds(kit::Ref* object) {
    if (!isWaitingVideo) return;
    // Cleared before the result is examined, so one request yields at most one continue, even if
    // the result is reported twice.
    isWaitingVideo = false;
    auto* value = dynamic_cast<NotificationVideoAdsValue*>(object);
    // An object of another type counts as a failure, just like a reported one: the player gets a
    // message and the run stays over.
    if (value && value->getSuccess()) {
        runAction(kit::Sequence::create(kit::DelayTime::create(0.5f), kit::CallFunc::create([this] { onContinue(); })));
    } else {
        os()->showDialog("", LocalizedString("STR_VIDEO_ERR_STOCK", nullptr),
                         LocalizedString("STR_VIDEO_DIALOG_OK", nullptr), kDialogTagNone);
    }
}

// Takes the finished run up again in the same scene, with the same layers. The result panel is
// only hidden here, and the next game over fills it anew.
void PLXGameScene::onContinue() {
    ContinueInfoEntity* cont = manager()->getContinueEt();
    os()->hideBanner();
    os()->hideAdsResultBanner();
    os()->hideMyBanner();
    if (cont) cont->runContinue();
    // Hidden here as well, so the continued run does not depend on the video's close notification
    // having arrived first.
    if (CoverLayer* cover = getCoverLayer()) cover->hideCover();
    updateLayer(kGameStatePlaying);
    os()->hideBanner();
    if (PLXGameInfoLayer* info = getInfoLayer()) info->showLabelStart();
    // The state is playing before the main layer goes on, so a move to the background from here on
    // pauses the game as usual.
    gameState = kGameStatePlaying;
    if (PLXGameMainLayer* mainLayer = getMainLayer()) mainLayer->continueGame();
    if (PLXGameInfoLayer* info = getInfoLayer()) info->continueGame();
}

void PLXGameScene::onEnterBackground(kit::Ref*) {
    // Loading, paused and finished games are left as they are, so a game that is already paused is
    // not paused a second time.
    if (gameState == kGameStatePlaying) onPause();
}

void PLXGameScene::onCloseInterstitialAds(kit::Ref*) {
    // Takes down the cover that onGameoverEnded raised before the interstitial.
    if (CoverLayer* cover = getCoverLayer()) cover->hideCover();
}

// --- children --------------------------------------------------------------------------------------

CoverLayer* PLXGameScene::getCoverLayer() const {
    // This getter and those below find a child by the tag init gave it, and return null when it is
    // missing or of another type; callers therefore test the result before use.
    return dynamic_cast<CoverLayer*>(getChildByTag(kGameSceneTagCover));
}

PLXGameMainLayer* PLXGameScene::getMainLayer() const {
    return dynamic_cast<PLXGameMainLayer*>(getChildByTag(kGameSceneTagMain));
}

PLXGameInfoLayer* PLXGameScene::getInfoLayer() const {
    return dynamic_cast<PLXGameInfoLayer*>(getChildByTag(kGameSceneTagInfo));
}

PLXGamePauseLayer* PLXGameScene::getPauseLayer() const {
    return dynamic_cast<PLXGamePauseLayer*>(getChildByTag(kGameSceneTagPause));
}

PLXGameResultLayer* PLXGameScene::getResultLayer() const {
    return dynamic_cast<PLXGameResultLayer*>(getChildByTag(kGameSceneTagResult));
}

PLXGameBgLayer* PLXGameScene::getBgLayer() const {
    return dynamic_cast<PLXGameBgLayer*>(getChildByTag(kGameSceneTagBg));
}
