// The generic half of the platform bridge: deferred host callbacks replayed as notifications,
// the frame loop around advertisements, the payloads, dialogs and analytics.

#include "Managers/NotificationDialogValue.h"
#include "Managers/NotificationVideoAdsValue.h"
#include "Managers/OsUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSnsManager.h"
#include "Data/PLXScoreInfoEntity.h"
#include "TestOsUtils.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "core/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the observers saw, in order: "name" or "name(payload)".
class Observed {
public:
    // Every observer is registered under this object's address, which lets the destructor remove
    // them together. Each lambda keeps its own copy of the name, since the loop's string is gone
    // when a notification arrives.
    Observed() {
        const char* names[] = {NOTIFICATION_CLOSE_INTERSTITIAL_ADS, NOTIFICATION_START_VIDEO_ADS,
                               NOTIFICATION_CLOSE_VIDEO_ADS, NOTIFICATION_RESULT_VIDEO_ADS,
                               NOTIFICATION_RESULT_DIALOG};
        for (const char* name : names) {
            std::string n = name;
            kit::NotificationCenter::getInstance()->addObserver(this, n, [this, n](kit::Ref* payload) {
                // A dynamic_cast of a null payload gives null, so a notification without a payload
                // passes both casts and is recorded by its bare name. A payload of neither type
                // shows as "(?)".
                if (auto* v = dynamic_cast<NotificationVideoAdsValue*>(payload)) {
                    seen.push_back(n + "(" + (v->getSuccess() ? "true" : "false") + ")");
                } else if (auto* d = dynamic_cast<NotificationDialogValue*>(payload)) {
                    seen.push_back(n + "(" + std::to_string(d->getTag()) + ", " + std::to_string(d->getIsOk()) + ")");
                } else {
                    seen.push_back(payload ? n + "(?)" : n);
                }
            });
        }
    }
    // The notification center outlives this object and the lambdas hold its address, so a
    // notification after destruction would write into a dead vector.
    ~Observed() { kit::NotificationCenter::getInstance()->removeAllObservers(this); }
    std::vector<std::string> seen;
};

class BridgeTest : public ::testing::Test {
protected:
    // The loop restarts only for the control type that stopped it, so the manager's own current
    // type is passed back to it. The director is then started as well, so each test begins with a
    // running loop whatever the previous one left.
    void SetUp() override {
        os()->reset();
        manager()->startAnimation(static_cast<kControlType>(manager()->controlType));
        kit::Director::getInstance()->startAnimation();
    }
    // Some tests end with the loop stopped, such as the failed video without a close, so it is
    // released here again for tests outside this fixture.
    void TearDown() override {
        os()->reset();
        manager()->startAnimation(static_cast<kControlType>(manager()->controlType));
    }
    static TestOsUtils* os() { return TestOsUtils::instance(); }
    static PLXGameManager* manager() { return PLXMainManager::getGameManager(); }
    // Asks the director, which drives the frames, and not the manager, whose controlType only
    // tells who acted on the loop.
    static bool running() { return kit::Director::getInstance()->isAnimating(); }

    // As a fixture member the pool is built before SetUp and destroyed after TearDown, so it spans
    // the whole test.
    kit::AutoreleasePool pool;
};

TEST_F(BridgeTest, PayloadDefaults) {
    NotificationVideoAdsValue* video = NotificationVideoAdsValue::create();
    ASSERT_NE(video, nullptr);
    // Success is the default, so a failed video must call setSuccess(false) explicitly; a dialog
    // starts from the opposite side, with 0 for not OK.
    EXPECT_TRUE(video->getSuccess());
    video->setSuccess(false);
    EXPECT_FALSE(video->getSuccess());

    NotificationDialogValue* dialog = NotificationDialogValue::create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTag(), 0);
    EXPECT_EQ(dialog->getIsOk(), 0);
    dialog->setTag(10001);
    dialog->setIsOk(1);
    EXPECT_EQ(dialog->getTag(), 10001);
    EXPECT_EQ(dialog->getIsOk(), 1);
}

