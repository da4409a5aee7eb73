/*
 * Records the calls made to the platform layer as text and answers its queries from values a test
 * has set. An override first passes its name and arguments to record, then returns a setting,
 * forwards to the OsUtils implementation, or stops there where nothing should happen. The log, the
 * counters and the number of dropped calls share callsMutex_, while the queue of pending callbacks
 * belongs to the base class and has its own lock. Tests read the log through copies and call reset
 * to start from a known state.
 */
#include "TestOsUtils.h"

// Defines the accessor declared by OsUtils, so code that asks for the shared object gets the
// recording one without knowing it. A program can link only one such definition.
OsUtils* OsUtils::sharedUtils() {
    return TestOsUtils::instance();
}

namespace {

std::string boolText(bool v) { return v ? "true" : "false"; }

}  // namespace

TestOsUtils* TestOsUtils::instance() {
    // Created on first use, which C++ makes thread safe for a local static. The object is never
    // deleted, so it can still be called while other statics are destroyed at exit.
    static TestOsUtils* utils = new TestOsUtils();
    return utils;
}

std::string TestOsUtils::Call::toString() const {
    std::string s = name + "(";
    // The separator goes before every argument but the first: postSns with "hi" and "a.png" gives
    // "postSns(hi, a.png)". Arguments are not quoted, so one that contains a comma looks like two.
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += args[i];
    }
    return s + ")";
}

std::vector<TestOsUtils::Call> TestOsUtils::calls() const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    // Returns a copy made under the lock, so a test can walk it while other threads go on
    // recording.
    return std::vector<Call>(calls_.begin(), calls_.end());
}

size_t TestOsUtils::callCount(const std::string& name) const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    auto it = counts_.find(name);
    // A name that was never recorded counts as 0, and asking for it adds no entry to the map.
    return it == counts_.end() ? 0 : it->second;
}

size_t TestOsUtils::droppedCalls() const {
    std::lock_guard<std::mutex> lock(callsMutex_);
    return dropped_;
}

std::vector<std::string> TestOsUtils::callTexts() const {
    std::vector<std::string> out;
    for (const Call& c : calls()) out.push_back(c.toString());
    return out;
}

std::vector<TestOsUtils::Call> TestOsUtils::callsNamed(const std::string& name) const {
    std::vector<Call> out;
    // Searches only the calls still kept. After more than kMaxKeptCalls calls the result can be
    // shorter than callCount, which includes the dropped ones.
    for (const Call& c : calls()) {
        if (c.name == name) out.push_back(c);
    }
    return out;
}

void TestOsUtils::clearCalls() {
    std::lock_guard<std::mutex> lock(callsMutex_);
    calls_.clear();
    dropped_ = 0;
    // Zeroed, not erased: tests that clear every frame must not allocate the names again.
    for (auto& count : counts_) count.second = 0;
}

void TestOsUtils::reset() {
    {
        // The callback lock is released at the end of this block, before clearCalls takes
        // callsMutex_. The two are not held together here, so reset imposes no lock order on other
        // code.
        std::lock_guard<std::recursive_mutex> lock(callbackMutex);
        pendingCallbacks.clear();
        videoAdsResult = false;
        dialogTag = 0;
        dialogIsOk = false;
    }
    settings = Settings();
    clearCalls();
}

size_t TestOsUtils::pendingCount() {
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    return pendingCallbacks.size();
}

void TestOsUtils::record(const char* name, std::vector<std::string> args) {
    std::lock_guard<std::mutex> lock(callsMutex_);
    // Looked up by the bare name so a call that was seen before allocates nothing (heap tests).
    auto counted = counts_.find(name);
    // The map's std::less<> compares the bare characters with the keys, so the search builds no
    // string. Only the first call of a name pays for a new entry.
    if (counted == counts_.end()) counted = counts_.emplace(name, 0).first;
    ++counted->second;
    // The oldest call leaves before the new one enters, so the log stays at 100000 entries once it
    // is full. The counter above has already been raised and is not lowered for the dropped call.
    if (calls_.size() >= kMaxKeptCalls) {
        calls_.pop_front();
        ++dropped_;
    }
    calls_.push_back(Call{name, std::move(args)});
}

bool TestOsUtils::isOsIos() {
    record("isOsIos");
    return settings.ios;
}

bool TestOsUtils::isOsAmazon() {
    record("isOsAmazon");
    return settings.amazon;
}

int TestOsUtils::getNetworkState() {
    record("getNetworkState");
    return settings.networkState;
}

SafeAreaInsets TestOsUtils::getSafeAreaInsets() {
    record("getSafeAreaInsets");
    return settings.overrideInsets ? settings.insets : OsUtils::getSafeAreaInsets();
}

bool TestOsUtils::snsEnable() {
    record("snsEnable");
    return settings.snsEnable;
}

void TestOsUtils::postSns(const std::string& text, const std::string& imagePath) {
    // Recorded before the base class runs, so any calls that the base makes in turn appear after
    // this one in the log.
    record("postSns", {text, imagePath});
    OsUtils::postSns(text, imagePath);
}

void TestOsUtils::onPostSnsClose() {
    record("onPostSnsClose");
    OsUtils::onPostSnsClose();
}

