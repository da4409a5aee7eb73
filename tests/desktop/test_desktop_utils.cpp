// The desktop platform bridge: its files in the writable folder, its dialogs, and the simulated
// ads whose host thread reports back through the same reservations a phone's host uses.
#include "desktop_utils.h"
#include "host_overlay.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"
#include "Managers/NotificationDialogValue.h"
#include "Managers/NotificationVideoAdsValue.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Data/PLXScoreInfoEntity.h"

#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "core/notification_center.h"
#include "nodes/layer_color.h"
#include "platform/file_utils.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct DesktopUtilsTest : ::testing::Test {
    test_support::TempDir folder;
    std::string dir;
    std::vector<std::string> posted;  // notification names, with payloads as "name(tag,ok)" / "name(success)"

    void SetUp() override {
        kit::setLogToStderr(false);
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        kit::FileUtils::getInstance()->setWritablePath(dir);
        // As in the program, the game's managers exist before any host thread reports.
        PLXMainManager::getGameManager();
        AppData::sharedInstance();
        kit::Director::getInstance()->startAnimation();
        auto* center = kit::NotificationCenter::getInstance();
        for (const char* name : {NOTIFICATION_CLOSE_INTERSTITIAL_ADS, NOTIFICATION_START_VIDEO_ADS,
                                 NOTIFICATION_CLOSE_VIDEO_ADS}) {
            const std::string n = name;
            center->addObserver(this, n, [this, n](kit::Ref*) { posted.push_back(n); });
        }
        center->addObserver(this, NOTIFICATION_RESULT_VIDEO_ADS, [this](kit::Ref* payload) {
            auto* v = dynamic_cast<NotificationVideoAdsValue*>(payload);
            posted.push_back(std::string(NOTIFICATION_RESULT_VIDEO_ADS) + "(" +
                             (v ? (v->getSuccess() ? "true" : "false") : "?") + ")");
        });
        center->addObserver(this, NOTIFICATION_RESULT_DIALOG, [this](kit::Ref* payload) {
            auto* v = dynamic_cast<NotificationDialogValue*>(payload);
            posted.push_back(std::string(NOTIFICATION_RESULT_DIALOG) + "(" + (v ? std::to_string(v->getTag()) : "?") +
                             "," + (v ? std::to_string(v->getIsOk()) : "?") + ")");
        });
    }

    void TearDown() override {
        kit::NotificationCenter::getInstance()->removeAllObservers(this);
        // The next test starts with a running loop whoever stopped it.
        PLXMainManager::getGameManager()->startAnimation(kControlTypeAds);
        kit::Director::getInstance()->startAnimation();
    }

    std::string read(const std::string& file) const {
        std::ifstream in(dir + file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::vector<std::string>> tabLines(const std::string& file) const {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(read(file));
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            rows.push_back(fields);
        }
        return rows;
    }

    // The game thread's replay of one frame (after the host threads' first reports, as the
    // program waits for them).
    void replay(skyhop::DesktopUtils& utils) {
        utils.waitUntilHostSettled();
        kit::AutoreleasePool pool;
        utils.invokeCallback();
    }

    // Waits (at most 5 s) for the frame loop to run or stop.
    static bool waitForAnimating(bool animating) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (kit::Director::getInstance()->isAnimating() != animating) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    static skyhop::DesktopUtilsConfig fastAds() {
        skyhop::DesktopUtilsConfig config;
        config.hostDelaySeconds = 0.0;
        config.videoSeconds = 0.05;
        config.interstitialSeconds = 0.05;
        return config;
    }
};

