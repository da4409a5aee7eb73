// The Android bridge against a fake JNI environment: each service reaches the helper class's
// static method with its exact name, signature and arguments; missing classes and methods, and
// methods that throw, leave nothing pending and no reference behind.

#include "fake_jni.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"
#include "Managers/AndroidUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "base/log.h"
#include "core/director.h"
#include "android/jni_helper.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs an AndroidUtils object against FakeJni in place of the virtual machine and compares the
// calls the fake recorded with the expected ones. One table declares the Java methods to the fake;
// a second pairs each service with the call it must produce. The fixture connects the fake to
// JniHelper before a test and disconnects it afterwards. The ad switches in AppData and the frame
// loop of the game manager belong to the process rather than the fixture, and an interstitial
// stops that loop, so tests put both back before relying on them. The last test replays reserved
// callbacks through a subclass, without the fixture.
const char* const kClass = "jp/qeld/skyHop/SkyHop";
const char* const kV = "()V";
const char* const kS = "(Ljava/lang/String;)V";
const char* const kSS = "(Ljava/lang/String;Ljava/lang/String;)V";
const char* const kSSSI = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
// Both dialog forms use this signature; the form with one button sends an empty string as its
// third argument.
const char* const kSSSSI = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";

// Every static method of the helper class, by name and signature.
const std::vector<std::pair<const char*, const char*>> kHelperMethods = {
    {"getNetworkState", "()I"}, {"postSns", kSS}, {"startGame", kV}, {"endGame", kV},
    {"showRankView", kV}, {"submitRankData", kSS}, {"showStoreView", kV}, {"showReviewView", kV},
    {"showRewardView", kV}, {"showBanner", kV}, {"hideBanner", kV}, {"showMyBanner", kV},
    {"hideMyBanner", kV}, {"showAdsResultBanner", kV}, {"hideAdsResultBanner", kV},
    {"showAdsInterstitial", kV}, {"precacheVideoAds", kV}, {"showVideoAds", kV},
    {"sendAnalyticsScene", kS}, {"sendAnalyticsEvent", kSSSI}, {"showToast", kS}, {"showDialog", kSSSSI},
    {"runExit", kV}, {"isGDPREEA", "()Z"}, {"showGDPRDialog", kV},
};

// One service call and the Java call it must make.
struct Row {
    // Only a label for failure messages, since one test body runs all the rows.
    const char* what;
    std::function<void(AndroidUtils&)> call;
    const char* method;
    const char* signature;
    // Compared as the fake records them, so numbers appear as decimal text: tag 10001 is "10001".
    std::vector<std::string> args;
};

