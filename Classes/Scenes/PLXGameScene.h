#pragma once
// The scene in which one run is played. It stacks the play field, the sky, the head-up display,
// the pause panel, the result panel and the modal cover; drives the run through its states; saves
// the records when a run ends; asks the host for banners, the interstitial of every fifth play and
// the video that grants a continue; and leaves for a fresh play scene, the mode select or the
// title. A new scene is built for every run; the class keeps the current one as its shared
// instance (one counted reference).
//
// The children hold plain back-pointers to the scene: the scene outlives them.

#include "GameDefines.h"
#include "Scenes/BaseScene.h"

namespace kit {
class Ref;
}

class PLXGameMainLayer;
class PLXGameInfoLayer;
class PLXGamePauseLayer;
class PLXGameResultLayer;
class PLXGameBgLayer;
class CoverLayer;

/// Tags of the play scene's children (each child's z-order is its tag, except the sky at 0).
enum PLXGameSceneTag : int {
    kGameSceneTagMain = 1,     ///< PLXGameMainLayer, z 1
    kGameSceneTagInfo = 2,     ///< PLXGameInfoLayer, z 2
    kGameSceneTagPause = 4,    ///< PLXGamePauseLayer, z 4
    kGameSceneTagResult = 5,   ///< PLXGameResultLayer, z 5
    kGameSceneTagBg = 6,       ///< PLXGameBgLayer, z 0
    kGameSceneTagCover = 99,   ///< CoverLayer, z 99
};

class PLXGameScene : public BaseScene {
public:
    /// The current play scene, or null.
    static PLXGameScene* sharedInstance();
    /// Drops the class's reference to the previous instance (once), builds a new scene and keeps
    /// one reference to it; null (and no instance) if initialisation fails.
    static PLXGameScene* createSharedInstance();
    /// Drops the class's reference; the shared instance becomes null.
    static void clearSharedInstance();
    /// A new scene (autoreleased); null if initialisation fails.
    static PLXGameScene* create();
    ~PLXGameScene() override;

    /// Builds the children with their back-pointers and sends the mode's analytics screen name.
    bool init() override;
    /// Observes the six host notifications, hides the banners, precaches a video, schedules onLoadEnd.
    void onEnter() override;
    /// Stops observing the six notifications, then leaves the stage.
    void onExit() override;

    // --- states and layers --------------------------------------------------------------------
    /// Head-up display shown except while paused or over; pause panel only while paused; result
    /// panel only when over.
    void updateLayer(GameState state);
    /// Schedules onLoadEnd once, 0.2 s from now.
    void onLoad();
    /// The start of the run: start banner, kGameStatePlaying (the field starts at the first touch).
    void onLoadEnd(float dt);
    /// The same steps as onLoadEnd.
    void onStart();
    /// The same steps as onLoadEnd.
    void onReady();
    /// Does nothing.
    void endGame();
    /// The play field ended the run: stop it, save, end banner, kGameStateOver.
    void onGameover();
    /// The end banner has played: result panel, banners, the interstitial of every fifth play.
    void onGameoverEnded();
    /// Pauses the run: music, the scene's timers and actions (not the replay of host callbacks),
    /// the field when playing, the display; pause panel; the banner 1 s later.
    void onPause();
    /// Shows the banner if the run is still not playing (1 s after onPause).
    void onPauseBanner();
    /// Resumes from the pause panel; a field paused before its first touch starts at once.
    void onResume();
    /// A new run in a new play scene (0.2 s cross-fade); ignored once a change has started.
    void onRestart();
    /// To the mode-select scene (0.2 s cross-fade); ignored once a change has started.
    void onGotoMode();
    /// To the title scene (0.2 s cross-fade); ignored once a change has started.
    void onGotoTop();
    /// Continues the ended run after a granted video (0.5 s after the video's success).
    void onContinue();
    /// Records the run in the active mode's record, saves and submits the bests.
    void saveData();

    // --- children -----------------------------------------------------------------------------
    /// The modal cover (tag 99).
    CoverLayer* getCoverLayer() const;
    /// The play field (tag 1).
    PLXGameMainLayer* getMainLayer() const;
    /// The head-up display (tag 2).
    PLXGameInfoLayer* getInfoLayer() const;
    /// The pause panel (tag 4).
    PLXGamePauseLayer* getPauseLayer() const;
    /// The result panel (tag 5).
    PLXGameResultLayer* getResultLayer() const;
    /// The sky (tag 6).
    PLXGameBgLayer* getBgLayer() const;

    // --- advertising and host answers ---------------------------------------------------------
    /// 0.8 s after the fifth play's result: banners, then the interstitial. With interstitials
    /// switched off by the ad configuration no close will come, so the cover goes at once.
    virtual void onAdsInterstitialShow(float dt);
    /// The result panel's continue button: asks whether to watch a video (dialog tag 101).
    virtual void runContinueWithVideo();
    /// "notificationEnterBackground": pauses a run in play.
    virtual void onEnterBackground(kit::Ref* object);
    /// "notificationCloseInterstitialAds": hides the cover.
    virtual void onCloseInterstitialAds(kit::Ref* object);
    /// "notificationStartVideoAds": pauses the music.
    virtual void onStartVideoAds(kit::Ref* object);
    /// "notificationCloseVideoAds": resumes the music, hides the cover.
    virtual void onCloseVideoAds(kit::Ref* object);
    /// "notificationResultVideoads" (NotificationVideoAdsValue): only when this scene asked.
    virtual void onResultVideoAds(kit::Ref* object);
    /// "notificationResultDialog" (NotificationDialogValue): a yes to tag 101 asks for the video.
    virtual void onResultDialog(kit::Ref* object);

    /// A scene replacement has started; later requests to leave are ignored.
    bool isSceneChanging = false;
    /// The run's state.
    GameState gameState = kGameStateLoading;
    /// A video for a continue was asked for and its result has not come yet.
    bool isWaitingVideo = false;

protected:
    PLXGameScene() = default;

private:
    static PLXGameScene* _sharedInstance;

    /// Steps 1 and 2 shared by the three ways out; false when a change has already started.
    bool beginLeaving();
    /// Replaces the running scene with target in the cross-fade and marks the change.
    void finishLeaving(kit::Scene* target);
    /// The screen name of the active mode, or null for a mode that sends none.
    static const char* analyticsName(const char* normal, const char* hard, const char* time);
};