TEST_F(DesktopUtilsTest, AnalyticsAreAppendedOneLineEach) {
    skyhop::DesktopUtils utils;
    utils.sendAnalyticsScene("TopView");
    utils.sendAnalyticsEvent("VideoAds", "Show", "Success", 0);
    utils.sendAnalyticsScene("Bad\tname\nwith breaks");
    // A second host (another run of the program) appends to the same log.
    skyhop::DesktopUtils other;
    other.sendAnalyticsEvent("Sns", "Click", "Sns", -3);

    const auto rows = tabLines(skyhop::DesktopUtils::kAnalyticsLogFile);
    ASSERT_EQ(rows.size(), 4u);
    const std::regex stamp("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ");
    for (const auto& r : rows) EXPECT_TRUE(std::regex_match(r[0], stamp)) << r[0];
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 1, rows[0].end()),
              (std::vector<std::string>{"scene", "TopView"}));
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 1, rows[1].end()),
              (std::vector<std::string>{"event", "VideoAds", "Show", "Success", "0"}));
    EXPECT_EQ(std::vector<std::string>(rows[2].begin() + 1, rows[2].end()),
              (std::vector<std::string>{"scene", "Bad name with breaks"}));
    EXPECT_EQ(rows[3].back(), "-3");
}

TEST_F(DesktopUtilsTest, LeaderboardKeepsTheBestOfEachBoard) {
    skyhop::DesktopUtils utils;
    const std::string normal = "jp.qeld.skyHop.score";
    const std::string time = skyhop::DesktopUtils::kTimeAttackBoard;
    EXPECT_TRUE(utils.readBestScores().empty());

    utils.submitRankData(normal, "12.34", 2);
    utils.submitRankData(normal, "10.00", 2);  // worse: kept out
    utils.submitRankData(time, "43.210", 3);
    utils.submitRankData(time, "50.000", 3);   // slower: worse on the time board
    utils.submitRankData(time, "40.001", 3);
    utils.submitRankData(normal, "15.50", 2);
    std::map<std::string, std::string> best = utils.readBestScores();
    EXPECT_EQ(best[normal], "15.50");
    EXPECT_EQ(best[time], "40.001");
    EXPECT_EQ(read(skyhop::DesktopUtils::kLeaderboardFile),
              normal + "\t15.50\n" + time + "\t40.001\n");

    // What cannot be a score or a board is refused and changes nothing.
    const std::string before = read(skyhop::DesktopUtils::kLeaderboardFile);
    for (const char* score : {"", "abc", "12.3x", " 99", "nan", "inf"}) utils.submitRankData(normal, score, 2);
    utils.submitRankData("", "99.00", 2);
    utils.submitRankData("a\tb", "99.00", 2);
    utils.submitRankData("a\nb", "99.00", 2);
    EXPECT_EQ(read(skyhop::DesktopUtils::kLeaderboardFile), before);
}

TEST_F(DesktopUtilsTest, AnUnreadableLeaderboardIsKeptAsideNotOverwritten) {
    {
        std::ofstream out(dir + skyhop::DesktopUtils::kLeaderboardFile);
        out << "this is not a board\n";
    }
    skyhop::DesktopUtils utils;
    utils.submitRankData("jp.qeld.skyHop.score", "7.25", 2);
    EXPECT_EQ(read(skyhop::DesktopUtils::kLeaderboardFile), "jp.qeld.skyHop.score\t7.25\n");
    int asides = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string(skyhop::DesktopUtils::kLeaderboardFile) + ".unreadable-", 0) == 0) {
            ++asides;
            EXPECT_EQ(read(name), "this is not a board\n");
        }
    }
    EXPECT_EQ(asides, 1);
}

TEST_F(DesktopUtilsTest, TheGameSubmitsItsBestsToTheLocalBoard) {
    // The shared bridge is a DesktopUtils as well: the game's own submission lands in the file.
    PLXGameManager* manager = PLXMainManager::getGameManager();
    const double normalBefore = manager->normalScoreEt->highScore;
    const double hardBefore = manager->hardScoreEt->highScore;
    const double timeBefore = manager->timeScoreEt->highScore;
    const double normalTotal = manager->normalScoreEt->totalScore;
    const double hardTotal = manager->hardScoreEt->totalScore;
    manager->normalScoreEt->highScore = 123.456;
    manager->hardScoreEt->highScore = 0.0;
    manager->timeScoreEt->highScore = 0.0;
    manager->normalScoreEt->totalScore = 200.0;
    manager->hardScoreEt->totalScore = 50.129;
    manager->submitRankData(kGameModeAll);
    manager->normalScoreEt->highScore = normalBefore;
    manager->hardScoreEt->highScore = hardBefore;
    manager->timeScoreEt->highScore = timeBefore;
    manager->normalScoreEt->totalScore = normalTotal;
    manager->hardScoreEt->totalScore = hardTotal;

    std::map<std::string, std::string> best = skyhop::DesktopUtils::sharedInstance()->readBestScores();
    EXPECT_EQ(best["jp.qeld.skyHop.score"], "123.45");  // cut to two decimals, not rounded
    EXPECT_EQ(best["jp.qeld.skyHop.totalScore"], "250.12");
    EXPECT_EQ(best.count(skyhop::DesktopUtils::kTimeAttackBoard), 0u);
}