// The expected arguments are what Java receives, which can differ from what the C++ caller passed:
// submitRankData takes "26.933" and 3, but only the two strings cross over, and the one-button
// dialog gains an empty string before "OK". The table needs no declared methods, so it also serves
// the test in which they are absent.
std::vector<Row> everyService() {
    return {
        {"network", [](AndroidUtils& u) { u.getNetworkState(); }, "getNetworkState", "()I", {}},
        {"share", [](AndroidUtils& u) { u.postSns("記録 42m", "/data/screenshot.jpg"); }, "postSns", kSS,
         {"記録 42m", "/data/screenshot.jpg"}},
        {"start", [](AndroidUtils& u) { u.startGame(); }, "startGame", kV, {}},
        {"end", [](AndroidUtils& u) { u.endGame(); }, "endGame", kV, {}},
        {"rank view", [](AndroidUtils& u) { u.showRankView(); }, "showRankView", kV, {}},
        {"submit", [](AndroidUtils& u) { u.submitRankData("jp.qeld.skyHop.timeAttack100m", "26.933", 3); },
         "submitRankData", kSS, {"jp.qeld.skyHop.timeAttack100m", "26.933"}},
        {"store", [](AndroidUtils& u) { u.showStoreView(); }, "showStoreView", kV, {}},
        {"review", [](AndroidUtils& u) { u.showReviewView(); }, "showReviewView", kV, {}},
        {"reward", [](AndroidUtils& u) { u.showRewardView(); }, "showRewardView", kV, {}},
        {"banner", [](AndroidUtils& u) { u.showBanner(); }, "showBanner", kV, {}},
        {"hide banner", [](AndroidUtils& u) { u.hideBanner(); }, "hideBanner", kV, {}},
        {"my banner", [](AndroidUtils& u) { u.showMyBanner(); }, "showMyBanner", kV, {}},
        {"hide my banner", [](AndroidUtils& u) { u.hideMyBanner(); }, "hideMyBanner", kV, {}},
        {"result banner", [](AndroidUtils& u) { u.showAdsResultBanner(); }, "showAdsResultBanner", kV, {}},
        {"hide result banner", [](AndroidUtils& u) { u.hideAdsResultBanner(); }, "hideAdsResultBanner", kV, {}},
        {"interstitial", [](AndroidUtils& u) { u.showAdsInterstitial(); }, "showAdsInterstitial", kV, {}},
        {"precache", [](AndroidUtils& u) { u.precacheVideoAds(); }, "precacheVideoAds", kV, {}},
        {"video", [](AndroidUtils& u) { u.showVideoAds(); }, "showVideoAds", kV, {}},
        {"scene", [](AndroidUtils& u) { u.sendAnalyticsScene("GameScoreHardView"); }, "sendAnalyticsScene", kS,
         {"GameScoreHardView"}},
        {"event", [](AndroidUtils& u) { u.sendAnalyticsEvent("Sns", "Click", "Sns", 0); }, "sendAnalyticsEvent",
         kSSSI, {"Sns", "Click", "Sns", "0"}},
        {"toast", [](AndroidUtils& u) { u.showToast("저장했습니다"); }, "showToast", kS, {"저장했습니다"}},
        {"dialog", [](AndroidUtils& u) { u.showDialog("", "終了しますか？", "はい", "いいえ", 10001); }, "showDialog",
         kSSSSI, {"", "終了しますか？", "はい", "いいえ", "10001"}},
        {"one-button dialog", [](AndroidUtils& u) { u.showDialog("", "Hard mode released", "OK", 0); },
         "showDialog", kSSSSI, {"", "Hard mode released", "", "OK", "0"}},
        {"exit", [](AndroidUtils& u) { u.runExit(); }, "runExit", kV, {}},
        {"consent region", [](AndroidUtils& u) { u.isGDPREEA(); }, "isGDPREEA", "()Z", {}},
        {"consent dialog", [](AndroidUtils& u) { u.showGDPRDialog(); }, "showGDPRDialog", kV, {}},
    };
}

// Each test gets its own fake, bridge and log capture, but the VM pointer, the ad switches and the
// game manager outlive it and are set again in SetUp.
class AndroidUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Many tests provoke errors on purpose; the capture below still sees the lines that no
        // longer go to stderr.
        kit::setLogToStderr(false);
        kit::JniHelper::setJavaVM(fake.vm());
        // An ad service whose switch is off makes no Java call, so the rows for banner, result
        // banner, interstitial and reward need all four on.
        AdsData* ads = AppData::sharedInstance()->getAdsData();
        ads->setBannerEnable(true);
        ads->setResultBannerEnable(true);
        ads->setInterstitialEnable(true);
        ads->setRewardEnable(true);
        // An earlier test may have left the loop stopped. Passing the manager's own control type
        // starts it without choosing a new one.
        PLXMainManager::getGameManager()->startAnimation(PLXMainManager::getGameManager()->controlType);
    }
    void TearDown() override {
        // The fake is destroyed after this, so the helper must not keep a pointer to its VM.
        kit::JniHelper::setJavaVM(nullptr);
        kit::setLogToStderr(true);
    }
    // Not part of SetUp, because one test needs the class and its methods to be absent.
    void declareAll() {
        for (const auto& m : kHelperMethods) fake.addMethod(kClass, m.first, m.second);
    }
    // What -Xcheck:jni would have complained about, and references left behind.
    void expectClean(const char* what) {
        // The fake offers no way to clear its violations, so after one bad call each later check
        // in the same test fails too; the first failure names the culprit.
        EXPECT_TRUE(fake.violations().empty()) << what << ": a JNI call with an exception pending: "
                                               << (fake.violations().empty() ? "" : fake.violations()[0]);
        EXPECT_FALSE(fake.exceptionPending()) << what;
        // References made by the test itself count as well, so a test deletes its own strings
        // before calling this.
        EXPECT_EQ(0, fake.liveLocalRefs()) << what << ": local references left";
    }

    FakeJni fake;
    AndroidUtils utils;
    kit::ScopedLogCapture log;
};

