/*
 * Carries the game's service requests to static Java methods of the host and brings simple answers
 * back. Each request builds a short-lived JavaCall, which looks the method up, makes the Java
 * strings, runs the method and gives its references back when it goes. A failed look-up or string
 * turns the call into a no-op, or into 0 or false for a query. Requests for rewards, banners, the
 * result banner and interstitials first ask the ad configuration held by AppData. Later answers do
 * not return through here but through the callbacks that OsUtils reserves and replays.
 */
#include "Managers/AndroidUtils.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"
#include "base/log.h"
#include "android/jni_helper.h"

#include <climits>
#include <vector>

namespace {

// One static method call on the helper class: looked up when built; the strings made for it and
// the class reference are deleted when it goes, and an exception the method threw is cleared.
class JavaCall {
public:
    JavaCall(const char* method, const char* signature) : method_(method) {
        found_ = kit::JniHelper::getStaticMethodInfo(info_, AndroidUtils::kHelperClassName, method, signature);
    }
    ~JavaCall() {
        // Without a method there is nothing to give back: string() makes no strings in that case.
        if (!found_) return;
        // JNI frees local references by itself only when the native method returns to Java, so
        // calls repeated within one long frame would pile them up.
        for (jstring s : strings_) info_.env->DeleteLocalRef(s);
        info_.env->DeleteLocalRef(info_.classID);
    }
    // A copy would delete the same local references a second time.
    JavaCall(const JavaCall&) = delete;
    JavaCall& operator=(const JavaCall&) = delete;

    /// Whether the method exists (and every string so far could be made).
    bool ok() const { return found_ && !stringFailed_; }

    /// A new Java string of text, deleted with the call.
    jstring string(const std::string& text) {
        if (!found_) return nullptr;
        jstring s = kit::JniHelper::newString(info_.env, text);
        if (s)
            strings_.push_back(s);
        else
            stringFailed_ = true;
        // Null after a failure; the caller may still pass it on, because the call methods check
        // ok() first and then never reach Java.
        return s;
    }

    // The arguments go through C varargs, where nothing converts or checks them against the
    // signature. Callers must pass exact JNI types, such as jstring for a String and jint for I.
    template <typename... Args>
    void callVoid(Args... args) {
        if (!ok()) return;
        info_.env->CallStaticVoidMethod(info_.classID, info_.methodID, args...);
        // Must come right after the call: with an exception pending, most JNI functions may not be
        // used.
        kit::JniHelper::clearException(info_.env, method_);
    }

    template <typename... Args>
    jint callInt(Args... args) {
        if (!ok()) return 0;
        const jint result = info_.env->CallStaticIntMethod(info_.classID, info_.methodID, args...);
        // A method that threw answered nothing.
        return kit::JniHelper::clearException(info_.env, method_) ? 0 : result;
    }

    template <typename... Args>
    bool callBoolean(Args... args) {
        if (!ok()) return false;
        const jboolean result = info_.env->CallStaticBooleanMethod(info_.classID, info_.methodID, args...);
        // Tested against JNI_FALSE, so every non-zero jboolean counts as true.
        return kit::JniHelper::clearException(info_.env, method_) ? false : result != JNI_FALSE;
    }

private:
    const char* method_;
    kit::JniMethodInfo info_;
    bool found_ = false;
    // Once set it stays set: one failed string cancels the whole call, even if later strings
    // succeed.
    bool stringFailed_ = false;
    std::vector<jstring> strings_;
};

// The temporary lives to the end of the full expression, so its class reference is released only
// after the Java method has returned.
void callVoid(const char* method) { JavaCall(method, "()V").callVoid(); }

void callWithString(const char* method, const std::string& text) {
    JavaCall call(method, "(Ljava/lang/String;)V");
    jstring s = call.string(text);
    call.callVoid(s);
}

// Null when there is no app data; the callers treat that like a disabled advertisement.
AdsData* adsData() {
    AppData* app = AppData::sharedInstance();
    return app ? app->getAdsData() : nullptr;
}

}  // namespace

bool AndroidUtils::isOsIos() { return false; }

bool AndroidUtils::isOsAmazon() { return false; }

int AndroidUtils::getNetworkState() {
    const jint state = JavaCall("getNetworkState", "()I").callInt();
    // For example, an answer of 3 or -1 becomes 0, the same as a failed call.
    return state == 1 || state == 2 ? state : 0;
}

SafeAreaInsets AndroidUtils::getSafeAreaInsets() {
    SafeAreaInsets insets;
    insets.top = 0.f;
    insets.bottom = 24.f;
    insets.left = 0.f;
    insets.right = 0.f;
    return insets;
}