TEST_F(DesktopUtilsTest, SharingWritesTheTextAndThePicturePath) {
    skyhop::DesktopUtils utils;
    EXPECT_TRUE(utils.snsEnable());
    utils.postSns("I climbed 12.34 m #skyhop", dir + "screenshot.jpg");
    EXPECT_EQ(read(skyhop::DesktopUtils::kShareFile), "I climbed 12.34 m #skyhop\nimage: " + dir + "screenshot.jpg\n");
    utils.postSns("Again\n", "");
    EXPECT_EQ(read(skyhop::DesktopUtils::kShareFile), "Again\n");
}

TEST_F(DesktopUtilsTest, QueriesAndExit) {
    skyhop::DesktopUtils online;
    skyhop::DesktopUtilsConfig config;
    config.offline = true;
    skyhop::DesktopUtils offline(config);
    EXPECT_EQ(online.getNetworkState(), 1);
    EXPECT_EQ(offline.getNetworkState(), 0);
    EXPECT_FALSE(online.isOsIos());
    EXPECT_FALSE(online.isOsAmazon());
    EXPECT_FALSE(online.isGDPREEA());
    const SafeAreaInsets insets = online.getSafeAreaInsets();
    EXPECT_EQ(insets.top, 0.f);
    EXPECT_EQ(insets.bottom, 0.f);
    EXPECT_FALSE(online.isExitRequested());
    online.runExit();
    EXPECT_TRUE(online.isExitRequested());
    EXPECT_FALSE(offline.isExitRequested());
    online.showToast("Saved");
    EXPECT_EQ(online.getStatusText(), "Saved");
}

TEST_F(DesktopUtilsTest, BannersFollowTheAdConfiguration) {
    AdsData* ads = AppData::sharedInstance()->getAdsData();
    ASSERT_NE(ads, nullptr);
    const bool enabled = ads->getBannerEnable();
    skyhop::DesktopUtils utils;
    ads->setBannerEnable(false);
    utils.showBanner();
    EXPECT_FALSE(utils.isBannerShown());
    ads->setBannerEnable(true);
    utils.showBanner();
    EXPECT_TRUE(utils.isBannerShown());
    utils.hideBanner();
    EXPECT_FALSE(utils.isBannerShown());
    ads->setBannerEnable(enabled);
}

TEST_F(DesktopUtilsTest, DialogAnswersComeBackThroughTheReplay) {
    skyhop::DesktopUtils utils;
    utils.showDialog("Continue?", "Watch a video", "Yes", "No", 101);
    utils.showDialog("Unlocked", "Hard mode", "OK", 0);  // one button
    const std::vector<skyhop::DialogRequest> open = utils.openDialogs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].title, "Continue?");
    EXPECT_EQ(open[0].yes, "Yes");
    EXPECT_EQ(open[0].no, "No");
    EXPECT_EQ(open[0].tag, 101);
    EXPECT_EQ(open[1].yes, "");
    EXPECT_EQ(open[1].no, "OK");

    EXPECT_TRUE(utils.answerOldestDialog(true));
    EXPECT_TRUE(posted.empty());  // nothing acts before the game's next frame
    replay(utils);
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(NOTIFICATION_RESULT_DIALOG) + "(101,1)"}));

    // The only button of a one-button dialog is its "no" button.
    posted.clear();
    EXPECT_TRUE(utils.answerDialog(open[1].id, true));
    EXPECT_FALSE(utils.answerDialog(open[1].id, true));
    EXPECT_FALSE(utils.answerOldestDialog(false));
    replay(utils);
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(NOTIFICATION_RESULT_DIALOG) + "(0,0)"}));
    EXPECT_TRUE(utils.openDialogs().empty());
}