TEST_F(AndroidUtilsTest, EveryServiceCallsItsStaticMethodWithItsSignatureAndArguments) {
    declareAll();
    for (const Row& row : everyService()) {
        // The same fake serves all the rows; without this the second row would find two calls.
        fake.clearInvocations();
        row.call(utils);
        const auto calls = fake.invocations();
        // Stops the test before calls[0] is read from an empty list, and also catches a service
        // that calls Java twice.
        ASSERT_EQ(1u, calls.size()) << row.what;
        EXPECT_EQ(kClass, calls[0].className) << row.what;
        EXPECT_EQ(row.method, calls[0].name) << row.what;
        EXPECT_EQ(row.signature, calls[0].signature) << row.what;
        EXPECT_EQ(row.args, calls[0].args) << row.what;
        expectClean(row.what);
        // The interstitial row stops the frame loop under kControlTypeAds. Starting it again with
        // that type gives the next row a running loop.
        PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
    }
}

TEST_F(AndroidUtilsTest, WithoutTheClassOrItsMethodsEveryServiceDoesNothing) {
    // The pass without the class comes first, because the fake can add a class but not remove one.
    for (bool classExists : {false, true}) {
        if (classExists) fake.addClass(kClass);  // the class, but none of its methods
        for (const Row& row : everyService()) {
            // Each service must log its own miss; a message left from the previous row would
            // satisfy the check for this one.
            log.clear();
            row.call(utils);
            EXPECT_TRUE(fake.invocations().empty()) << row.what;
            expectClean(row.what);
            EXPECT_TRUE(log.contains(classExists ? "not found" : "class jp/qeld/skyHop/SkyHop not found")) << row.what;
            PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
        }
        // Queries that cannot reach Java fall back to 0 and false.
        EXPECT_EQ(0, utils.getNetworkState());
        EXPECT_FALSE(utils.isGDPREEA());
    }
}

TEST_F(AndroidUtilsTest, AMethodThatThrowsIsClearedAndLoggedAndTheNextCallWorks) {
    declareAll();
    // The fields are the int answer, the bool answer and whether it throws. 2 is a value
    // getNetworkState would pass on, so getting 0 below proves that the answer of a throwing call
    // is dropped; the true set for isGDPREEA works the same way.
    fake.method(kClass, "getNetworkState", "()I") = FakeJni::Method{2, false, true};
    fake.method(kClass, "isGDPREEA", "()Z") = FakeJni::Method{0, true, true};
    fake.method(kClass, "showDialog", kSSSSI).throws = true;
    EXPECT_EQ(0, utils.getNetworkState());  // a query that threw has no answer
    expectClean("getNetworkState");
    EXPECT_FALSE(utils.isGDPREEA());
    expectClean("isGDPREEA");
    utils.showDialog("t", "m", "y", "n", 101);
    expectClean("showDialog");
    // The log line carries the Java method's name, then the exception's class and message.
    EXPECT_TRUE(log.contains("showDialog: Java exception cleared: java/lang/IllegalStateException: showDialog failed"));
    // The count of 1 below must cover only the following call, whether or not throwing calls are
    // recorded.
    fake.clearInvocations();
    utils.sendAnalyticsScene("TopView");
    ASSERT_EQ(1u, fake.invocations().size());
    EXPECT_EQ("sendAnalyticsScene(TopView)", fake.invocations()[0].toString());
    expectClean("after");
}