TEST_F(BridgeTest, NotificationNames) {
    // The replay tests below compare against these texts as literals, so a changed constant breaks
    // them too. Upper and lower case count, as in the ending of "notificationResultVideoads".
    EXPECT_STREQ(NOTIFICATION_ENTER_FOREGROUND, "notificationEnterForeground");
    EXPECT_STREQ(NOTIFICATION_ENTER_BACKGROUND, "notificationEnterBackground");
    EXPECT_STREQ(NOTIFICATION_CLOSE_INTERSTITIAL_ADS, "notificationCloseInterstitialAds");
    EXPECT_STREQ(NOTIFICATION_START_VIDEO_ADS, "notificationStartVideoAds");
    EXPECT_STREQ(NOTIFICATION_CLOSE_VIDEO_ADS, "notificationCloseVideoAds");
    EXPECT_STREQ(NOTIFICATION_RESULT_VIDEO_ADS, "notificationResultVideoads");
    EXPECT_STREQ(NOTIFICATION_RESULT_DIALOG, "notificationResultDialog");
}

TEST_F(BridgeTest, TwoDialogResultsBeforeAFrameReplayWithTheLaterValues) {
    Observed observed;
    // Entries are queued one by one, but the dialog's values have a single place that each call
    // overwrites. The second call replaces (101, true) with (10001, false), so two entries replay
    // and both carry the later pair.
    os()->reserveResultDialog(101, true);
    os()->reserveResultDialog(10001, false);
    EXPECT_TRUE(observed.seen.empty());  // nothing acts before the frame
    EXPECT_EQ(os()->pendingCount(), 2u);

    kit::ScopedLogCapture log;
    os()->invokeCallback();
    EXPECT_EQ(observed.seen, (std::vector<std::string>{"notificationResultDialog(10001, 0)",
                                                      "notificationResultDialog(10001, 0)"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"onResultDialog(10001, false)", "invokeCallback: onResultDialog",
                                                    "onResultDialog(10001, false)", "invokeCallback: onResultDialog"}));
    EXPECT_EQ(os()->pendingCount(), 0u);

    // Replayed once only.
    os()->invokeCallback();
    EXPECT_EQ(observed.seen.size(), 2u);
}

TEST_F(BridgeTest, TwoVideoResultsBeforeAFrameReplayWithTheLaterValue) {
    Observed observed;
    // The video flag follows the same rule as the dialog values: two entries remain, but the first
    // result, true, is overwritten and is not reported.
    os()->reserveResultVideoAds(true);
    os()->reserveResultVideoAds(false);
    os()->invokeCallback();
    EXPECT_EQ(observed.seen, (std::vector<std::string>{"notificationResultVideoads(false)",
                                                      "notificationResultVideoads(false)"}));
}

TEST_F(BridgeTest, AnEntryReservedDuringTheReplayWaitsForTheNextFrame) {
    Observed observed;
    int tag = 0;
    // The address of the local variable serves only as a key for removing this observer; its value
    // is not used.
    kit::NotificationCenter::getInstance()->addObserver(&tag, NOTIFICATION_RESULT_DIALOG, [](kit::Ref*) {
        // A host that answers at once, from inside the replay.
        TestOsUtils::instance()->reserveResultDialog(2, false);
    });
    os()->reserveResultDialog(1, true);
    os()->invokeCallback();
    // The observer must go before the second replay. Otherwise replaying dialog 2 would reserve
    // yet another entry, and the pending count would not come down to 0.
    kit::NotificationCenter::getInstance()->removeAllObservers(&tag);
    EXPECT_EQ(observed.seen, std::vector<std::string>{"notificationResultDialog(1, 1)"});
    EXPECT_EQ(os()->pendingCount(), 1u);
    os()->invokeCallback();
    EXPECT_EQ(observed.seen, (std::vector<std::string>{"notificationResultDialog(1, 1)",
                                                      "notificationResultDialog(2, 0)"}));
    EXPECT_EQ(os()->pendingCount(), 0u);
}

TEST_F(BridgeTest, AReplayedResultKeepsTheValuesTakenWithItsEntry) {
    // The host answers another dialog while this frame replays: the entries taken for this frame
    // replay with the values taken with them; the new answer waits for the next frame.
    Observed observed;
    int tag = 0;
    // This observer overwrites the dialog values in the middle of the replay, while the entry for
    // dialog 1 is still waiting its turn. The expected (1, 1) therefore holds only if the values
    // are copied before the first entry runs.
    kit::NotificationCenter::getInstance()->addObserver(&tag, NOTIFICATION_RESULT_VIDEO_ADS, [](kit::Ref*) {
        TestOsUtils::instance()->reserveResultDialog(2, false);
    });
    os()->reserveResultDialog(1, true);
    os()->reserveResultVideoAds(true);  // newest: replayed first
    os()->invokeCallback();
    kit::NotificationCenter::getInstance()->removeAllObservers(&tag);
    EXPECT_EQ(observed.seen, (std::vector<std::string>{"notificationResultVideoads(true)",
                                                      "notificationResultDialog(1, 1)"}));
    os()->invokeCallback();
    EXPECT_EQ(observed.seen.back(), "notificationResultDialog(2, 0)");
}