TEST_F(DesktopUtilsTest, TheLeaderboardViewIsADialogWithoutAnAnswer) {
    skyhop::DesktopUtils utils;
    utils.showRankView();
    ASSERT_EQ(utils.openDialogs().size(), 1u);
    EXPECT_EQ(utils.openDialogs()[0].message, "No scores yet.");
    utils.answerOldestDialog(false);

    utils.submitRankData("jp.qeld.skyHop.score", "12.34", 2);
    utils.submitRankData(skyhop::DesktopUtils::kTimeAttackBoard, "40.001", 3);
    utils.showRankView();
    ASSERT_EQ(utils.openDialogs().size(), 1u);
    const skyhop::DialogRequest view = utils.openDialogs()[0];
    EXPECT_EQ(view.title, "Leaderboard");
    EXPECT_EQ(view.message, "Normal: 12.34 m\nTime attack 100 m: 40.001 sec");
    utils.answerOldestDialog(true);
    replay(utils);
    EXPECT_TRUE(posted.empty());
}

TEST_F(DesktopUtilsTest, TheViewsAPhoneOpensAreCardsThatSaySo) {
    skyhop::DesktopUtils utils;
    utils.showStoreView();
    utils.showReviewView();
    const std::vector<skyhop::DialogRequest> open = utils.openDialogs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].title, "Store");
    EXPECT_EQ(open[0].message, "A phone opens this game's page in its store here.");
    EXPECT_EQ(open[1].title, "Review");
    for (const skyhop::DialogRequest& card : open) {
        EXPECT_EQ(card.yes, "") << "one button";
        EXPECT_EQ(card.no, "OK");
        EXPECT_FALSE(card.reportsResult);
    }
    utils.answerOldestDialog(true);
    utils.answerOldestDialog(false);
    replay(utils);
    EXPECT_TRUE(posted.empty()) << "closing a card tells the game nothing";
}

TEST_F(DesktopUtilsTest, AVideoIsShownPlayedAndClosedFromTheHostThread) {
    skyhop::DesktopUtils utils(fastAds());
    utils.showVideoAds();
    utils.waitUntilHostSettled();
    EXPECT_TRUE(utils.isAdRunning());
    replay(utils);  // the frame after "shown": the loop stops for the video
    EXPECT_EQ(posted, (std::vector<std::string>{NOTIFICATION_START_VIDEO_ADS}));
    EXPECT_FALSE(kit::Director::getInstance()->isAnimating());

    // The close restarts the loop from the host thread; the next frame replays newest first.
    ASSERT_TRUE(waitForAnimating(true));
    replay(utils);
    EXPECT_EQ(posted, (std::vector<std::string>{NOTIFICATION_START_VIDEO_ADS, NOTIFICATION_CLOSE_VIDEO_ADS,
                                                std::string(NOTIFICATION_RESULT_VIDEO_ADS) + "(true)"}));
    const auto rows = tabLines(skyhop::DesktopUtils::kAnalyticsLogFile);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][4], "Show");
    EXPECT_EQ(rows[1][4], "Success");
}

TEST_F(DesktopUtilsTest, AVideoDoesNotEndBeforeItsShownEntryWasReplayed) {
    // Replayed in one frame, newest first, shown + result + close would close before the stop
    // and leave the loop stopped for good; the host holds the end back instead.
    skyhop::DesktopUtils utils(fastAds());
    utils.showVideoAds();
    utils.waitUntilHostSettled();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // six video lengths
    replay(utils);
    EXPECT_EQ(posted, (std::vector<std::string>{NOTIFICATION_START_VIDEO_ADS}));
    ASSERT_TRUE(waitForAnimating(true));
    replay(utils);
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[2], std::string(NOTIFICATION_RESULT_VIDEO_ADS) + "(true)");
}

