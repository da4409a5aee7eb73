/*
 * Simulates a phone's ad, dialog, banner and toast services for a web page, with a tick counter as
 * the only clock. Game calls arrive through the OsUtils overrides and mostly just change state
 * here; hostScreen() gathers that state for drawing, while answerDialog() and closeAd() bring the
 * player's input back. tick() then moves ads along and hands results to the game through the
 * reserve* calls. Dialogs and pending results are queues, but there is a single ad slot, so a new
 * ad is refused until the current one ends. Settings for the shared instance must be in place
 * before its first use.
 */
#include "web_utils.h"

#include "host_leaderboard.h"
#include "host_texts.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"

#include "base/log.h"
#include "platform/file_utils.h"

#include <emscripten.h>

#include <cstdio>

namespace skyhop {

const char* const WebUtils::kLeaderboardFile = LocalLeaderboard::kFile;
const char* const WebUtils::kShareFile = "share.txt";
const char* const WebUtils::kTimeAttackBoard = LocalLeaderboard::kTimeAttackBoard;

namespace {

constexpr double kToastSeconds = 2.0;

std::string writablePath(const char* file) {
    return kit::FileUtils::getInstance()->getWritablePath() + file;
}

// Null when there is no AppData instance yet, so callers test the pointer and treat null like a
// disabled ad setting.
AdsData* adsData() {
    AppData* app = AppData::sharedInstance();
    return app ? app->getAdsData() : nullptr;
}

WebUtilsConfig& sharedConfig() {
    static WebUtilsConfig config;
    return config;
}

// The console line of an analytics record (tabs between the fields, none inside one).
std::string field(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

}  // namespace

WebUtils::WebUtils(const WebUtilsConfig& config) : config_(config) {}

WebUtils* WebUtils::sharedInstance() {
    // The constructor copies the config, so a configureShared() after this first call no longer
    // reaches the instance. It is never deleted and stays valid until the page ends.
    static WebUtils* instance = new WebUtils(sharedConfig());
    return instance;
}

void WebUtils::configureShared(const WebUtilsConfig& config) {
    sharedConfig() = config;
}

// Rounds up to whole ticks, so a positive time is not cut short. The 1e-6 absorbs floating-point
// noise: 5 seconds at 1/60 should be 300 ticks, and a quotient a hair above 300 would otherwise
// become 301. tickSeconds must be above zero.
unsigned long WebUtils::ticksFor(double seconds) const {
    if (seconds <= 0.0) return 0;
    return static_cast<unsigned long>(std::ceil(seconds / config_.tickSeconds - 1e-6));
}

int WebUtils::getNetworkState() {
    if (config_.offline) return 0;
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; });
}

void WebUtils::postSns(const std::string& text, const std::string& imagePath) {
    OsUtils::postSns(text, imagePath);
    std::string content = text;
    // Ends the text with a newline so that the image entry starts on its own line: "Hi" with
    // "a.png" gives "Hi", then "image: a.png". An empty text leaves a blank first line.
    if (content.empty() || content.back() != '\n') content += '\n';
    if (!imagePath.empty()) content += "image: " + imagePath + "\n";
    const std::string path = writablePath(kShareFile);
    if (kit::FileUtils::writeStringToFile(content, path)) {
        kit::log("WebUtils: shared to %s", path.c_str());
    } else {
        kit::log("WebUtils: the share could not be written to %s", path.c_str());
    }
}

void WebUtils::startGame() { kit::log("WebUtils: startGame"); }
void WebUtils::endGame() { kit::log("WebUtils: endGame"); }

void WebUtils::openCard(HostText title, HostText what) {
    openDialog(viewCard(hostText(title), hostText(what)));
}

void WebUtils::showStoreView() { openCard(HostText::Store, HostText::StoreWhat); }
void WebUtils::showReviewView() { openCard(HostText::Review, HostText::ReviewWhat); }

void WebUtils::showRewardView() {
    AdsData* ads = adsData();
    if (!ads || !ads->getRewardEnable()) return;
    openCard(HostText::Reward, HostText::RewardWhat);
}

void WebUtils::showGDPRDialog() { kit::log("WebUtils: no data-protection consent is asked for in the page"); }

void WebUtils::runExit() {
    kit::log("WebUtils: runExit");
    // Only raises a flag; the page has to poll isExitRequested() and act on it.
    exitRequested_ = true;
}

void WebUtils::showToast(const std::string& text) {
    kit::log("WebUtils: toast: %s", text.c_str());
    toast_ = text;
    // A new toast replaces the current one and restarts the time. At 1/60 second per tick, one set
    // at tick 10 gets the limit 130 and is last visible at tick 129.
    toastUntil_ = ticks_ + ticksFor(kToastSeconds);
}

std::string WebUtils::toastText() const {
    return ticks_ < toastUntil_ ? toast_ : std::string();
}

