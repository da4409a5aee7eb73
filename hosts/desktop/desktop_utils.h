#pragma once
// The platform services of the desktop program. What a phone's host does is done here the way a
// desktop user expects: the network state is a setting, analytics go to a log file, the
// leaderboard is a file of best scores, sharing writes a file, and ads are simulated on a host
// thread that reports back through the same reserve* callbacks a phone's host uses.
//
// Files (in the writable folder): "analytics.log" (one line per screen or event, appended),
// "leaderboard.txt" (one best score per board), "share.txt" (the last shared text and picture).

#include "Managers/OsUtils.h"

#include "host_services.h"
#include "host_texts.h"
#include "host_overlay.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skyhop {

/// How the desktop host behaves.
struct DesktopUtilsConfig {
    bool offline = false;               ///< getNetworkState answers 0
    bool videoStock = true;             ///< false: every video fails (result false, then closed)
    double interstitialSeconds = 5.0;   ///< how long a simulated interstitial shows
    double videoSeconds = 5.0;          ///< how long a simulated video plays
    double hostDelaySeconds = 0.3;      ///< the host's reaction time before an ad is shown
    /// 0: host time is the wall clock (a window). Above 0 (headless): host time is counted in
    /// ticks of this length that only advanceHostClock makes, so ads end at fixed frames.
    double tickSeconds = 0.0;
    SafeAreaInsets safeArea;            ///< what getSafeAreaInsets answers (zeros by default)
};

class DesktopUtils : public OsUtils {
public:
    /// A host with its own settings (tests make their own; the program uses sharedInstance()).
    explicit DesktopUtils(const DesktopUtilsConfig& config = DesktopUtilsConfig());
    /// Stops the simulated ads (without their reports) and waits for their threads.
    ~DesktopUtils() override;

    /// The instance behind OsUtils::sharedUtils(), built on first use from the shared config.
    static DesktopUtils* sharedInstance();
    /// The settings the shared instance is built with; call before the first sharedUtils().
    static void configureShared(const DesktopUtilsConfig& config);

    // --- OsUtils --------------------------------------------------------------------------
    bool isOsIos() override { return false; }
    bool isOsAmazon() override { return false; }
    int getNetworkState() override;
    /// The configured insets (zero unless --safe-area or --device set them).
    SafeAreaInsets getSafeAreaInsets() override { return config_.safeArea; }
    bool snsEnable() override { return true; }
    /// Writes "share.txt": the text, then a line "image: PATH" when a picture came with it.
    void postSns(const std::string& text, const std::string& imagePath) override;
    void startGame() override;
    void endGame() override;
    /// Shows the best scores of "leaderboard.txt" in a view answered like a one-button dialog.
    void showRankView() override;
    /// Keeps score in "leaderboard.txt" when it beats the board's best (lower is better on
    /// the time-attack board, higher on the others). Unreadable scores are refused.
    void submitRankData(const std::string& id, const std::string& score, int decimals) override;
    using OsUtils::submitRankData;
    void showStoreView() override;
    void showReviewView() override;
    void showRewardView() override;
    void showBanner() override;
    void hideBanner() override;
    void showMyBanner() override;
    void hideMyBanner() override;
    void showAdsResultBanner() override;
    void hideAdsResultBanner() override;
    /// When interstitials are enabled: stops the frame loop, shows the ad for a while on a host
    /// thread, then reserves its close (which restarts the loop).
    void showAdsInterstitial() override;
    void precacheVideoAds() override;
    /// A simulated video on a host thread: shown, played, then result true and closed; without
    /// stock: result false and closed. The end waits until the game has replayed "shown".
    void showVideoAds() override;
    /// Appends "scene NAME" to "analytics.log".
    void sendAnalyticsScene(const std::string& name) override;
    /// Appends "event CATEGORY ACTION LABEL VALUE" to "analytics.log".
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value) override;
    /// Logs the text and shows it for two seconds of host time (toastText).
    void showToast(const std::string& text) override;
    /// Logs the texts and keeps the dialog open until the host answers it (answerDialog).
    void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no, long tag) override;
    using OsUtils::showDialog;
    /// Asks the program to end after the current frame (isExitRequested).
    void runExit() override;
    bool isGDPREEA() override { return false; }
    void showGDPRDialog() override;

    // --- the host side --------------------------------------------------------------------
    /// Answers an open dialog (yes = its yes button; a one-button dialog's button is "no"): it
    /// closes at once and a host thread reserves the result with its tag (at the next tick when
    /// stepped), as a phone's dialog reports. False when no such dialog is open.
    bool answerDialog(unsigned id, bool yes);
    /// Answers the oldest open dialog; false when none is open.
    bool answerOldestDialog(bool yes);
    /// The dialogs asked for and not answered yet, oldest first.
    std::vector<DialogRequest> openDialogs() const;

    /// The ad on screen: an interstitial or a video from its request until its close.
    AdCard adCard() const;
    /// The ad's close button: an interstitial closes, a video closed before its end fails
    /// (result false, then closed). The ad's host thread reports it at its next tick. False when
    /// no ad is up.
    bool closeAd();
    /// The toast on screen ("" for none).
    std::string toastText() const;

    /// Whether runExit was called.
    bool isExitRequested() const { return exitRequested_; }
    /// What the host is showing besides the game: an ad's countdown, a toast ("" for nothing).
    std::string getStatusText() const;
    /// Banner states, as the game asked and the ad configuration allowed.
    bool isBannerShown() const { return bannerShown_; }
    bool isMyBannerShown() const { return myBannerShown_; }
    bool isResultBannerShown() const { return resultBannerShown_; }
    /// Waits until every simulated ad has made its first report (shown, or failed), so the
    /// frames of a headless run do not race the host thread. Returns at once when none is starting.
    /// With ticks: waits until every ad is waiting for a later tick, or done.
    void waitUntilHostSettled();
    /// With ticks: one tick of host time passes; every ad whose wait ended makes its step, one
    /// after the other in the order they started, until it waits again (or is done). Ads
    /// started meanwhile begin at the next tick.
    void advanceHostClock();
    /// The ticks made so far (0 without ticks).
    unsigned long hostTicks() const { return hostTick_; }
    /// Whether a simulated ad is still running.
    bool isAdRunning() const;
    /// With ticks: whether an ad has made progress (a report, a countdown step) within the last
    /// ticks; an ad that only polls for a frame that does not come is not progressing.
    bool isAdProgressing(unsigned long ticks) const;
    /// Stops the simulated ads (no more reports) and waits for their threads.
    void shutdown();

    /// What the host shows now, for its overlay.
    HostScreen hostScreen() const;

    /// The best scores kept in "leaderboard.txt", by board id (empty when the file is missing).
    std::map<std::string, std::string> readBestScores() const;

    static const char* const kAnalyticsLogFile;  ///< "analytics.log"
    static const char* const kLeaderboardFile;   ///< "leaderboard.txt"
    static const char* const kShareFile;         ///< "share.txt"
    static const char* const kTimeAttackBoard;   ///< the board where lower is better