TEST_F(DesktopUtilsTest, WithoutStockAVideoFailsAndCloses) {
    skyhop::DesktopUtilsConfig config = fastAds();
    config.videoStock = false;
    skyhop::DesktopUtils utils(config);
    utils.precacheVideoAds();
    utils.showVideoAds();
    utils.waitUntilHostSettled();  // the failure is the first report
    EXPECT_TRUE(kit::Director::getInstance()->isAnimating());
    replay(utils);
    EXPECT_EQ(posted, (std::vector<std::string>{NOTIFICATION_CLOSE_VIDEO_ADS,
                                                std::string(NOTIFICATION_RESULT_VIDEO_ADS) + "(false)"}));
    EXPECT_TRUE(kit::Director::getInstance()->isAnimating());
    const auto rows = tabLines(skyhop::DesktopUtils::kAnalyticsLogFile);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][4], "Error");
}

TEST_F(DesktopUtilsTest, AnInterstitialStopsTheLoopUntilItCloses) {
    AdsData* ads = AppData::sharedInstance()->getAdsData();
    ASSERT_NE(ads, nullptr);
    const bool enabled = ads->getInterstitialEnable();
    skyhop::DesktopUtils utils(fastAds());

    ads->setInterstitialEnable(false);
    utils.showAdsInterstitial();
    EXPECT_TRUE(kit::Director::getInstance()->isAnimating());
    EXPECT_FALSE(utils.isAdRunning());

    ads->setInterstitialEnable(true);
    utils.showAdsInterstitial();
    EXPECT_FALSE(kit::Director::getInstance()->isAnimating());
    ASSERT_TRUE(waitForAnimating(true));  // restarted by the close, from the host thread
    replay(utils);
    EXPECT_EQ(posted, (std::vector<std::string>{NOTIFICATION_CLOSE_INTERSTITIAL_ADS}));
    ads->setInterstitialEnable(enabled);
}

TEST_F(DesktopUtilsTest, ShutdownStopsARunningAdWithoutReports) {
    skyhop::DesktopUtilsConfig config = fastAds();
    config.videoSeconds = 60.0;
    skyhop::DesktopUtils utils(config);
    utils.showVideoAds();
    utils.waitUntilHostSettled();
    replay(utils);
    ASSERT_EQ(posted.size(), 1u);
    // The countdown shows while the video plays.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (utils.getStatusText().rfind("Video ", 0) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(utils.getStatusText().rfind("Video ", 0), 0u) << utils.getStatusText();

    const auto t0 = std::chrono::steady_clock::now();
    utils.shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(utils.isAdRunning());
    EXPECT_EQ(utils.getStatusText(), "");
    replay(utils);
    EXPECT_EQ(posted.size(), 1u);
    // Nothing starts once the host is shutting down.
    utils.showVideoAds();
    EXPECT_FALSE(utils.isAdRunning());
}


// Headless, the host's time is the runner's ticks: each callback is reserved at a tick fixed by
// what was asked and when, never by how fast the host threads ran.
struct SteppedHost {
    DesktopUtilsTest& t;
    skyhop::DesktopUtils utils;
    std::vector<std::pair<unsigned long, std::string>> seen;  // tick, notification

    SteppedHost(DesktopUtilsTest& test, double adSeconds) : t(test), utils(config(adSeconds)) {}
    static skyhop::DesktopUtilsConfig config(double adSeconds) {
        skyhop::DesktopUtilsConfig c;
        c.hostDelaySeconds = 0.0;
        c.videoSeconds = adSeconds;
        c.interstitialSeconds = adSeconds;
        c.tickSeconds = 1.0 / 60.0;
        return c;
    }
    // One runner tick: host time, then the frame when the loop runs.
    void tick() {
        utils.advanceHostClock();
        if (!kit::Director::getInstance()->isAnimating()) return;
        const size_t before = t.posted.size();
        t.replay(utils);
        for (size_t i = before; i < t.posted.size(); ++i) seen.emplace_back(utils.hostTicks(), t.posted[i]);
    }
    void ticksTo(unsigned long last) {
        while (utils.hostTicks() < last) tick();
    }
};

