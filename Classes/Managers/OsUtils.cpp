#include "Managers/OsUtils.h"

#include "Managers/NotificationDialogValue.h"
#include "Managers/NotificationVideoAdsValue.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "core/notification_center.h"
#include "nodes/render_texture.h"
#include "nodes/scene.h"
#include "render/renderer.h"
#include "Utils/Utils.h"

#include <chrono>

const SafeAreaInsets OsUtils::kSafeAreaInsetsZero = {};

OsUtils::~OsUtils() = default;

SafeAreaInsets OsUtils::getSafeAreaInsets() {
    return kSafeAreaInsetsZero;
}

void OsUtils::postSns(const std::string&, const std::string&) {}

void OsUtils::onPostSnsClose() {}

std::string OsUtils::saveScreenShot() {
    static const char* const kFileName = "screenshot.jpg";
    const kit::Size size = Utils::getScreenSize();
    kit::RenderTexture* texture =
        kit::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) {
        kit::log("saveScreenShot: no render texture of %dx%d", static_cast<int>(size.width),
                 static_cast<int>(size.height));
        return "";
    }
    texture->setPosition(kit::Vec2(size.width / 2, size.height / 2));
    texture->begin();
    if (kit::Scene* scene = kit::Director::getInstance()->getRunningScene()) {
        scene->visit(kit::Renderer::getInstance(), kit::AffineTransform::identity());
    }
    texture->end();
    // A name is handed out only for a picture written now: an older file must not be shared
    // as this screen.
    if (!texture->saveToFile(kFileName, kit::RenderTexture::ImageFormat::JPEG)) {
        kit::log("saveScreenShot: \"%s\" could not be written", kFileName);
        return "";
    }
    return kFileName;
}

void OsUtils::gotoTop() {}

void OsUtils::submitRankData(GameMode mode) {
    PLXMainManager::getGameManager()->submitRankData(mode);
}

void OsUtils::showAdsInterstitial() {
    PLXMainManager::getGameManager()->stopAnimation(kControlTypeAds);
}

void OsUtils::onCloseAdsInterstitial() {
    PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_CLOSE_INTERSTITIAL_ADS);
}

void OsUtils::onShowVideoAds() {
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_START_VIDEO_ADS);
    PLXMainManager::getGameManager()->stopAnimation(kControlTypeAds);
    sendAnalyticsEvent("VideoAds", "Show", "Show", 0);
}

void OsUtils::onCloseVideoAds() {
    PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_CLOSE_VIDEO_ADS);
}

void OsUtils::onResultVideoAds(bool success) {
    NotificationVideoAdsValue* value = NotificationVideoAdsValue::create();
    value->setSuccess(success);
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_RESULT_VIDEO_ADS, value);
    sendAnalyticsEvent("VideoAds", "Show", success ? "Success" : "Error", 0);
}

void OsUtils::showToast(const std::string&) {}

void OsUtils::showDialog(const std::string& title, const std::string& message, const std::string& button,
                         long tag) {
    showDialog(title, message, "", button, tag);
}

void OsUtils::onResultDialog(long tag, bool ok) {
    kit::log("onResultDialog(%ld, %s)", tag, ok ? "true" : "false");
    NotificationDialogValue* value = NotificationDialogValue::create();
    value->setTag(tag);
    value->setIsOk(ok ? 1 : 0);
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_RESULT_DIALOG, value);
}

void OsUtils::runExit() {}

void OsUtils::showIdfaDialog(std::function<void()>) {}

void OsUtils::reserveCallback(CallbackType type) {
    {
        std::lock_guard<std::recursive_mutex> lock(callbackMutex);
        bool merged = false;
        if (pendingCallbacks.size() >= kMaxPendingCallbacks) {
            for (size_t i = pendingCallbacks.size(); i-- > 0;) {
                kit::Integer* waiting = pendingCallbacks.at(i);
                if (waiting->intValue() != type) continue;
                // The entry stands for this newest reservation now, so it moves to the newest
                // place: a video's close merged behind its later "shown" would leave the loop
                // stopped by that "shown" for good.
                if (i + 1 != pendingCallbacks.size()) {
                    waiting->retain();
                    pendingCallbacks.erase(i);
                    pendingCallbacks.pushBack(waiting);
                    waiting->release();
                }
                merged = true;
                break;
            }
        }
        if (merged) {
            if (type > 0 && type < kCallbackKinds) ++mergedCallbacks_[type];
            if (!burstLogged_) {
                burstLogged_ = true;
                kit::log("OsUtils: %zu host callbacks wait for the game; more of a kind that waits are merged into "
                         "it until the frames catch up",
                         pendingCallbacks.size());
            }
        } else {
            // The host thread has no frame pool that is ever drained: the box's autoreleased
            // reference is given back here, before the lock is let go, so only the list holds it.
            kit::AutoreleasePool pool;
            pendingCallbacks.pushBack(kit::Integer::create(type));
        }
    }
    // The loop was stopped while the advertisement was up; the next frame must run to replay.
    if (type == kCallbackCloseAdsInterstitial || type == kCallbackCloseVideoAds) {
        // On a host thread nothing drains a frame pool: what the call autoreleases (the game
        // manager's own objects, when a host calls before the game made it) goes back here.
        kit::AutoreleasePool pool;
        PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
    }
}