// --- banners -------------------------------------------------------------------------------

void WebUtils::showBanner() {
    AdsData* ads = adsData();
    if (!ads || !ads->getBannerEnable()) return;
    if (!bannerShown_) kit::log("WebUtils: banner shown");
    bannerShown_ = true;
}

// Unlike showing, hiding does not look at the ad settings, so a visible banner can still be
// removed after they are switched off.
void WebUtils::hideBanner() {
    if (bannerShown_) kit::log("WebUtils: banner hidden");
    bannerShown_ = false;
}

void WebUtils::showMyBanner() {
    if (!myBannerShown_) kit::log("WebUtils: own banner shown");
    myBannerShown_ = true;
}

void WebUtils::hideMyBanner() {
    if (myBannerShown_) kit::log("WebUtils: own banner hidden");
    myBannerShown_ = false;
}

void WebUtils::showAdsResultBanner() {
    AdsData* ads = adsData();
    if (!ads || !ads->getResultBannerEnable()) return;
    if (!resultBannerShown_) kit::log("WebUtils: result banner shown");
    resultBannerShown_ = true;
}

void WebUtils::hideAdsResultBanner() {
    if (resultBannerShown_) kit::log("WebUtils: result banner hidden");
    resultBannerShown_ = false;
}

// --- analytics: the console ----------------------------------------------------------------

void WebUtils::sendAnalyticsScene(const std::string& name) {
    std::printf("analytics\tscene\t%s\n", field(name).c_str());
}

void WebUtils::sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                                  int value) {
    std::printf("analytics\tevent\t%s\t%s\t%s\t%d\n", field(category).c_str(), field(action).c_str(),
                field(label).c_str(), value);
}

// --- leaderboard ---------------------------------------------------------------------------

std::map<std::string, std::string> WebUtils::readBestScores() const {
    std::string bad;
    // The file is read again on every call, so the rank card reflects scores submitted just
    // before. Whatever read() stores in bad is dropped.
    return LocalLeaderboard::read(writablePath(kLeaderboardFile), &bad);
}

void WebUtils::submitRankData(const std::string& id, const std::string& score, int decimals) {
    LocalLeaderboard::submit(writablePath(kLeaderboardFile), id, score, decimals, "WebUtils");
}

void WebUtils::showRankView() {
    openDialog(viewCard(hostText(HostText::Leaderboard), LocalLeaderboard::message(readBestScores())));
}

// --- dialogs -------------------------------------------------------------------------------

void WebUtils::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                          const std::string& no, long tag) {
    openDialog(questionDialog(title, message, yes, no, tag));
}

void WebUtils::openDialog(DialogRequest dialog) {
    // Ids start at 1 and rise with each dialog, information cards included. Appending keeps the
    // oldest at the front, which is the one hostScreen() shows and answerOldestDialog() answers.
    dialog.id = nextDialogId_++;
    dialogs_.push_back(dialog);
    kit::log("WebUtils: dialog %u (tag %ld): \"%s\" \"%s\" [%s] [%s]", dialog.id, dialog.tag, dialog.title.c_str(),
             dialog.message.c_str(), dialog.yes.c_str(), dialog.no.c_str());
}

bool WebUtils::answerDialog(unsigned id, bool yes) {
    auto it = dialogs_.begin();
    while (it != dialogs_.end() && it->id != id) ++it;
    if (it == dialogs_.end()) return false;
    // Copied because erase() invalidates the iterator, and the tag and flags are still needed
    // below. Erasing at once also makes a second answer to the same id return false.
    const DialogRequest dialog = *it;
    dialogs_.erase(it);
    // A dialog without a yes text can only be answered "no", even if the caller passes yes.
    const bool ok = yes && !dialog.yes.empty();
    kit::log("WebUtils: dialog %u (tag %ld) answered %s", dialog.id, dialog.tag, ok ? "yes" : "no");
    // As a phone's dialog reports from outside the frame: at the next tick.
    if (dialog.reportsResult) results_.push_back({ticks_ + 1, dialog.tag, ok});
    return true;
}

bool WebUtils::answerOldestDialog(bool yes) {
    if (dialogs_.empty()) return false;
    return answerDialog(dialogs_.front().id, yes);
}

// --- simulated ads -------------------------------------------------------------------------

AdCard WebUtils::adCard() const {
    AdCard card;
    // An ad that is still starting gives the default card, although isAdRunning() is already true.
    if (ad_.phase != AdPhase::Showing) return card;
    card.kind = ad_.kind;
    card.totalSeconds = config_.adSeconds;
    // The comparison protects the unsigned subtraction, which would wrap to a huge number once the
    // end has passed. With endTick 300 at tick 240, 60 ticks remain, or 1 second.
    card.secondsLeft = ad_.endTick > ticks_ ? static_cast<double>(ad_.endTick - ticks_) * config_.tickSeconds : 0.0;
    return card;
}