TEST_F(AndroidUtilsTest, NetworkStateKeepsOneAndTwoAndTurnsEveryOtherValueIntoZero) {
    declareAll();
    // 3 and -1 sit just outside the accepted range, and the int limits would expose a conversion
    // that wraps or truncates.
    const std::vector<std::pair<jint, int>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (const auto& c : cases) {
        // The entry is changed in place, so the same bridge object must ask Java again for each
        // case instead of keeping an earlier answer.
        fake.method(kClass, "getNetworkState", "()I").intResult = c.first;
        EXPECT_EQ(c.second, utils.getNetworkState()) << "host answered " << c.first;
    }
    fake.method(kClass, "isGDPREEA", "()Z").boolResult = true;
    EXPECT_TRUE(utils.isGDPREEA());
    expectClean("queries");
}

TEST_F(AndroidUtilsTest, AdvertisementsFollowTheAdConfiguration) {
    declareAll();
    AdsData* ads = AppData::sharedInstance()->getAdsData();
    PLXGameManager* manager = PLXMainManager::getGameManager();
    // These switches live in shared AppData; SetUp of the next fixture test turns them on again.
    ads->setBannerEnable(false);
    ads->setResultBannerEnable(false);
    ads->setInterstitialEnable(false);
    ads->setRewardEnable(false);
    utils.showBanner();
    utils.showAdsResultBanner();
    utils.showRewardView();
    utils.showAdsInterstitial();
    EXPECT_TRUE(fake.invocations().empty());
    EXPECT_TRUE(manager->isAnimation) << "a disabled interstitial must not stop the frame loop";
    // Hiding is always passed on: a banner shown before the configuration changed must go.
    utils.hideBanner();
    // Both banner switches are still off here, so the two recorded calls show that hiding ignores
    // them.
    utils.hideAdsResultBanner();
    ASSERT_EQ(2u, fake.invocations().size());

    ads->setInterstitialEnable(true);
    fake.clearInvocations();
    utils.showAdsInterstitial();
    ASSERT_EQ(1u, fake.invocations().size());
    // An enabled interstitial makes its Java call and also stops the loop, leaving kControlTypeAds
    // as the type to restart with.
    EXPECT_FALSE(manager->isAnimation);
    EXPECT_EQ(kControlTypeAds, manager->controlType);
    manager->startAnimation(kControlTypeAds);
    expectClean("ads");
}

// No Java method is declared, so these answers can only come from the C++ side.
TEST_F(AndroidUtilsTest, FixedAnswers) {
    EXPECT_FALSE(utils.isOsIos());
    EXPECT_FALSE(utils.isOsAmazon());
    EXPECT_TRUE(utils.snsEnable());
    const SafeAreaInsets insets = utils.getSafeAreaInsets();
    EXPECT_EQ(0.f, insets.top);
    EXPECT_EQ(24.f, insets.bottom);
    EXPECT_EQ(0.f, insets.left);
    EXPECT_EQ(0.f, insets.right);
    EXPECT_TRUE(fake.invocations().empty());
}

TEST_F(AndroidUtilsTest, ADialogTagBeyondJavasIntIsNotShown) {
    declareAll();
    // A 64-bit long reaches beyond Java's int; a 32-bit long (32-bit ARM) is Java's int.
    utils.showDialog("", "m", "y", "n", LONG_MAX);
    utils.showDialog("", "m", "y", "n", LONG_MIN);
    // With a 64-bit long both limits lie outside Java's int and must be refused with a log line.
    // With a 32-bit long LONG_MAX equals INT_MAX, so both calls go through unchanged; args[4] is
    // the tag, after the four strings.
    if (sizeof(long) > sizeof(int)) {
        EXPECT_TRUE(fake.invocations().empty());
        EXPECT_TRUE(log.contains("does not fit"));
    } else {
        ASSERT_EQ(2u, fake.invocations().size());
        EXPECT_EQ(std::to_string(INT_MAX), fake.invocations()[0].args[4]);
        EXPECT_EQ(std::to_string(INT_MIN), fake.invocations()[1].args[4]);
        EXPECT_FALSE(log.contains("does not fit"));
    }
    fake.clearInvocations();
    // The lowest tag that fits must pass whatever the size of long; a range check that excluded
    // its own bound would fail here.
    utils.showDialog("", "m", "y", "n", INT_MIN);
    ASSERT_EQ(1u, fake.invocations().size());
    EXPECT_EQ(std::to_string(INT_MIN), fake.invocations()[0].args[4]);
}