std::string TestOsUtils::saveScreenShot() {
    record("saveScreenShot");
    return OsUtils::saveScreenShot();
}

// Only recorded, with no call to the base class, so a test sees the request and nothing else
// follows from it.
void TestOsUtils::startGame() { record("startGame"); }
void TestOsUtils::endGame() { record("endGame"); }

void TestOsUtils::gotoTop() {
    record("gotoTop");
    OsUtils::gotoTop();
}

void TestOsUtils::showRankView() { record("showRankView"); }

void TestOsUtils::submitRankData(const std::string& id, const std::string& score, int decimals) {
    record("submitRankData", {id, score, std::to_string(decimals)});
}

void TestOsUtils::submitRankData(GameMode mode) {
    // Shares its name with the overload above, so callCount adds both together. The number of
    // arguments tells them apart: one here, three there.
    record("submitRankData", {std::to_string(static_cast<int>(mode))});
    OsUtils::submitRankData(mode);
}

void TestOsUtils::showStoreView() { record("showStoreView"); }
void TestOsUtils::showReviewView() { record("showReviewView"); }
void TestOsUtils::showRewardView() { record("showRewardView"); }
void TestOsUtils::showBanner() { record("showBanner"); }
void TestOsUtils::hideBanner() { record("hideBanner"); }
void TestOsUtils::showMyBanner() { record("showMyBanner"); }
void TestOsUtils::hideMyBanner() { record("hideMyBanner"); }
void TestOsUtils::showAdsResultBanner() { record("showAdsResultBanner"); }
void TestOsUtils::hideAdsResultBanner() { record("hideAdsResultBanner"); }

void TestOsUtils::showAdsInterstitial() {
    record("showAdsInterstitial");
    OsUtils::showAdsInterstitial();
}

void TestOsUtils::onCloseAdsInterstitial() {
    record("onCloseAdsInterstitial");
    OsUtils::onCloseAdsInterstitial();
}

void TestOsUtils::precacheVideoAds() { record("precacheVideoAds"); }
void TestOsUtils::showVideoAds() { record("showVideoAds"); }

void TestOsUtils::onShowVideoAds() {
    record("onShowVideoAds");
    OsUtils::onShowVideoAds();
}

void TestOsUtils::onCloseVideoAds() {
    record("onCloseVideoAds");
    OsUtils::onCloseVideoAds();
}

void TestOsUtils::onResultVideoAds(bool success) {
    record("onResultVideoAds", {boolText(success)});
    OsUtils::onResultVideoAds(success);
}

void TestOsUtils::sendAnalyticsScene(const std::string& name) { record("sendAnalyticsScene", {name}); }

void TestOsUtils::sendAnalyticsEvent(const std::string& category, const std::string& action,
                                     const std::string& label, int value) {
    record("sendAnalyticsEvent", {category, action, label, std::to_string(value)});
}

void TestOsUtils::showToast(const std::string& text) {
    record("showToast", {text});
    OsUtils::showToast(text);
}

void TestOsUtils::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                             const std::string& no, long tag) {
    record("showDialog", {title, message, yes, no, std::to_string(tag)});
}

void TestOsUtils::showDialog(const std::string& title, const std::string& message, const std::string& button,
                             long tag) {
    // The form with one button is logged under a name of its own, so callsNamed and callCount can
    // separate it from the form with yes and no. Unlike that form, it is also forwarded to the
    // base class.
    record("showDialog1", {title, message, button, std::to_string(tag)});
    OsUtils::showDialog(title, message, button, tag);
}

void TestOsUtils::onResultDialog(long tag, bool ok) {
    record("onResultDialog", {std::to_string(tag), boolText(ok)});
    OsUtils::onResultDialog(tag, ok);
}

void TestOsUtils::runExit() {
    record("runExit");
    OsUtils::runExit();
}

void TestOsUtils::showIdfaDialog(std::function<void()> callback) {
    // The callback has no text form, so the log shows the call without arguments. It is moved on
    // to the base class, which decides when it runs.
    record("showIdfaDialog");
    OsUtils::showIdfaDialog(std::move(callback));
}

bool TestOsUtils::isGDPREEA() {
    record("isGDPREEA");
    return settings.gdprEea;
}

void TestOsUtils::showGDPRDialog() { record("showGDPRDialog"); }

void TestOsUtils::reserveCallback(CallbackType type) {
    record("reserveCallback", {std::to_string(static_cast<int>(type))});
    OsUtils::reserveCallback(type);
}

void TestOsUtils::reserveResultVideoAds(bool success) {
    record("reserveResultVideoAds", {boolText(success)});
    OsUtils::reserveResultVideoAds(success);
}

void TestOsUtils::reserveResultDialog(long tag, bool ok) {
    record("reserveResultDialog", {std::to_string(tag), boolText(ok)});
    OsUtils::reserveResultDialog(tag, ok);
}

void TestOsUtils::invokeCallback() {
    // Only the recording is optional. The replay itself runs in both cases, so turning the setting
    // off does not change which pending callbacks are delivered.
    if (settings.recordReplays) record("invokeCallback");
    OsUtils::invokeCallback();
}
