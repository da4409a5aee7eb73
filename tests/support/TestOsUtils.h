#pragma once
// The host stand-in of the test programs: an OsUtils that records every call with its arguments
// and answers the host's queries from settings of the test. OsUtils::sharedUtils() returns it.

#include "Managers/OsUtils.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TestOsUtils : public OsUtils {
public:
    /// One recorded call: the operation's name and its arguments as text.
    struct Call {
        std::string name;
        std::vector<std::string> args;
        /// "name(a, b, ...)".
        std::string toString() const;
    };

    /// The stand-in behind OsUtils::sharedUtils().
    static TestOsUtils* instance();

    /// Answers of the queries (settings of the test).
    struct Settings {
        bool ios = false;
        bool amazon = false;
        int networkState = 1;
        bool gdprEea = false;
        bool snsEnable = true;
        /// When set, getSafeAreaInsets answers insets instead of the generic zeros.
        bool overrideInsets = false;
        SafeAreaInsets insets;
        /// The frame's replay (invokeCallback) is recorded like every other call; a benchmark
        /// of the frame turns it off, as no real host keeps such a record.
        bool recordReplays = true;
    };
    Settings settings;

    /// The most calls kept: older ones are dropped, so a fuzzer or a storm that makes millions
    /// of calls keeps a flat memory. No test looks back that far.
    static constexpr size_t kMaxKeptCalls = 100000;

    /// Every call so far (the latest kMaxKeptCalls), in order (thread safe).
    std::vector<Call> calls() const;
    /// The calls as "name(args)" texts.
    std::vector<std::string> callTexts() const;
    /// The calls of one operation.
    std::vector<Call> callsNamed(const std::string& name) const;
    /// How many calls of one operation were made since the last clearCalls (dropped ones too).
    size_t callCount(const std::string& name) const;
    /// How many calls were dropped for the bound since the last clearCalls.
    size_t droppedCalls() const;
    /// Forgets the recorded calls.
    void clearCalls();
    /// Back to the default settings, no calls, nothing pending.
    void reset();
    /// The number of entries waiting for the replay.
    size_t pendingCount();

    bool isOsIos() override;
    bool isOsAmazon() override;
    int getNetworkState() override;
    SafeAreaInsets getSafeAreaInsets() override;
    bool snsEnable() override;
    void postSns(const std::string& text, const std::string& imagePath) override;
    void onPostSnsClose() override;
    std::string saveScreenShot() override;
    void startGame() override;
    void endGame() override;
    void gotoTop() override;
    void showRankView() override;
    void submitRankData(const std::string& id, const std::string& score, int decimals) override;
    void submitRankData(GameMode mode) override;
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
    void onCloseAdsInterstitial() override;
    void precacheVideoAds() override;
    void showVideoAds() override;
    void onShowVideoAds() override;
    void onCloseVideoAds() override;
    void onResultVideoAds(bool success) override;
    void sendAnalyticsScene(const std::string& name) override;
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value) override;
    void showToast(const std::string& text) override;
    void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no, long tag) override;
    void showDialog(const std::string& title, const std::string& message, const std::string& button,
                    long tag) override;
    void onResultDialog(long tag, bool ok) override;
    void runExit() override;
    void showIdfaDialog(std::function<void()> callback) override;
    bool isGDPREEA() override;
    void showGDPRDialog() override;
    void reserveCallback(CallbackType type) override;
    void reserveResultVideoAds(bool success) override;
    void reserveResultDialog(long tag, bool ok) override;
    void invokeCallback() override;

private:
    TestOsUtils() = default;
    void record(const char* name, std::vector<std::string> args = {});

    mutable std::mutex callsMutex_;
    std::deque<Call> calls_;
    size_t dropped_ = 0;
    std::map<std::string, size_t, std::less<>> counts_;
};