using Seen = std::vector<std::pair<unsigned long, std::string>>;

TEST_F(DesktopUtilsTest, SteppedHostReservesEachCallbackAtItsTick) {
    AdsData* ads = AppData::sharedInstance()->getAdsData();
    ASSERT_NE(ads, nullptr);
    const bool enabled = ads->getInterstitialEnable();
    ads->setInterstitialEnable(true);
    const std::string result = std::string(NOTIFICATION_RESULT_VIDEO_ADS) + "(true)";
    {
        // A video asked for while an interstitial holds the loop: its "shown" waits for the
        // interstitial's close (idle ticks count down the interstitial), then it plays 6 ticks.
        SteppedHost host(*this, 0.1);
        host.utils.showAdsInterstitial();
        host.utils.showVideoAds();
        EXPECT_FALSE(kit::Director::getInstance()->isAnimating());
        host.ticksTo(30);
        EXPECT_EQ(host.seen, (Seen{{7, NOTIFICATION_CLOSE_INTERSTITIAL_ADS},
                                   {7, NOTIFICATION_START_VIDEO_ADS},
                                   {14, NOTIFICATION_CLOSE_VIDEO_ADS},
                                   {14, result}}));
        EXPECT_TRUE(kit::Director::getInstance()->isAnimating());
        EXPECT_FALSE(host.utils.isAdRunning());
    }
    {
        // The background during a video: the video holds the loop, so it ends at its own tick.
        SteppedHost host(*this, 0.1);
        host.ticksTo(2);
        host.utils.showVideoAds();
        host.ticksTo(5);
        PLXMainManager::getGameManager()->stopAnimation(kControlTypeBackground);
        host.ticksTo(6);
        PLXMainManager::getGameManager()->startAnimation(kControlTypeBackground);
        host.ticksTo(20);
        EXPECT_EQ(host.seen, (Seen{{3, NOTIFICATION_START_VIDEO_ADS},
                                   {10, NOTIFICATION_CLOSE_VIDEO_ADS},
                                   {10, result}}));
    }
    {
        // A dialog's answer is reserved when it is given and replayed in that tick's frame.
        SteppedHost host(*this, 0.1);
        host.utils.showDialog("Continue?", "Watch a video", "Yes", "No", 101);
        host.ticksTo(4);
        ASSERT_TRUE(host.utils.answerOldestDialog(true));
        host.ticksTo(6);
        EXPECT_EQ(host.seen, (Seen{{5, std::string(NOTIFICATION_RESULT_DIALOG) + "(101,1)"}}));
    }
    ads->setInterstitialEnable(enabled);
}

TEST_F(DesktopUtilsTest, AnAdsCloseButtonEndsItAtTheNextTick) {
    using Kind = skyhop::AdCard::Kind;
    AdsData* ads = AppData::sharedInstance()->getAdsData();
    ASSERT_NE(ads, nullptr);
    const bool enabled = ads->getInterstitialEnable();
    ads->setInterstitialEnable(true);
    {
        // A video closed before its end earns nothing: a failed result, then the close.
        SteppedHost host(*this, 1.0);
        EXPECT_FALSE(host.utils.closeAd()) << "no ad is up";
        host.ticksTo(2);
        host.utils.showVideoAds();
        EXPECT_EQ(host.utils.adCard().kind, Kind::Video) << "the card shows from the request on";
        host.ticksTo(20);
        EXPECT_EQ(host.utils.adCard().kind, Kind::Video);
        EXPECT_NEAR(host.utils.adCard().secondsLeft, 1.0 - 16.0 / 60.0, 0.1);
        EXPECT_DOUBLE_EQ(host.utils.adCard().totalSeconds, 1.0);
        ASSERT_TRUE(host.utils.closeAd());
        host.ticksTo(40);
        EXPECT_EQ(host.seen, (Seen{{3, NOTIFICATION_START_VIDEO_ADS},
                                   {21, NOTIFICATION_CLOSE_VIDEO_ADS},
                                   {21, std::string(NOTIFICATION_RESULT_VIDEO_ADS) + "(false)"}}));
        EXPECT_EQ(host.utils.adCard().kind, Kind::None);
        EXPECT_TRUE(kit::Director::getInstance()->isAnimating());
    }
    {
        // An interstitial closes by its button; a later one is not closed by that press.
        SteppedHost host(*this, 1.0);
        host.utils.showAdsInterstitial();
        EXPECT_EQ(host.utils.adCard().kind, Kind::Interstitial);
        host.ticksTo(10);
        ASSERT_TRUE(host.utils.closeAd());
        host.ticksTo(12);
        EXPECT_EQ(host.seen, (Seen{{11, NOTIFICATION_CLOSE_INTERSTITIAL_ADS}}));
        host.utils.showAdsInterstitial();
        host.ticksTo(100);
        EXPECT_EQ(host.seen.size(), 2u);
        EXPECT_EQ(host.seen.back(), (std::pair<unsigned long, std::string>(73, NOTIFICATION_CLOSE_INTERSTITIAL_ADS)));
    }
    {
        // A toast shows for two seconds of host time.
        SteppedHost host(*this, 1.0);
        host.utils.showToast("Saved");
        host.ticksTo(119);
        EXPECT_EQ(host.utils.toastText(), "Saved");
        host.ticksTo(120);
        EXPECT_EQ(host.utils.toastText(), "");
    }
    ads->setInterstitialEnable(enabled);
}