TEST_F(AndroidUtilsTest, TextReachesJavaAsUtf16WhateverItsBytes) {
    declareAll();
    struct Case {
        // Both types carry a length, which lets a case hold a NUL in the middle.
        std::string in;
        std::u16string java;
    };
    // U+1F388 minus 0x10000 is 0xF388: its upper bits, 0x3C, give 0xD83C and its lower ten, 0x388,
    // give 0xDF88. Bad bytes become U+FFFD, but not always one each: neither byte of C0 AF can
    // start a sequence, so there are two, while ED A0 80 is replaced as a whole by one.
    const std::vector<Case> cases = {
        {"Sky Hop", u"Sky Hop"},
        {"スカイ 하늘", u"スカイ 하늘"},
        {"\xF0\x9F\x8E\x88", u"\U0001F388"},             // outside the BMP: a surrogate pair
        {"a\xFF" "b", u"a\uFFFDb"},                       // a byte that is never UTF-8
        {"\xE3\x81", u"\uFFFD"},                           // a cut sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // an overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},                       // an encoded surrogate
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},  // NUL kept, not cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.java, kit::JniHelper::utf8ToUtf16(c.in)) << c.in;
        jstring s = kit::JniHelper::newString(fake.env(), c.in);
        std::string back;
        ASSERT_TRUE(kit::JniHelper::getString(fake.env(), s, &back));
        // The round trip is compared with the converted text and not with c.in, because a replaced
        // byte cannot come back: "a", FF, "b" returns as "a", EF BF BD, "b".
        EXPECT_EQ(kit::JniHelper::utf16ToUtf8(c.java.data(), c.java.size()), back);
        fake.deleteRef(s);
    }
    // A high surrogate followed by an ordinary letter has no partner, so it must become U+FFFD
    // without swallowing the y.
    const std::u16string lone = u"x\xD800y";
    EXPECT_EQ("x\xEF\xBF\xBDy", kit::JniHelper::utf16ToUtf8(lone.data(), lone.size()));
    // A null string is reported as false, and the null output pointer is not written through.
    EXPECT_FALSE(kit::JniHelper::getString(fake.env(), nullptr, nullptr));
    expectClean("strings");
}

}  // namespace

namespace {

// A host whose video ends in the instant between the replay taking its entries and replaying
// "shown": the close's restart comes before the stop and must not be lost.
class LateCloseUtils : public AndroidUtils {
public:
    // Reached by virtual dispatch while invokeCallback replays the shown entry. The result and the
    // close are reserved before the base handler runs, so that handler meets a close that is
    // already waiting.
    void onShowVideoAds() override {
        reserveResultVideoAds(true);
        reserveCallback(kCallbackCloseVideoAds);
        AndroidUtils::onShowVideoAds();
    }
};

TEST(AndroidUtilsReplay, AVideoClosedWhileItsShownEntryIsReplayedLetsTheLoopRunAgain) {
    kit::setLogToStderr(false);
    FakeJni fake;
    kit::JniHelper::setJavaVM(fake.vm());
    PLXGameManager* manager = PLXMainManager::getGameManager();
    // Without the fixture, the test must make sure for itself that the loop is running, or the
    // checks below would prove nothing about the replay.
    manager->startAnimation(manager->controlType);
    LateCloseUtils utils;
    utils.reserveCallback(kCallbackShowVideoAds);
    utils.invokeCallback();
    EXPECT_TRUE(manager->isAnimation) << "the frame loop stays stopped although the video was closed";
    // The manager's flag and the director's own state are checked separately, since frames depend
    // on the director.
    EXPECT_TRUE(kit::Director::getInstance()->isAnimating());
    utils.invokeCallback();  // the close and the result, in the next frame
    EXPECT_TRUE(manager->isAnimation);
    kit::JniHelper::setJavaVM(nullptr);
    kit::setLogToStderr(true);
}

}  // namespace
