#pragma once
// The one interface through which the game asks the platform for services (ads, dialogs,
// sharing, leaderboards, analytics, ...). Host callbacks arrive on the host's thread; they are
// only reserved here and replayed on the game thread in the next frame as notifications.

#include "GameDefines.h"
#include "base/value.h"
#include "base/vector.h"

#include <functional>
#include <mutex>
#include <string>

/// A host callback waiting in OsUtils::pendingCallbacks.
enum CallbackType : int {
    kCallbackCloseAdsInterstitial = 1,  ///< replayed as onCloseAdsInterstitial()
    kCallbackShowVideoAds = 2,          ///< replayed as onShowVideoAds()
    kCallbackCloseVideoAds = 3,         ///< replayed as onCloseVideoAds()
    kCallbackResultVideoAds = 4,        ///< replayed as onResultVideoAds(videoAdsResult)
    kCallbackResultDialog = 5,          ///< replayed as onResultDialog(dialogTag, dialogIsOk)
    /// Replayed as submitRankData(kGameModeAll): lets the host's leaderboard entry read the
    /// records on the game thread instead of its own.
    kCallbackSubmitRankData = 6,
};

/// Safe-area insets of the screen in design points.
struct SafeAreaInsets {
    float top = 0.f;
    float bottom = 0.f;
    float left = 0.f;
    float right = 0.f;
};

class OsUtils {
public:
    /// The platform's implementation, built on first use; defined once per executable
    /// (the JNI library, the desktop program, each test program).
    static OsUtils* sharedUtils();

    virtual ~OsUtils();
    OsUtils(const OsUtils&) = delete;
    OsUtils& operator=(const OsUtils&) = delete;