TEST_F(BridgeTest, EntriesReplayNewestFirst) {
    Observed observed;
    // Reserved in the order start, dialog, result, and expected in exactly the reverse order.
    os()->reserveCallback(kCallbackShowVideoAds);
    os()->reserveResultDialog(7, true);
    os()->reserveResultVideoAds(false);
    os()->invokeCallback();
    EXPECT_EQ(observed.seen, (std::vector<std::string>{"notificationResultVideoads(false)",
                                                      "notificationResultDialog(7, 1)",
                                                      "notificationStartVideoAds"}));
}

TEST_F(BridgeTest, AnEntryOfAnotherTypeRunsAndLogsNothing) {
    Observed observed;
    // Neither 99 nor 0 selects a callback. Such entries are still taken off the queue, so they do
    // not pile up, but they send no notification, write no log line and call nothing on the
    // bridge.
    os()->reserveCallback(static_cast<CallbackType>(99));
    os()->reserveCallback(static_cast<CallbackType>(0));
    os()->clearCalls();
    kit::ScopedLogCapture log;
    os()->invokeCallback();
    EXPECT_TRUE(observed.seen.empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(os()->callTexts(), std::vector<std::string>{"invokeCallback()"});
    EXPECT_EQ(os()->pendingCount(), 0u);
}

TEST_F(BridgeTest, InterstitialStopsTheLoopUntilTheHostClosesIt) {
    Observed observed;
    // The interstitial stops the loop immediately and records ads as the owner of the stop, unlike
    // a video, which waits for the host to report that it is showing.
    os()->showAdsInterstitial();
    EXPECT_FALSE(running());
    EXPECT_EQ(manager()->controlType, kControlTypeAds);

    // Host thread: the close restarts the loop at once so the next frame can replay.
    os()->reserveCallback(kCallbackCloseAdsInterstitial);
    EXPECT_TRUE(running());
    EXPECT_TRUE(observed.seen.empty());

    kit::ScopedLogCapture log;
    os()->invokeCallback();
    EXPECT_EQ(observed.seen, std::vector<std::string>{"notificationCloseInterstitialAds"});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"invokeCallback: onCloseAdsInterstitial"});
    EXPECT_TRUE(running());
}

TEST_F(BridgeTest, VideoRoundTrip) {
    Observed observed;
    os()->showVideoAds();
    EXPECT_TRUE(running());  // the loop keeps running until the host says the video is up

    os()->reserveCallback(kCallbackShowVideoAds);
    // The recorded calls are cleared before each replay, so index 0 below is the event of that
    // replay and not an earlier one.
    os()->clearCalls();
    {
        kit::ScopedLogCapture log;
        os()->invokeCallback();
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"stopAnimation(5)", "invokeCallback: onShowVideoAds"}));
    }
    EXPECT_EQ(observed.seen, std::vector<std::string>{"notificationStartVideoAds"});
    // The stop happens while the start entry is replayed, not when the video is requested.
    EXPECT_FALSE(running());
    EXPECT_EQ(os()->callsNamed("sendAnalyticsEvent").size(), 1u);
    EXPECT_EQ(os()->callsNamed("sendAnalyticsEvent")[0].toString(), "sendAnalyticsEvent(VideoAds, Show, Show, 0)");

    // Host: the result, then the close; the close restarts the loop.
    os()->reserveResultVideoAds(true);
    EXPECT_FALSE(running());
    os()->reserveCallback(kCallbackCloseVideoAds);
    EXPECT_TRUE(running());

    observed.seen.clear();
    os()->clearCalls();
    kit::ScopedLogCapture log;
    os()->invokeCallback();
    // The close was reserved last and so is replayed first: observers hear that the video closed
    // before they hear its result.
    EXPECT_EQ(observed.seen, (std::vector<std::string>{"notificationCloseVideoAds", "notificationResultVideoads(true)"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"invokeCallback: onCloseVideoAds",
                                                    "invokeCallback: onResultVideoAds: true"}));
    EXPECT_EQ(os()->callsNamed("sendAnalyticsEvent")[0].toString(), "sendAnalyticsEvent(VideoAds, Show, Success, 0)");
    EXPECT_TRUE(running());
}