bool WebUtils::closeAd() {
    if (ad_.phase == AdPhase::None) return false;
    // Only a request: the next tick() that finds the ad showing ends it. A video closed while
    // starting keeps the flag, so it is first reported as shown and fails one tick later.
    ad_.closeRequested = true;
    kit::log("WebUtils: the ad's close button");
    return true;
}

void WebUtils::showAdsInterstitial() {
    AdsData* ads = adsData();
    // Tested before the base call, since a refused interstitial must not stop the loop: no ad
    // would then run whose end reports the close.
    if (!ads || !ads->getInterstitialEnable() || ad_.phase != AdPhase::None) return;
    OsUtils::showAdsInterstitial();  // stops the frame loop
    ad_ = Ad();
    ad_.kind = AdCard::Kind::Interstitial;
    ad_.phase = AdPhase::Showing;
    ad_.endTick = ticks_ + ticksFor(config_.adSeconds);
    kit::log("WebUtils: interstitial starts");
}

void WebUtils::precacheVideoAds() {
    if (!config_.videoStock) {
        kit::log("WebUtils: no video in stock to precache");
        return;
    }
    if (!videoPrecached_) kit::log("WebUtils: video precached");
    videoPrecached_ = true;
}

void WebUtils::showVideoAds() {
    if (ad_.phase != AdPhase::None) return;
    ad_ = Ad();
    ad_.kind = AdCard::Kind::Video;
    // Nothing is reported yet; the next tick() decides between showing and failing. No earlier
    // precacheVideoAds() is required.
    ad_.phase = AdPhase::Starting;
    kit::log("WebUtils: video starts");
}

void WebUtils::endAd(bool watched) {
    // Saved first, because the reset below clears the kind. The reset also frees the slot for the
    // next ad.
    const AdCard::Kind kind = ad_.kind;
    ad_ = Ad();
    if (kind == AdCard::Kind::Interstitial) {
        kit::log(watched ? "WebUtils: interstitial closed" : "WebUtils: interstitial closed by its button");
        reserveCallback(kCallbackCloseAdsInterstitial);
        return;
    }
    videoPrecached_ = false;
    kit::log(watched ? "WebUtils: video watched to the end" : "WebUtils: video closed before its end");
    // The result is reserved ahead of the close, the same order as on the out-of-stock path in
    // tick(). Interstitials have no result and report just the close.
    reserveResultVideoAds(watched);
    reserveCallback(kCallbackCloseVideoAds);
}

void WebUtils::tick() {
    // Advancing the clock first makes an answer given at tick 41, stamped 42, due in this very
    // call.
    ++ticks_;
    // Dialog answers of the last tick.
    for (auto it = results_.begin(); it != results_.end();) {
        if (it->tick > ticks_) {
            ++it;
            continue;
        }
        reserveResultDialog(it->tag, it->ok);
        // erase() returns the following entry, so the loop must not advance again here. Results
        // leave in the order they were answered.
        it = results_.erase(it);
    }
    if (ad_.phase == AdPhase::Starting) {
        if (!config_.videoStock) {
            // A failing host reports the result and the close, and never "shown".
            kit::log("WebUtils: no video in stock");
            ad_ = Ad();
            reserveResultVideoAds(false);
            reserveCallback(kCallbackCloseVideoAds);
            return;
        }
        reserveCallback(kCallbackShowVideoAds);
        ad_.phase = AdPhase::Showing;
        // The countdown starts when the video shows, not when it was requested. Returning here
        // means the end is checked from the next tick on, so even a zero-length video is shown for
        // one tick.
        ad_.endTick = ticks_ + ticksFor(config_.adSeconds);
        return;
    }
    if (ad_.phase == AdPhase::Showing) {
        // The close button is checked before the time, so a close requested just before the final
        // tick still counts as not watched.
        if (ad_.closeRequested) {
            endAd(false);
        } else if (ticks_ >= ad_.endTick) {
            endAd(true);
        }
    }
}

HostScreen WebUtils::hostScreen() const {
    HostScreen s;
    if (!dialogs_.empty()) {
        s.hasDialog = true;
        // Just the oldest dialog is handed over; later ones wait until it is answered.
        s.dialog = dialogs_.front();
    }
    s.banner = bannerShown_;
    s.myBanner = myBannerShown_;
    s.resultBanner = resultBannerShown_;
    s.ad = adCard();
    s.toast = toastText();
    return s;
}

}  // namespace skyhop

// The one platform bridge of the page.
OsUtils* OsUtils::sharedUtils() {
    // Every OsUtils::sharedUtils() call ends up at this instance, and the first one builds it and
    // so fixes its settings.
    return skyhop::WebUtils::sharedInstance();
}