bool AndroidUtils::snsEnable() { return true; }

void AndroidUtils::postSns(const std::string& text, const std::string& imagePath) {
    OsUtils::postSns(text, imagePath);
    JavaCall call("postSns", "(Ljava/lang/String;Ljava/lang/String;)V");
    jstring jText = call.string(text);
    jstring jPath = call.string(imagePath);
    call.callVoid(jText, jPath);
}

void AndroidUtils::startGame() { callVoid("startGame"); }

void AndroidUtils::endGame() { callVoid("endGame"); }

void AndroidUtils::showRankView() { callVoid("showRankView"); }

void AndroidUtils::submitRankData(const std::string& id, const std::string& score, int) {
    JavaCall call("submitRankData", "(Ljava/lang/String;Ljava/lang/String;)V");
    jstring jId = call.string(id);
    jstring jScore = call.string(score);
    call.callVoid(jId, jScore);
}

void AndroidUtils::showStoreView() { callVoid("showStoreView"); }

void AndroidUtils::showReviewView() { callVoid("showReviewView"); }

void AndroidUtils::showRewardView() {
    AdsData* ads = adsData();
    if (!ads || !ads->getRewardEnable()) return;
    callVoid("showRewardView");
}

void AndroidUtils::showBanner() {
    AdsData* ads = adsData();
    if (!ads || !ads->getBannerEnable()) return;
    callVoid("showBanner");
}

// Asks no configuration, unlike showBanner, so a banner already up can be removed after banners
// were disabled.
void AndroidUtils::hideBanner() { callVoid("hideBanner"); }

void AndroidUtils::showMyBanner() { callVoid("showMyBanner"); }

void AndroidUtils::hideMyBanner() { callVoid("hideMyBanner"); }

void AndroidUtils::showAdsResultBanner() {
    AdsData* ads = adsData();
    if (!ads || !ads->getResultBannerEnable()) return;
    callVoid("showAdsResultBanner");
}

void AndroidUtils::hideAdsResultBanner() { callVoid("hideAdsResultBanner"); }

void AndroidUtils::showAdsInterstitial() {
    AdsData* ads = adsData();
    if (!ads || !ads->getInterstitialEnable()) return;
    // The loop is stopped before Java is asked, so a close reported during the Java call restarts
    // it and is not overridden by a later stop.
    OsUtils::showAdsInterstitial();
    callVoid("showAdsInterstitial");
}

void AndroidUtils::precacheVideoAds() { callVoid("precacheVideoAds"); }

// The frame loop is not stopped here; onShowVideoAds does that when the host's report is replayed.
void AndroidUtils::showVideoAds() { callVoid("showVideoAds"); }

void AndroidUtils::sendAnalyticsScene(const std::string& name) { callWithString("sendAnalyticsScene", name); }

void AndroidUtils::sendAnalyticsEvent(const std::string& category, const std::string& action,
                                      const std::string& label, int value) {
    JavaCall call("sendAnalyticsEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    jstring jCategory = call.string(category);
    jstring jAction = call.string(action);
    jstring jLabel = call.string(label);
    call.callVoid(jCategory, jAction, jLabel, jint(value));
}

void AndroidUtils::showToast(const std::string& text) { callWithString("showToast", text); }

void AndroidUtils::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                              const std::string& no, long tag) {
    // Java's tag is an int: a tag beyond it would come back as another dialog's answer.
    if (tag < INT_MIN || tag > INT_MAX) {
        // Where long has 64 bits, 4294967397 (2^32 + 101) would narrow to 101, the tag of the
        // video-continue dialog.
        kit::log("AndroidUtils: dialog tag %ld does not fit the host's int; the dialog is not shown", tag);
        return;
    }
    JavaCall call("showDialog",
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    jstring jTitle = call.string(title);
    jstring jMessage = call.string(message);
    // The four-argument showDialog of OsUtils arrives here with yes empty and its button text in
    // no.
    jstring jYes = call.string(yes);
    jstring jNo = call.string(no);
    // The range check above makes this narrowing lossless.
    call.callVoid(jTitle, jMessage, jYes, jNo, jint(tag));
}

void AndroidUtils::runExit() { callVoid("runExit"); }

bool AndroidUtils::isGDPREEA() { return JavaCall("isGDPREEA", "()Z").callBoolean(); }

void AndroidUtils::showGDPRDialog() { callVoid("showGDPRDialog"); }