TEST_F(BridgeTest, AVideoShownResultAndClosedBeforeOneFrameLeavesTheLoopRunning) {
    // A full-screen video can pause the host so long that all three callbacks wait for one frame.
    Observed observed;
    os()->showVideoAds();
    os()->reserveCallback(kCallbackShowVideoAds);
    os()->reserveResultVideoAds(true);
    os()->reserveCallback(kCallbackCloseVideoAds);
    os()->clearCalls();
    kit::ScopedLogCapture log;
    os()->invokeCallback();
    // Newest first puts the start entry last, and replaying it stops the loop although the close
    // has already been handled. No further close will come, so the bridge has to start the loop
    // again after the entries; the final startAnimation in the log is that step.
    EXPECT_EQ(observed.seen, (std::vector<std::string>{"notificationCloseVideoAds", "notificationResultVideoads(true)",
                                                      "notificationStartVideoAds"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"invokeCallback: onCloseVideoAds",
                                                    "invokeCallback: onResultVideoAds: true", "stopAnimation(5)",
                                                    "invokeCallback: onShowVideoAds", "startAnimation(5)"}));
    EXPECT_TRUE(running());
    EXPECT_EQ(os()->pendingCount(), 0u);
}

TEST_F(BridgeTest, FailedVideoWithoutACloseKeepsTheLoopStopped) {
    Observed observed;
    os()->reserveCallback(kCallbackShowVideoAds);
    os()->invokeCallback();
    EXPECT_FALSE(running());
    // A failed result leaves the loop as it is, just like a successful one. Without a close the
    // entry stays pending, and replaying it by hand sends the Error event but still does not
    // restart the loop.
    os()->reserveResultVideoAds(false);
    // No frame runs while the loop is stopped; a replay is what the next frame would do.
    EXPECT_FALSE(running());
    EXPECT_EQ(os()->pendingCount(), 1u);
    os()->clearCalls();
    os()->invokeCallback();
    EXPECT_EQ(observed.seen.back(), "notificationResultVideoads(false)");
    EXPECT_EQ(os()->callsNamed("sendAnalyticsEvent")[0].toString(), "sendAnalyticsEvent(VideoAds, Show, Error, 0)");
    EXPECT_FALSE(running());
}

TEST_F(BridgeTest, BackgroundDuringAnInterstitialKeepsTheLoopStoppedUntilTheClose) {
    os()->showAdsInterstitial();
    // The stop for background does not take over ownership, because the ads already hold the loop.
    // The start for background then does not match the owner and is ignored, and only the close of
    // the interstitial releases it.
    manager()->stopAnimation(kControlTypeBackground);  // already stopped: nothing
    manager()->startAnimation(kControlTypeBackground);
    EXPECT_FALSE(running());
    os()->reserveCallback(kCallbackCloseAdsInterstitial);
    EXPECT_TRUE(running());
}

TEST_F(BridgeTest, OneButtonDialogSendsAnEmptyYesLabel) {
    // The one-button call is recorded first and then passes on to the two-button dialog, with an
    // empty third argument and its own label in the fourth. The tag goes through unchanged.
    os()->showDialog("Title", "Message", "OK", 3);
    EXPECT_EQ(os()->callTexts(), (std::vector<std::string>{"showDialog1(Title, Message, OK, 3)",
                                                          "showDialog(Title, Message, , OK, 3)"}));
}

TEST_F(BridgeTest, HostLeaderboardEntryReplaysOnTheGameThread) {
    PLXScoreInfoEntity* normal = manager()->normalScoreEt;
    // The score entity belongs to the shared game manager, so its old high score is kept and put
    // back at the end for the tests that follow.
    const double before = normal->highScore;
    normal->highScore = 150.126;
    os()->reserveCallback(kCallbackSubmitRankData);
    EXPECT_TRUE(os()->callsNamed("submitRankData").empty());  // not on the host's thread
    kit::ScopedLogCapture log;
    os()->invokeCallback();
    const auto calls = os()->callsNamed("submitRankData");
    // The first call is the bridge's own entry point, and the submissions for the single boards
    // come after it. The check is for at least two, as only the first board is of interest here.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].toString(), "submitRankData(0)");
    // 150.126 is sent as 150.12: the score is cut to two decimals, where rounding would give
    // 150.13.
    EXPECT_EQ(calls[1].toString(), "submitRankData(jp.qeld.skyHop.score, 150.12, 2)");
    EXPECT_EQ(log.lines().back(), "invokeCallback: submitRankData");
    normal->highScore = before;
}