void OsUtils::reserveResultVideoAds(bool success) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    videoAdsResult = success;
    reserveCallback(kCallbackResultVideoAds);
}

void OsUtils::reserveResultDialog(long tag, bool ok) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    dialogTag = tag;
    dialogIsOk = ok;
    reserveCallback(kCallbackResultDialog);
}

void OsUtils::invokeCallback() {
    // Take the entries and the stored results in one hold of the lock, then replay without it:
    // handlers may show dialogs whose hosts answer at once, from this thread or another.
    // A burst larger than one frame's share is taken from its oldest end: what stays is newer
    // than everything replayed now, as it would be had it been reserved after this frame.
    kit::Vector<kit::Integer*> entries;
    bool videoResult;
    long tag;
    bool isOk;
    {
        std::lock_guard<std::recursive_mutex> lock(callbackMutex);
        if (pendingCallbacks.empty()) return;
        if (pendingCallbacks.size() <= kMaxReplayedPerFrame) {
            entries = std::move(pendingCallbacks);
        } else {
            kit::Vector<kit::Integer*> rest;
            for (size_t i = 0; i < pendingCallbacks.size(); ++i) {
                (i < kMaxReplayedPerFrame ? entries : rest).pushBack(pendingCallbacks.at(i));
            }
            pendingCallbacks = std::move(rest);
        }
        if (pendingCallbacks.size() < kMaxPendingCallbacks) burstLogged_ = false;
        videoResult = videoAdsResult;
        tag = dialogTag;
        isOk = dialogIsOk;
    }
    const auto start = std::chrono::steady_clock::now();
    size_t replayed = 0;

    // Newest entry first. A video whose close is replayed in the same frame as its "shown"
    // entry (host callbacks that all waited for one frame) replays "shown" last; its stop of the
    // frame loop would then never be undone, so the loop is let run again at once.
    bool videoClosed = false;
    for (size_t i = entries.size(); i-- > 0;) {
        switch (entries.at(i)->intValue()) {
        case kCallbackCloseAdsInterstitial:
            onCloseAdsInterstitial();
            kit::log("invokeCallback: onCloseAdsInterstitial");
            break;
        case kCallbackShowVideoAds:
            onShowVideoAds();
            kit::log("invokeCallback: onShowVideoAds");
            // A close reserved after the entries were taken restarted a loop that was still
            // running; the stop just made would then hold for good.
            if (videoClosed || isReserved(kCallbackCloseVideoAds))
                PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
            break;
        case kCallbackCloseVideoAds:
            onCloseVideoAds();
            kit::log("invokeCallback: onCloseVideoAds");
            videoClosed = true;
            break;
        case kCallbackResultVideoAds:
            onResultVideoAds(videoResult);
            kit::log("invokeCallback: onResultVideoAds: %s", videoResult ? "true" : "false");
            break;
        case kCallbackResultDialog:
            onResultDialog(tag, isOk);
            kit::log("invokeCallback: onResultDialog");
            break;
        case kCallbackSubmitRankData:
            submitRankData(kGameModeAll);
            kit::log("invokeCallback: submitRankData");
            break;
        default:
            break;
        }
        entries.popBack();
        if (++replayed < kMinReplayedPerFrame) continue;
        const double spentMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (spentMs >= kReplayBudgetMs && !entries.empty()) break;
    }
    if (entries.empty()) return;
    // Out of time: the older entries not replayed go back in front of those reserved meanwhile.
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    for (size_t i = 0; i < pendingCallbacks.size(); ++i) entries.pushBack(pendingCallbacks.at(i));
    pendingCallbacks = std::move(entries);
}

size_t OsUtils::mergedCallbacks(CallbackType type) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    return type > 0 && type < kCallbackKinds ? mergedCallbacks_[type] : 0;
}

bool OsUtils::isReserved(CallbackType type) {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    for (size_t i = 0; i < pendingCallbacks.size(); ++i)
        if (pendingCallbacks.at(i)->intValue() == type) return true;
    return false;
}

bool OsUtils::isTablet() {
    return kit::Director::getInstance()->getWinSize().height < 480;
}

void OsUtils::addRewardPoints(bool, int) {}