    /// Whether the host is iOS.
    virtual bool isOsIos() = 0;
    /// Whether the host is an Amazon device.
    virtual bool isOsAmazon() = 0;
    /// 0 offline; 1 and 2 online.
    virtual int getNetworkState() = 0;
    /// Safe-area insets (points): top, bottom and two more nobody reads. Generic: all zero.
    virtual SafeAreaInsets getSafeAreaInsets();
    /// Whether sharing is offered.
    virtual bool snsEnable() = 0;
    /// Shares text with the image at imagePath. Generic: nothing.
    virtual void postSns(const std::string& text, const std::string& imagePath);
    /// The host closed its share view. Generic: nothing.
    virtual void onPostSnsClose();
    /// Renders the running scene into "screenshot.jpg" in the writable folder; returns that name,
    /// or "" when no picture could be written (no GL context, no room).
    virtual std::string saveScreenShot();
    virtual void startGame() = 0;
    virtual void endGame() = 0;
    /// Generic: nothing.
    virtual void gotoTop();
    /// Opens the host's leaderboard view.
    virtual void showRankView() = 0;
    /// Submits a formatted score to a leaderboard; decimals is its number of decimals.
    virtual void submitRankData(const std::string& id, const std::string& score, int decimals) = 0;
    /// Generic: PLXGameManager::submitRankData(mode).
    virtual void submitRankData(GameMode mode);
    virtual void showStoreView() = 0;
    virtual void showReviewView() = 0;
    virtual void showRewardView() = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void showMyBanner() = 0;
    virtual void hideMyBanner() = 0;
    virtual void showAdsResultBanner() = 0;
    virtual void hideAdsResultBanner() = 0;
    /// Generic: stops the frame loop for kControlTypeAds.
    virtual void showAdsInterstitial();
    /// Replay: restarts the frame loop (ads), then posts "notificationCloseInterstitialAds".
    virtual void onCloseAdsInterstitial();
    virtual void precacheVideoAds() = 0;
    virtual void showVideoAds() = 0;
    /// Replay: posts "notificationStartVideoAds", stops the loop (ads), sends the Show event.
    virtual void onShowVideoAds();
    /// Replay: restarts the frame loop (ads), then posts "notificationCloseVideoAds".
    virtual void onCloseVideoAds();
    /// Replay: posts "notificationResultVideoads" with the payload, sends Success or Error.
    virtual void onResultVideoAds(bool success);
    /// Reports a screen view.
    virtual void sendAnalyticsScene(const std::string& name) = 0;
    /// Reports an event.
    virtual void sendAnalyticsEvent(const std::string& category, const std::string& action,
                                    const std::string& label, int value) = 0;
    /// Generic: nothing.
    virtual void showToast(const std::string& text);
    /// A dialog with two buttons (an empty yes label: one button); the answer comes back through
    /// reserveResultDialog with tag.
    virtual void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                            const std::string& no, long tag) = 0;
    /// One button: the five-argument form with yes empty and no = button.
    virtual void showDialog(const std::string& title, const std::string& message, const std::string& button,
                            long tag);
    /// Replay: logs, then posts "notificationResultDialog" with the payload.
    virtual void onResultDialog(long tag, bool ok);
    /// Generic: nothing.
    virtual void runExit();
    /// Generic: nothing; the callback is not called.
    virtual void showIdfaDialog(std::function<void()> callback);
    /// Whether the data-protection consent is needed.
    virtual bool isGDPREEA() = 0;
    virtual void showGDPRDialog() = 0;

    /// Entries that may wait at once. A host that reserves faster than frames replay (a storm
    /// of threads, or frames not running) fills it; then a new entry of a kind that already waits
    /// is merged into that one instead of appended (every kind replays the same way, and results
    /// replay the latest stored value whichever entry carries them), which moves to the newest
    /// place as the reservation it now stands for; logged once per burst.
    /// An entry of a kind that does not wait is always appended, so a dialog answer or a video
    /// result the game waits for is never lost; the list holds at most this plus one per kind.
    static constexpr size_t kMaxPendingCallbacks = 1024;
    /// Entries one frame replays at most; the rest wait for the next frames (a burst is spread
    /// out instead of stalling one frame).
    static constexpr size_t kMaxReplayedPerFrame = 64;
    /// Replay time one frame spends at most (milliseconds), counted once kMinReplayedPerFrame
    /// entries have been replayed.
    static constexpr double kReplayBudgetMs = 4.0;
    /// Entries a frame replays whatever the clock says: a handful of ordinary callbacks (a dialog
    /// answer with the close that came with it) stays in the one frame the host reserved it for,
    /// even on a slow or busy device where one handler alone takes longer than the budget.
    static constexpr size_t kMinReplayedPerFrame = 8;

    /// Host thread: appends an entry; an ad close restarts the frame loop at once.
    virtual void reserveCallback(CallbackType type);
    /// Host thread: stores the video result and appends its entry.
    virtual void reserveResultVideoAds(bool success);
    /// Host thread: stores the dialog result and appends its entry.
    virtual void reserveResultDialog(long tag, bool ok);
    /// Game thread, every frame: replays the entries reserved so far, newest first (at most
    /// kMaxReplayedPerFrame of the oldest, within kReplayBudgetMs; the rest, all newer, wait).
    virtual void invokeCallback();
    /// Reservations of type merged into a waiting entry since the start (takes the lock).
    size_t mergedCallbacks(CallbackType type);

    /// Whether the window is shorter than 480 design points (squarer than 2:3).
    bool isTablet();
    /// Does nothing.
    void addRewardPoints(bool, int);

protected:
    OsUtils() = default;

    /// Reserved entries, boxed CallbackType values. Guarded by callbackMutex.
    kit::Vector<kit::Integer*> pendingCallbacks;
    /// Success flag of the latest reserved video result. Guarded by callbackMutex.
    bool videoAdsResult = false;
    /// Tag of the latest reserved dialog result. Guarded by callbackMutex.
    long dialogTag = 0;
    /// OK flag of the latest reserved dialog result. Guarded by callbackMutex.
    bool dialogIsOk = false;
    /// The one lock of reservations and of the replay taking them (recursive: the result
    /// reservations store their value and append their entry under one hold).
    std::recursive_mutex callbackMutex;

    /// Whether an entry of type waits in pendingCallbacks (takes the lock).
    bool isReserved(CallbackType type);

private:
    static constexpr int kCallbackKinds = 7;  // CallbackType values 1..6, 0 unused
    /// Merged reservations by type, and whether the burst in progress was logged. Guarded by
    /// callbackMutex.
    size_t mergedCallbacks_[kCallbackKinds] = {};
    bool burstLogged_ = false;

protected:

    /// Four zeros.
    static const SafeAreaInsets kSafeAreaInsetsZero;
};