private:
    struct Worker;
    /// Runs body on a new host thread; body returns early when stop is set (waitFor false).
    void startWorker(const char* name, std::function<void(Worker&)> body);
    /// Waits seconds on a worker; false when the host is shutting down. With ticks the seconds
    /// are rounded up to whole ticks (none for 0).
    bool waitFor(Worker& worker, double seconds);
    /// With ticks: waits until the worker's tick (worker.until, set with waiting) has come.
    bool waitForTick(Worker& worker);
    /// Seconds of host time: the wall clock, or the ticks made.
    double hostNow() const;
    bool stepped() const { return config_.tickSeconds > 0.0; }
    /// Marks the worker as having made progress at this tick.
    void markProgress(Worker& worker);
    enum class CountDown { Done, Closed, Stopped };
    /// Counts down seconds on a worker with "label N.N s" in the status line and the ad card's
    /// countdown; Closed when the ad's close button was pressed meanwhile.
    CountDown countDown(Worker& worker, AdCard::Kind kind, const std::string& label, double seconds);
    void setAdCard(AdCard::Kind kind, double secondsLeft, double totalSeconds = 0.0);
    /// Takes a pending close request (under workersMutex_).
    bool takeCloseRequest();
    /// Whether the show entry of the video was taken by the game's replay (under the lock).
    bool isShowEntryPending();
    void appendAnalytics(const std::string& fields);
    void setStatus(const std::string& text, double seconds);
    /// Marks a worker's first report (shown, or failed) as made.
    void markStarted(Worker& worker);
    /// Opens a card for a view a phone would open (answered like a one-button dialog).
    void openCard(HostText title, HostText what);
    /// Opens a dialog: logs it and keeps it open.
    void openDialog(DialogRequest dialog);

    DesktopUtilsConfig config_;
    std::atomic<bool> exitRequested_{false};
    std::atomic<bool> bannerShown_{false}, myBannerShown_{false}, resultBannerShown_{false};
    std::atomic<bool> videoPrecached_{false};

    mutable std::mutex filesMutex_;       // analytics, leaderboard, share files

    mutable std::mutex dialogMutex_;
    std::vector<DialogRequest> dialogs_;  // open, oldest first
    unsigned nextDialogId_ = 1;

    mutable std::mutex statusMutex_;
    std::string status_;
    double statusUntil_ = 0.0;            // host seconds; 0: until replaced
    std::string toast_;
    double toastUntil_ = 0.0;             // host seconds
    AdCard adCard_;

    mutable std::mutex workersMutex_;
    std::condition_variable workersCv_;
    std::vector<std::unique_ptr<Worker>> workers_;
    bool stopping_ = false;
    int starting_ = 0;                    // workers that have not made their first report
    std::atomic<unsigned long> hostTick_{0};  // written under workersMutex_
    Worker* turn_ = nullptr;              // with ticks: the one worker let run now
    bool closeRequested_ = false;         // the ad's close button was pressed
};

}  // namespace skyhop
