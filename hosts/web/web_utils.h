#pragma once
// The platform services of the web page. A page has one thread, so what the desktop does on host
// threads happens here between frames: the page's clock is its animation frames (a tick each,
// counted while the game's frame loop is stopped too), dialogs wait for a click or a key, the
// simulated ads count down in ticks and report back through the same reserve* callbacks a phone's
// host uses, at the next tick. Analytics go to the browser's console; the leaderboard and the last
// share are files of the writable folder (kept in the browser's storage when it opens).

#include "Managers/OsUtils.h"

#include "host_overlay.h"
#include "host_services.h"
#include "host_texts.h"

#include <map>
#include <string>
#include <vector>

namespace skyhop {

/// How the page's host behaves.
struct WebUtilsConfig {
    bool offline = false;              ///< getNetworkState answers 0 whatever the browser says
    bool videoStock = true;            ///< false: every video fails (result false, then closed)
    double adSeconds = 5.0;            ///< how long a simulated interstitial or video shows
    double tickSeconds = 1.0 / 60.0;   ///< host time per tick
};

class WebUtils : public OsUtils {
public:
    explicit WebUtils(const WebUtilsConfig& config = WebUtilsConfig());

    /// The instance behind OsUtils::sharedUtils(), built on first use from the shared config.
    static WebUtils* sharedInstance();
    /// The settings the shared instance is built with; call before the first sharedUtils().
    static void configureShared(const WebUtilsConfig& config);

    // --- OsUtils --------------------------------------------------------------------------
    bool isOsIos() override { return false; }
    bool isOsAmazon() override { return false; }
    /// 0 when configured offline or the browser says it is offline, else 1.
    int getNetworkState() override;
    bool snsEnable() override { return true; }
    /// Writes "share.txt" (the text, then "image: PATH") and logs it to the console.
    void postSns(const std::string& text, const std::string& imagePath) override;
    void startGame() override;
    void endGame() override;
    void showRankView() override;
    /// Keeps the score in "leaderboard.txt" when it beats the board's best (lower is better on the
    /// time-attack board); unreadable scores are refused.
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
    void showAdsInterstitial() override;
    void precacheVideoAds() override;
    void showVideoAds() override;
    void sendAnalyticsScene(const std::string& name) override;
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value) override;
    void showToast(const std::string& text) override;
    void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no, long tag) override;
    using OsUtils::showDialog;
    void runExit() override;
    bool isGDPREEA() override { return false; }
    void showGDPRDialog() override;

    // --- the page's side ------------------------------------------------------------------
    /// One tick of host time (every animation frame): a toast ages, an ad counts down and reports.
    void tick();
    /// Answers an open dialog (yes = its yes button; a one-button dialog's button is "no"); its
    /// result is reserved at the next tick. False when no such dialog is open.
    bool answerDialog(unsigned id, bool yes);
    bool answerOldestDialog(bool yes);
    std::vector<DialogRequest> openDialogs() const { return dialogs_; }
    /// The ad's close button: an interstitial closes, a video closed early fails. False when none is up.
    bool closeAd();
    AdCard adCard() const;
    std::string toastText() const;
    bool isExitRequested() const { return exitRequested_; }
    /// What the overlay draws now.
    HostScreen hostScreen() const;
    /// The best scores kept in "leaderboard.txt", by board id.
    std::map<std::string, std::string> readBestScores() const;
    /// Whether an ad is on its way or showing.
    bool isAdRunning() const { return ad_.phase != AdPhase::None; }

    static const char* const kLeaderboardFile;  ///< "leaderboard.txt"
    static const char* const kShareFile;        ///< "share.txt"
    static const char* const kTimeAttackBoard;  ///< the board where lower is better

private:
    enum class AdPhase { None, Starting, Showing };
    struct Ad {
        AdCard::Kind kind = AdCard::Kind::None;
        AdPhase phase = AdPhase::None;
        unsigned long endTick = 0;
        bool closeRequested = false;
    };
    struct PendingResult {
        unsigned long tick;
        long tag;
        bool ok;
    };
    double now() const { return static_cast<double>(ticks_) * config_.tickSeconds; }
    unsigned long ticksFor(double seconds) const;
    void openCard(HostText title, HostText what);
    void openDialog(DialogRequest dialog);
    void endAd(bool watched);

    WebUtilsConfig config_;
    unsigned long ticks_ = 0;
    bool exitRequested_ = false;
    bool bannerShown_ = false, myBannerShown_ = false, resultBannerShown_ = false;
    bool videoPrecached_ = false;
    std::vector<DialogRequest> dialogs_;
    unsigned nextDialogId_ = 1;
    std::vector<PendingResult> results_;
    std::string toast_;
    unsigned long toastUntil_ = 0;
    Ad ad_;
};

}  // namespace skyhop
