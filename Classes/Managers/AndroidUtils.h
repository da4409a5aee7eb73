#pragma once
// The platform bridge of the Android host: each service is a static method of the host's helper
// class "jp/qeld/skyHop/SkyHop", looked up by name and signature at each call. A missing class or
// method makes the service do nothing (queries answer 0 or false); a Java exception, from a
// failed look-up or thrown by the method, is cleared and logged so the next JNI call is safe.
// Called on the game thread (the host's GL thread); host callbacks only reserve (OsUtils).

#include "Managers/OsUtils.h"

class AndroidUtils : public OsUtils {
public:
    /// The helper class the services are static methods of.
    static constexpr const char* kHelperClassName = "jp/qeld/skyHop/SkyHop";

    AndroidUtils() = default;

    /// false.
    bool isOsIos() override;
    /// false.
    bool isOsAmazon() override;
    /// Java getNetworkState: 1 and 2 as they come, every other value (and no answer) 0.
    int getNetworkState() override;
    /// (0, 24, 0, 0) points: top 0, bottom 24 (the banner strip).
    SafeAreaInsets getSafeAreaInsets() override;
    /// true.
    bool snsEnable() override;
    /// The generic one, then Java postSns(text, imagePath).
    void postSns(const std::string& text, const std::string& imagePath) override;
    void startGame() override;
    void endGame() override;
    void showRankView() override;
    /// Java submitRankData(id, score); the host knows each board's decimals itself.
    void submitRankData(const std::string& id, const std::string& score, int decimals) override;
    using OsUtils::submitRankData;
    void showStoreView() override;
    void showReviewView() override;
    /// Only when the ad configuration enables rewards.
    void showRewardView() override;
    /// Only when the ad configuration enables banners.
    void showBanner() override;
    void hideBanner() override;
    void showMyBanner() override;
    void hideMyBanner() override;
    /// Only when the ad configuration enables the result banner.
    void showAdsResultBanner() override;
    void hideAdsResultBanner() override;
    /// Only when the ad configuration enables interstitials: the frame loop stops, then Java.
    void showAdsInterstitial() override;
    void precacheVideoAds() override;
    void showVideoAds() override;
    void sendAnalyticsScene(const std::string& name) override;
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value) override;
    void showToast(const std::string& text) override;
    /// Java showDialog(title, message, yes, no, tag); the tag goes to Java as an int.
    void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no, long tag) override;
    using OsUtils::showDialog;
    void runExit() override;
    /// Java isGDPREEA: true when the answer is non-zero; false without an answer.
    bool isGDPREEA() override;
    void showGDPRDialog() override;
};