TEST_F(BridgeTest, GenericOperationsThatDoNothing) {
    Observed observed;
    bool called = false;
    // The generic version does not run the callback it is given, so code that must continue after
    // this dialog cannot rely on it here.
    os()->showIdfaDialog([&called] { called = true; });
    os()->postSns("text", "/tmp/x.jpg");
    os()->onPostSnsClose();
    os()->gotoTop();
    os()->showToast("t");
    os()->runExit();
    os()->addRewardPoints(true, 5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(observed.seen.empty());
    EXPECT_TRUE(running());
}

TEST_F(BridgeTest, SafeAreaInsetsAreZeroByDefault) {
    const SafeAreaInsets insets = os()->getSafeAreaInsets();
    EXPECT_EQ(insets.top, 0.f);
    EXPECT_EQ(insets.bottom, 0.f);
    EXPECT_EQ(insets.left, 0.f);
    EXPECT_EQ(insets.right, 0.f);
    os()->settings.overrideInsets = true;
    // Only the bottom inset is changed, and it must come back exactly as set.
    os()->settings.insets.bottom = 24.f;
    EXPECT_EQ(os()->getSafeAreaInsets().bottom, 24.f);
}

TEST_F(BridgeTest, StandInAnswersFromItsSettings) {
    os()->settings.networkState = 2;
    os()->settings.ios = true;
    os()->settings.amazon = true;
    os()->settings.gdprEea = true;
    os()->settings.snsEnable = false;
    EXPECT_EQ(os()->getNetworkState(), 2);
    EXPECT_TRUE(os()->isOsIos());
    EXPECT_TRUE(os()->isOsAmazon());
    EXPECT_TRUE(os()->isGDPREEA());
    EXPECT_FALSE(os()->snsEnable());
    // Queries are recorded too, in the order they were made, so this list has to follow the checks
    // above.
    EXPECT_EQ(os()->callTexts(), (std::vector<std::string>{"getNetworkState()", "isOsIos()", "isOsAmazon()",
                                                          "isGDPREEA()", "snsEnable()"}));
}

TEST_F(BridgeTest, TabletIsAWindowShorterThan480Points) {
    // The design width is 320 points; the height follows the screen's aspect ratio.
    kit::Director* director = kit::Director::getInstance();
    kit::GLView* view = director->getOpenGLView();
    // A copy, not a reference, because the loop below changes the view's frame size and the
    // original is needed to restore it.
    const kit::Size frame = view->getFrameSize();
    // With a frame 640 wide, the design height is half the frame height: 958 gives 479 and counts
    // as a tablet, 960 gives exactly 480 and does not, 1136 gives 568, and 853.3 gives about
    // 426.7.
    const std::pair<float, bool> cases[] = {{958, true}, {960, false}, {1136, false}, {853.3f, true}};
    for (const auto& c : cases) {
        view->setFrameSize(640, c.first);
        // The resolution is set again after every change of frame, so that the design height is
        // worked out from the new aspect ratio before isTablet() reads it.
        director->setDesignResolutionSize(320, 480, kit::ResolutionPolicy::FIXED_WIDTH);
        EXPECT_EQ(os()->isTablet(), c.second) << c.first;
    }
    view->setFrameSize(frame.width, frame.height);
}

TEST(SnsManagerTest, SharesNothingItself) {
    PLXSnsManager* sns = PLXSnsManager::sharedInstance();
    EXPECT_EQ(sns, PLXSnsManager::sharedInstance());
    // Both services report themselves as unavailable, and the two show calls below only have to
    // return without doing harm to the test.
    EXPECT_FALSE(sns->twitterEnabled());
    EXPECT_FALSE(sns->facebookEnabled());
    sns->showTwitterView("x");
    sns->showFacebookView("x");
}

}  // namespace