TEST_F(DesktopUtilsTest, SteppedHostTellsAStuckAdFromAPlayingOne) {
    // A video asked for while the loop is held by the background waits for a frame that does not
    // come: idle ticks go on, and after its last report it stops counting as progressing.
    SteppedHost host(*this, 60.0);
    PLXMainManager::getGameManager()->stopAnimation(kControlTypeBackground);
    host.utils.showVideoAds();
    host.ticksTo(1);  // "shown" is reserved at tick 1
    host.ticksTo(121);
    EXPECT_TRUE(host.utils.isAdProgressing(120));
    host.ticksTo(122);
    EXPECT_FALSE(host.utils.isAdProgressing(120));
    EXPECT_TRUE(host.utils.isAdRunning());
    // Back in the foreground the video plays: a countdown is progress for as long as it lasts.
    PLXMainManager::getGameManager()->startAnimation(kControlTypeBackground);
    host.ticksTo(400);
    EXPECT_TRUE(host.utils.isAdProgressing(120));
    EXPECT_EQ(host.seen, (Seen{{123, NOTIFICATION_START_VIDEO_ADS}}));
    host.utils.shutdown();
}

}  // namespace

// The banner strips drawn over the game: the ad banner and the host's own share the bottom slot
// (the screens leave room for one strip; after a run the ad banner is still up on the title, and
// two stacked strips covered its buttons); the result banner goes above it.
namespace {

float topOfStrips(kit::Node* node) {
    float top = 0.f;
    for (kit::Node* child : node->getChildren()) {
        if (auto* box = dynamic_cast<kit::LayerColor*>(child)) {
            top = std::max(top, box->getPosition().y + box->getContentSize().height);
        }
        top = std::max(top, topOfStrips(child));
    }
    return top;
}

TEST(HostOverlayBanners, TheTwoBottomBannersShareOneSlotAndTheResultBannerGoesAbove) {
    kit::setLogToStderr(false);
    using skyhop::HostOverlay;
    using skyhop::HostScreen;
    const float strip = HostOverlay::kBannerHeight;
    struct Case {
        bool banner, myBanner, result;
        float bottomInset;
        float top;  // of the highest strip
    } cases[] = {
        {false, false, false, 0.f, 0.f},         {true, false, false, 0.f, strip},
        {false, true, false, 0.f, strip},        {true, true, false, 0.f, strip},
        {true, true, true, 0.f, 2 * strip},      {false, false, true, 0.f, strip},
        {true, true, false, 34.f, 34.f + strip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.banner) + std::to_string(c.myBanner) + std::to_string(c.result) + " inset " +
                     std::to_string(c.bottomInset));
        kit::AutoreleasePool pool;
        HostOverlay* overlay = HostOverlay::create(kit::Size(320.f, 568.f), nullptr, nullptr);
        ASSERT_NE(overlay, nullptr);
        HostScreen screen;
        screen.banner = c.banner;
        screen.myBanner = c.myBanner;
        screen.resultBanner = c.result;
        screen.safeArea.bottom = c.bottomInset;
        overlay->show(screen);
        EXPECT_FLOAT_EQ(topOfStrips(overlay), c.top);
    }
}

// A phone's layout: the ad view's slot under the game's view. Whatever the game asks for, one
// banner shows, in the slot (below the game's frame), the newest kind first.
TEST(HostOverlayBanners, InTheAdViewsSlotOneBannerShowsUnderTheGame) {
    kit::setLogToStderr(false);
    using skyhop::HostOverlay;
    using skyhop::HostScreen;
    skyhop::HostLayout layout;
    layout.strip = 37.f;   // a banner over a bottom inset
    layout.banner = 21.f;  // a tablet's 50 points in the game's
    const struct {
        bool banner, myBanner, result;
        size_t shown;
    } cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 1},
                 {true, true, true, 1},    {false, false, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.banner) + std::to_string(c.myBanner) + std::to_string(c.result));
        kit::AutoreleasePool pool;
        HostOverlay* overlay = HostOverlay::create(kit::Size(320.f, 405.f), layout, nullptr, nullptr);
        ASSERT_NE(overlay, nullptr);
        HostScreen screen;
        screen.banner = c.banner;
        screen.myBanner = c.myBanner;
        screen.resultBanner = c.result;
        screen.safeArea.bottom = 0.f;
        overlay->show(screen);
        ASSERT_EQ(overlay->getBannerRects().size(), c.shown);
        for (const kit::Rect& r : overlay->getBannerRects()) {
            EXPECT_FLOAT_EQ(r.getMaxY(), 0.f) << "its top at the game's bottom edge";
            EXPECT_FLOAT_EQ(r.size.height, 21.f);
            EXPECT_FLOAT_EQ(r.size.width, 320.f);
        }
        EXPECT_LE(topOfStrips(overlay), 0.f) << "nothing of the slot over the game";
    }
}

// The view's host strip: the design area is the frame above it, and a finger maps through it
// both ways (a point in the strip is below the design area).
TEST(HostOverlayBanners, TheViewsHostStripIsUnderTheDesignArea) {
    kit::AutoreleasePool pool;
    kit::GLView* view = kit::GLView::createNull(kit::Size(768.f, 1024.f));
    view->setDesignResolutionSize(320.f, 1024.f / 2.4f, kit::ResolutionPolicy::FIXED_WIDTH);
    view->setHostStrip(50.f);
    EXPECT_NEAR(view->getDesignResolutionSize().height, 974.f / 2.4f, 1e-3);
    EXPECT_NEAR(view->getHostStripPoints(), 50.f / 2.4f, 1e-3);
    EXPECT_NEAR(view->getFrameSizeInPoints().height, 1024.f / 2.4f, 1e-3);
    const struct {
        float px, py;  // window pixels, y down
        float x, y;    // design points, y up
    } cases[] = {{0.f, 0.f, 0.f, 974.f / 2.4f}, {384.f, 974.f, 160.f, 0.f}, {768.f, 1024.f, 320.f, -50.f / 2.4f}};
    for (const auto& c : cases) {
        const kit::Vec2 d = view->convertToDesign(c.px, c.py);
        EXPECT_NEAR(d.x, c.x, 1e-3);
        EXPECT_NEAR(d.y, c.y, 1e-3);
        const kit::Vec2 back = view->convertToFrame(d);
        EXPECT_NEAR(back.x, c.px, 1e-2);
        EXPECT_NEAR(back.y, c.py, 1e-2);
    }
    // A frame of another size keeps the strip's share.
    view->setFrameSize(384.f, 512.f);
    EXPECT_NEAR(view->getHostStripPixels(), 25.f, 1e-3);
    EXPECT_NEAR(view->getDesignResolutionSize().height, 974.f / 2.4f, 1e-2);
}

}  // namespace
