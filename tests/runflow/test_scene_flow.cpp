// The play scene through a run: its children, states and layer visibility, the host calls of each
// road through a run, the video continue, leaving, the back key and who owns the scenes.

#include "runflow_scene_fixture.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"
#include "Managers/NotificationDialogValue.h"
#include "Parts/PLXHumanSprite.h"
#include "Scenes/PLXGameBgLayer.h"
#include "Scenes/PLXGameInfoLayer.h"
#include "Scenes/PLXGameResultLayer.h"
#include "Scenes/PLXModeScene.h"
#include "Scenes/PLXTopScene.h"
#include "Utils/LocalizedString.h"

#include "core/application.h"
#include "core/notification_center.h"
#include "nodes/sprite_frame_cache.h"
#include "nodes/transition_scene.h"
#include "skeleton/skeleton_animation.h"

#include <set>

namespace {

using runflow_test::SceneTest;

/// A node that notes when it dies: added to a scene, it dies with the scene.
class Sentinel : public kit::Node {
public:
    // The flag must outlive the node, because the destructor writes through the pointer. The tests
    // keep it in a local variable and expect the scene to be gone before they return.
    static Sentinel* create(bool* dead) {
        auto* node = new Sentinel(dead);
        node->init();
        // Gives up the creator's own reference, so that the parent is what keeps the node alive.
        // Without it the node would outlive its scene and the flag would stay false.
        node->autorelease();
        return node;
    }
    ~Sentinel() override { *dead_ = true; }

private:
    // Resets the flag at creation, so a true read later can only come from this node's destructor.
    explicit Sentinel(bool* dead) : dead_(dead) { *dead_ = false; }
    bool* dead_;
};

/// The advertising, dialog and analytics calls in order (queries and the per-frame replay left out).
std::vector<std::string> adsCalls() {
    // A host call whose name is missing here is dropped silently, so the expected lists cannot
    // notice it. Calls such as submitRankData and invokeCallback are left out and are looked up
    // with callsNamed() instead.
    static const std::set<std::string> kept = {
        "showBanner", "hideBanner", "showMyBanner", "hideMyBanner", "showAdsResultBanner",
        "hideAdsResultBanner", "showAdsInterstitial", "precacheVideoAds", "showVideoAds",
        "sendAnalyticsScene", "showDialog", "runExit"};
    std::vector<std::string> out;
    for (const TestOsUtils::Call& call : TestOsUtils::instance()->calls()) {
        // The text is the name with its arguments in brackets, such as "showBanner()" or
        // "sendAnalyticsScene(PauseView)", so one string comparison checks both.
        if (kept.count(call.name)) out.push_back(call.toString());
    }
    return out;
}

// Appends the lists in the order given, so a test can reuse an earlier expectation and add what
// came after it.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class RunFlowTest : public SceneTest {
protected:
    struct Visibility {
        bool info, pause, result;
        bool operator==(const Visibility& o) const {
            return info == o.info && pause == o.pause && result == o.result;
        }
    };
    // Reads the layers of the fixture's current scene. After a retry, scene has to be pointed at
    // the new shared instance before this is asked again.
    Visibility visibility() const {
        return {scene->getInfoLayer()->isVisible(), scene->getPauseLayer()->isVisible(),
                scene->getResultLayer()->isVisible()};
    }
    // In each of these three states exactly one of the layers is visible.
    static constexpr Visibility kPlayLayers{true, false, false};
    static constexpr Visibility kPauseLayers{false, true, false};
    static constexpr Visibility kResultLayers{false, false, true};

    /// Starts the field as a first touch would, climbs a little, then ends the run.
    void endRun(double height = 12.5) {
        // A test that has already started the field, to set playTime or isDropped, is left as it
        // is: startGame() is not called a second time.
        if (!field()->getIsStart()) field()->startGame();
        field()->score = height;
        // The score is written straight into the field and the end is called by hand, so no climb
        // is simulated. The records can be checked right after this returns, without a frame in
        // between.
        scene->onGameover();
    }
    /// Ends the run and lets the end banner play until the result panel is up.
    void endRunToResult(double height = 12.5) {
        endRun(height);
        // The loop stops at the first frame that shows the panel, so calls delayed from that
        // moment on can still be timed by the test. The limit of 240 frames is about four seconds
        // at 60 frames a second.
        for (int i = 0; i < 240 && !scene->getResultLayer()->isVisible(); ++i) frame();
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its own checks.
        ASSERT_TRUE(scene->getResultLayer()->isVisible());
    }
    /// The host answers a dialog (on its thread; replayed at the next frame).
    void answerDialog(long tag, bool ok) {
        os()->reserveResultDialog(tag, ok);
        frame();
    }
    CoverLayer* cover() const { return scene->getCoverLayer(); }

    /// A touch at a design point (y up), down and up in the same frame.
    static void tapAt(float x, float y) { kit::Director::getInstance()->getOpenGLView()->tapDesignPoint(kit::Vec2(x, y), 1); }
};

TEST_F(RunFlowTest, BuildsEveryChildWithItsTagZOrderAndBackPointers) {
    startScene(kGameModeNormal, false);
    struct Row {
        int tag;
        int z;
    };
    // Tag and z order are the same number except for tag 6, which sits at z order 0, beneath the
    // others.
    for (Row row : {Row{1, 1}, Row{2, 2}, Row{4, 4}, Row{5, 5}, Row{6, 0}, Row{99, 99}}) {
        kit::Node* child = scene->getChildByTag(row.tag);
        ASSERT_NE(child, nullptr) << "tag " << row.tag;
        EXPECT_EQ(child->getZOrder(), row.z) << "tag " << row.tag;
    }
    EXPECT_EQ(scene->getMainLayer()->gameScene, scene);
    EXPECT_EQ(scene->getInfoLayer()->scene, scene);
    EXPECT_EQ(scene->getInfoLayer()->mainLayer, scene->getMainLayer());
    EXPECT_EQ(scene->getPauseLayer()->scene, scene);
    EXPECT_EQ(scene->getResultLayer()->getScene(), scene);
    EXPECT_EQ(scene->getBgLayer()->scene, scene);
    EXPECT_EQ(scene->getBgLayer()->mainLayer, scene->getMainLayer());
    EXPECT_FALSE(cover()->isCoverShown());
    EXPECT_EQ(PLXGameScene::sharedInstance(), scene);
}

TEST_F(RunFlowTest, AFailedBuildLeavesNoSharedInstance) {
    // A good scene comes first, so that there is a shared instance which the failed build has to
    // clear.
    startScene(kGameModeNormal, false);
    // Without the score's pictures (and no file to read them from) the score label cannot be
    // made, nor the scene around it. (A missing frame elsewhere is an assertion in debug builds.)
    kit::FileUtils::getInstance()->setResourceRoot("/nonexistent");
    kit::SpriteFrameCache::getInstance()->removeSpriteFrameByName("score_std_0.png");
    EXPECT_EQ(PLXGameScene::createSharedInstance(), nullptr);
    // The earlier scene must not stay registered either: after a failure the shared instance is
    // null, not the last one that worked.
    EXPECT_EQ(PLXGameScene::sharedInstance(), nullptr);
    // Loading the sheets again brings back what the build needs. The next creation must work, so a
    // failure leaves nothing behind that blocks it.
    test_support::loadGameSheets("en");
    EXPECT_NE(PLXGameScene::createSharedInstance(), nullptr);
}

TEST_F(RunFlowTest, SendsTheScreenNameOfEachMode) {
    const std::pair<GameMode, std::vector<std::string>> cases[] = {
        {kGameModeNormal, {"sendAnalyticsScene(GameScoreNormalView)"}},
        {kGameModeHard, {"sendAnalyticsScene(GameScoreHardView)"}},
        {kGameModeTime100m, {"sendAnalyticsScene(GameTimeView)"}},
        {kGameModeAll, {}},
    };
    for (const auto& [mode, expected] : cases) {
        os()->clearCalls();
        // The mode is taken from the manager while the scene is being built, so it has to be set
        // before create().
        manager()->activeMode = mode;
        PLXGameScene* built = PLXGameScene::create();
        ASSERT_NE(built, nullptr);
        // The name is already sent when create() returns, with no frame run. For kGameModeAll the
        // list is empty: the scene is built but sends no name.
        EXPECT_EQ(adsCalls(), expected) << "mode " << mode;
    }
}

TEST_F(RunFlowTest, LoadsForAFifthOfASecondThenPlays) {
    startScene(kGameModeNormal, false);
    EXPECT_EQ(scene->gameState, kGameStateLoading);
    EXPECT_TRUE(visibility() == kPlayLayers);
    // The load takes 0.2 s, which is 12 frames at 60 a second. After 11 frames (0.18 s) it must
    // still run, and after 13 (0.22 s) it must be over.
    frames(11);
    EXPECT_EQ(scene->gameState, kGameStateLoading);
    frames(2);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    // The field itself waits for the first jump touch.
    EXPECT_FALSE(field()->getIsStart());
}

TEST_F(RunFlowTest, PauseBeforeTheFirstTouchStartsTheFieldOnResume) {
    startScene(kGameModeNormal);
    scene->onPause();
    EXPECT_EQ(scene->gameState, kGameStatePaused);
    EXPECT_TRUE(visibility() == kPauseLayers);
    // No touch was made, yet resuming starts the field: the resume stands in for the first jump
    // touch.
    scene->onResume();
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_TRUE(visibility() == kPlayLayers);
    EXPECT_TRUE(field()->getIsStart());
}

TEST_F(RunFlowTest, PauseDuringTheLoadHoldsTheLoadUntilResume) {
    startScene(kGameModeNormal, false);
    // Three frames are 0.05 s, a quarter of the load, so the pause falls in the middle of it.
    frames(3);
    scene->onPause();
    EXPECT_EQ(scene->gameState, kGameStatePaused);
    // Ten times the length of the load. If its timer ran on during the pause, the state would have
    // turned to playing by now.
    seconds(2.f);
    EXPECT_EQ(scene->gameState, kGameStatePaused) << "the held load must not end the pause";
    scene->onResume();
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    // The held onLoadEnd still comes and plays the start banner once more.
    os()->clearCalls();
    // About 0.15 s of the load was left when the pause came, so 0.3 s is enough for it to end. The
    // single hideBanner() is the trace it leaves.
    seconds(0.3f);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{"hideBanner()"});
}

TEST_F(RunFlowTest, PauseHoldsTheFieldAndShowsTheBannerASecondLater) {
    startScene(kGameModeNormal);
    field()->startGame();
    frames(30);
    os()->clearCalls();
    scene->onPause();
    // Taken after the pause, so the exact comparison below holds only if not one more step is
    // added to the time.
    const float played = field()->playTime;
    EXPECT_EQ(adsCalls(), std::vector<std::string>{"sendAnalyticsScene(PauseView)"});
    // The banner is due one second after the pause: 0.9 s is just before it, and 0.2 s more makes
    // 1.1 s, just after.
    seconds(0.9f);
    EXPECT_EQ(field()->playTime, played);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{"sendAnalyticsScene(PauseView)"});
    seconds(0.2f);
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{"sendAnalyticsScene(PauseView)", "showBanner()"}));
    os()->clearCalls();
    scene->onResume();
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{"hideAdsResultBanner()", "hideBanner()", "hideMyBanner()"}));
    // Ten frames are enough to see the time move again from where it stood.
    frames(10);
    EXPECT_GT(field()->playTime, played);
}

TEST_F(RunFlowTest, AQuickResumeShowsNoPauseBanner) {
    startScene(kGameModeNormal);
    scene->onPause();
    seconds(0.5f);
    scene->onResume();
    field()->pauseGame();  // an untouched player would soon fall and end the run
    os()->clearCalls();
    // Together with the 0.5 s before the resume this makes 1.5 s since the pause. A banner timer
    // that survived the resume would have fired by then.
    seconds(1.f);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{});
}

TEST_F(RunFlowTest, HostAnswersArriveWhilePaused) {
    startScene(kGameModeNormal);
    scene->onPause();
    // Lets a few paused frames go by, so the answer arrives in a scene that is well into its
    // pause.
    frames(5);
    os()->clearCalls();
    // The exit question answered yes from the pause panel's back key: the display leaves at once.
    answerDialog(kDialogTagExit, true);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{"runExit()"});
    // The queue is empty although the scene is paused, so the replay cannot depend on the scene's
    // normal update alone.
    EXPECT_EQ(os()->pendingCount(), 0u);
    // Resuming brings the replay back into the per-frame update, once per frame.
    scene->onResume();
    os()->clearCalls();
    frame();
    // Two calls here would mean that the replay used during the pause still runs beside the normal
    // one, and the host would be asked twice a frame.
    EXPECT_EQ(os()->callsNamed("invokeCallback").size(), 1u);
}

TEST_F(RunFlowTest, BackgroundPausesOnlyARunInPlay) {
    startScene(kGameModeNormal);
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_ENTER_BACKGROUND);
    EXPECT_EQ(scene->gameState, kGameStatePaused);
    os()->clearCalls();
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_ENTER_BACKGROUND);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{}) << "a second background while paused changes nothing";
    scene->onResume();
    endRun();
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_ENTER_BACKGROUND);
    // The finished run stays over. Were it paused instead, a later resume would bring back a run
    // whose score is already recorded.
    EXPECT_EQ(scene->gameState, kGameStateOver);
}

TEST_F(RunFlowTest, ANormalRunEndsOnTheResultPanelWithItsHostCalls) {
    // This run becomes the second play, which is not a multiple of five, so no interstitial or
    // cover changes the list below.
    setPlays(1);
    // Cleared before the scene is built, so that the list starts with the screen name sent by the
    // build.
    os()->clearCalls();
    startScene(kGameModeNormal);
    frames(3);
    endRun(12.5);
    EXPECT_EQ(scene->gameState, kGameStateOver);
    // The score is recorded when the run ends, before the end banner has played. A player who
    // leaves during the banner keeps the result.
    EXPECT_EQ(manager()->normalScoreEt->lastScore, 12.5);
    EXPECT_EQ(manager()->normalScoreEt->highScore, 12.5);
    EXPECT_EQ(manager()->getPlayCount(), 2);
    // The display plays the end banner first; the result panel follows it.
    EXPECT_TRUE(scene->getInfoLayer()->isVisible());
    EXPECT_FALSE(scene->getResultLayer()->isVisible());
    for (int i = 0; i < 240 && !scene->getResultLayer()->isVisible(); ++i) frame();
    EXPECT_TRUE(visibility() == kResultLayers);
    EXPECT_FALSE(cover()->isCoverShown());
    // The build sends the screen name, and the start of the scene gives the calls down to the lone
    // hideBanner(). The two showBanner() calls and the result's name belong to the end of the run.
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{
                              "sendAnalyticsScene(GameScoreNormalView)",
                              "hideBanner()", "hideAdsResultBanner()", "hideMyBanner()", "precacheVideoAds()",
                              "hideBanner()",
                              "showBanner()", "showBanner()",
                              "sendAnalyticsScene(ResultScoreNormalView)",
                          }));
    // Rank submissions are not in the list of adsCalls(), so they are looked up by name.
    EXPECT_EQ(os()->callsNamed("submitRankData").size() > 0, true);
}

TEST_F(RunFlowTest, TheResultBannerOnlyOnIosOrInJapanese) {
    struct Case {
        bool ios;
        const char* language;
        bool resultBanner;
    };
    // iOS is enough in English, and Japanese is enough off iOS. Korean off iOS shows that another
    // language than English does not bring the banner by itself.
    for (Case c : {Case{false, "en", false}, Case{true, "en", true}, Case{false, "ja", true}, Case{false, "ko", false}}) {
        SCOPED_TRACE(testing::Message() << "ios " << c.ios << ", " << c.language);
        kit::Application::setLanguageOverride(c.language);
        os()->settings.ios = c.ios;
        startScene(kGameModeHard);
        // Cleared once the scene has started, so the list holds the end of the run and nothing
        // from the build or the load.
        os()->clearCalls();
        endRunToResult();
        std::vector<std::string> expected = {"showBanner()", "showBanner()"};
        if (c.resultBanner) expected.push_back("showAdsResultBanner()");
        expected.push_back("sendAnalyticsScene(ResultScoreHardView)");
        EXPECT_EQ(adsCalls(), expected);
        // Takes the running scene away, so that the next case builds and starts its own from
        // nothing.
        kit::Director::getInstance()->purge();
    }
    kit::Application::setLanguageOverride("");
}

TEST_F(RunFlowTest, TheFifthPlaysResultBannerAlsoOnlyOnIosOrInJapanese) {
    struct Case {
        bool ios;
        const char* language;
        bool resultBanner;
    };
    for (Case c : {Case{false, "en", false}, Case{true, "en", true}, Case{false, "ja", true}}) {
        SCOPED_TRACE(testing::Message() << "ios " << c.ios << ", " << c.language);
        kit::Application::setLanguageOverride(c.language);
        os()->settings.ios = c.ios;
        // The play count has to be the same for each case. Without the reset the records of the
        // last case would carry over into the next.
        resetRecords();
        setPlays(4);
        startScene(kGameModeNormal);
        endRunToResult();
        // The first showBanner() comes before the panel and is cleared here. On a fifth play the
        // second one is held back and comes with the interstitial, so it is the first call in the
        // list below.
        os()->clearCalls();
        // The interstitial comes 0.8 s after the panel, so 0.9 s is just past it.
        seconds(0.9f);
        std::vector<std::string> expected = {"showBanner()"};
        if (c.resultBanner) expected.push_back("showAdsResultBanner()");
        expected.push_back("showAdsInterstitial()");
        EXPECT_EQ(adsCalls(), expected);
        // Showing the interstitial has stopped the frame loop and no close arrives in this test,
        // so the loop is restarted by hand for the next case.
        restartFrameLoop();
        kit::Director::getInstance()->purge();
    }
    kit::Application::setLanguageOverride("");
}

TEST_F(RunFlowTest, TimeAttackBelowTheGoalRecordsNoTimeButAddsTheHeight) {
    manager()->normalScoreEt->lastScore = 3;
    manager()->normalScoreEt->totalScore = 40;
    startScene(kGameModeTime100m);
    field()->startGame();
    field()->playTime = 42.f;
    // The field is started and its values are set before endRun(), which then leaves them alone
    // and sets the height alone.
    field()->isDropped = true;
    endRun(60.0);
    EXPECT_EQ(manager()->timeScoreEt->playCount, 1);
    // The run took 42 s but stopped at 60 of the 100 needed, so the play is counted and no time is
    // kept.
    EXPECT_EQ(manager()->timeScoreEt->highScore, 0);
    // The height is added to the last normal score as well as to the total: 3 + 60 = 63 and 40 +
    // 60 = 100.
    EXPECT_EQ(manager()->normalScoreEt->lastScore, 63);
    EXPECT_EQ(manager()->normalScoreEt->totalScore, 100);
}

TEST_F(RunFlowTest, TimeAttackAtTheGoalRecordsTheCappedTime) {
    startScene(kGameModeTime100m);
    field()->startGame();
    // 31.25 is held exactly by float and by double, so the recorded value can be compared without
    // a tolerance.
    field()->playTime = 31.25f;
    endRun(100.0);
    EXPECT_EQ(manager()->timeScoreEt->lastScore, 31.25);
    EXPECT_EQ(manager()->timeScoreEt->highScore, 31.25);
}

TEST_F(RunFlowTest, TimeAttackRecordsATimeOnlyFromTheGoalOnCappedAtTheLimit) {
    struct Case {
        double height;
        float playTime;
        double recorded;  // the value the time record is given
    };
    // 99.99 lies just under the goal and gives 0, which stands for no time. 100.0 lies on the goal
    // and counts. The last case took 100.5 s and is recorded as 100.
    for (Case c : {Case{99.99, 30.f, 0.0}, Case{100.0, 31.25f, 31.25}, Case{180.0, 100.5f, 100.0}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", time " << c.playTime);
        // The height is added to the normal records, so without the reset the second case would
        // find 199.99 in the total instead of 100.
        resetRecords();
        startScene(kGameModeTime100m);
        field()->startGame();
        field()->playTime = c.playTime;
        endRun(c.height);
        EXPECT_EQ(manager()->timeScoreEt->playCount, 1);
        EXPECT_DOUBLE_EQ(manager()->timeScoreEt->lastScore, c.recorded);
        EXPECT_DOUBLE_EQ(manager()->timeScoreEt->highScore, c.recorded);
        // The climb counts for the normal mode's totals, not as a normal play or best.
        EXPECT_DOUBLE_EQ(manager()->normalScoreEt->lastScore, c.height);
        EXPECT_DOUBLE_EQ(manager()->normalScoreEt->totalScore, c.height);
        EXPECT_EQ(manager()->normalScoreEt->playCount, 0);
        EXPECT_DOUBLE_EQ(manager()->normalScoreEt->highScore, 0);
        kit::Director::getInstance()->purge();
    }
}

TEST_F(RunFlowTest, TheEndBannerTheLeaderboardAndTheResultNameFollowTheMode) {
    struct Case {
        GameMode mode;
        double height;
        bool dropped;
        const char* banner;
        const char* resultView;
        const char* board;  // the leaderboard of the mode, then always the total
    };
    // A normal run ends on the game over banner even without a drop. The clear banner is expected
    // for the time attack that gets to 100 without one.
    const Case cases[] = {
        {kGameModeNormal, 30.0, false, "game_title_gameover.json", "ResultScoreNormalView", "jp.qeld.skyHop.score"},
        {kGameModeHard, 30.0, true, "game_title_gameover.json", "ResultScoreHardView", "jp.qeld.skyHop.scoreHard"},
        {kGameModeTime100m, 40.0, true, "game_title_gameover.json", "ResultTimeView", "jp.qeld.skyHop.timeAttack100m"},
        {kGameModeTime100m, 100.0, false, "game_title_clear.json", "ResultTimeView", "jp.qeld.skyHop.timeAttack100m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", dropped " << c.dropped);
        resetRecords();
        setPlays(1);
        // Every mode has a best: only the mode played is submitted (with the total).
        manager()->normalScoreEt->highScore = 1000;
        // A run of 30 stays far below a best of 1000, so the submissions expected below do not
        // depend on a new record.
        manager()->hardScoreEt->highScore = 1000;
        manager()->timeScoreEt->highScore = 20;
        startScene(c.mode);
        field()->startGame();
        field()->playTime = 50.f;
        field()->isDropped = c.dropped;
        // Drops the play scene's own screen name, so that the last name found below was sent after
        // the run began.
        os()->clearCalls();
        endRun(c.height);
        PLXGameInfoLayer* info = scene->getInfoLayer();
        // The banner is in the info layer as soon as the run has ended, with no frame needed. The
        // cast gives null for a missing child and for one of another type.
        auto* banner = dynamic_cast<kit::SkeletonAnimation*>(info->getChildByTag(kGameInfoTagBanner));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->getSkeletonData().name, c.banner);
        EXPECT_FALSE(info->getChildByTag(kGameInfoTagPauseMenu)->isVisible()) << "no pause once the run is over";
        std::vector<std::string> boards;
        for (const auto& call : os()->callsNamed("submitRankData")) boards.push_back(call.args.at(0));
        // The order counts as well: the board of the mode comes first, then the total.
        EXPECT_EQ(boards, (std::vector<std::string>{c.board, "jp.qeld.skyHop.totalScore"}));
        for (int i = 0; i < 240 && !scene->getResultLayer()->isVisible(); ++i) frame();
        const auto views = os()->callsNamed("sendAnalyticsScene");
        ASSERT_FALSE(views.empty());
        // The name is sent when the panel comes up, so the wait above has to end before the last
        // entry is the result's.
        EXPECT_EQ(views.back().args.at(0), c.resultView);
        kit::Director::getInstance()->purge();
    }
}

TEST_F(RunFlowTest, TheMusicPausesWithTheRunAndForAVideoAndStopsOnlyForTheModeSelect) {
    // Clears the record after reading it, so each check sees the calls made since the one before.
    auto musicCalls = [this] {
        std::vector<std::string> out;
        for (const std::string& text : audio->callTexts())
            if (text.find("BackgroundMusic") != std::string::npos) out.push_back(text);
        audio->clearCalls();
        return out;
    };
    startScene(kGameModeNormal);
    // Starts a piece of music, so that the pause has something to hold; the call itself is cleared
    // from the record.
    kit::AudioEngine::getInstance()->playBackgroundMusic("bgm_test.mp3", true);
    audio->clearCalls();
    scene->onPause();
    EXPECT_EQ(musicCalls(), std::vector<std::string>{"pauseBackgroundMusic()"});
    scene->onResume();
    EXPECT_EQ(musicCalls(), std::vector<std::string>{"resumeBackgroundMusic()"});
    // The notification is posted directly, without a video. The observers have run when the post
    // returns, so the music calls can be read at once.
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_START_VIDEO_ADS);
    EXPECT_EQ(musicCalls(), std::vector<std::string>{"pauseBackgroundMusic()"});
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_CLOSE_VIDEO_ADS);
    EXPECT_EQ(musicCalls(), std::vector<std::string>{"resumeBackgroundMusic()"});

    enum class Way { Retry, Title, ModeSelect };
    for (Way way : {Way::Retry, Way::Title, Way::ModeSelect}) {
        SCOPED_TRACE(int(way));
        kit::Director::getInstance()->purge();
        startScene(kGameModeNormal);
        audio->clearCalls();
        switch (way) {
            case Way::Retry: scene->onRestart(); break;
            case Way::Title: scene->onGotoTop(); break;
            case Way::ModeSelect: scene->onGotoMode(); break;
        }
        // Going to the mode select is the one way out of these three that stops the music. A retry
        // and the title make no music call at all.
        const bool stops = way == Way::ModeSelect;
        const auto calls = musicCalls();
        EXPECT_EQ(calls, stops ? std::vector<std::string>{"stopBackgroundMusic(false)"} : std::vector<std::string>{});
    }
    // Stops the music started above, so that it does not play on into another test.
    kit::AudioEngine::getInstance()->stopBackgroundMusic();
}

TEST_F(RunFlowTest, EveryFifthPlayCoversTheResultUntilTheInterstitialCloses) {
    // Four plays are on record, so this run is the fifth.
    setPlays(4);
    os()->clearCalls();
    startScene(kGameModeNormal);
    endRunToResult();
    EXPECT_EQ(manager()->getPlayCount(), 5);
    EXPECT_TRUE(cover()->isCoverShown());
    // The same list as for an ordinary play, but with one showBanner() before the result's name
    // instead of two. The second waits for the interstitial.
    const std::vector<std::string> untilResult = {
        "sendAnalyticsScene(GameScoreNormalView)",
        "hideBanner()", "hideAdsResultBanner()", "hideMyBanner()", "precacheVideoAds()",
        "hideBanner()",
        "showBanner()",
        "sendAnalyticsScene(ResultScoreNormalView)",
    };
    EXPECT_EQ(adsCalls(), untilResult);
    seconds(0.7f);
    EXPECT_EQ(adsCalls(), untilResult) << "the interstitial waits 0.8 s";
    seconds(0.2f);
    EXPECT_EQ(adsCalls(), joined({untilResult, {"showBanner()", "showAdsInterstitial()"}}));
    os()->clearCalls();
    EXPECT_FALSE(kit::Director::getInstance()->isAnimating()) << "the advertisement stops the frame loop";
    EXPECT_TRUE(cover()->isCoverShown());
    // The host closes it from its thread: the loop restarts and the next frame hides the cover.
    os()->reserveCallback(kCallbackCloseAdsInterstitial);
    // The loop has to restart when the callback is queued, not when it is replayed: the replay
    // needs a frame, and a stopped loop gives none.
    EXPECT_TRUE(kit::Director::getInstance()->isAnimating());
    frame();
    EXPECT_FALSE(cover()->isCoverShown());
    // Longer than the 0.8 s wait, so an interstitial planned a second time would show up here.
    seconds(1.f);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{}) << "nothing more after the close";
}

TEST_F(RunFlowTest, WithInterstitialsSwitchedOffTheCoverDoesNotStay) {
    AdsData* ads = AppData::sharedInstance()->getAdsData();
    // The setting lives in the shared application data, so it is put back before the checks below
    // and does not leak into other tests.
    ads->setInterstitialEnable(false);
    // Makes this the tenth play, another multiple of five.
    setPlays(9);
    startScene(kGameModeNormal);
    endRunToResult();
    EXPECT_TRUE(cover()->isCoverShown());
    os()->clearCalls();
    seconds(0.9f);
    ads->setInterstitialEnable(true);
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{"showBanner()", "showAdsInterstitial()"}));
    // The interstitial is still asked for, but the cover goes without a close from the host.
    // Otherwise it would hide the result for good, as no close comes here.
    EXPECT_FALSE(cover()->isCoverShown());
}

TEST_F(RunFlowTest, OtherPlaysGetNoCover) {
    // These become plays 1, 6 and 14. None is a multiple of five, and 6 comes right after one.
    for (int plays : {0, 5, 13}) {
        resetRecords();
        setPlays(plays);
        startScene(kGameModeNormal);
        endRunToResult();
        EXPECT_FALSE(cover()->isCoverShown()) << "play " << plays + 1;
        seconds(1.f);
        EXPECT_TRUE(os()->callsNamed("showAdsInterstitial").empty());
        kit::Director::getInstance()->purge();
    }
}

// --- continue with a video ------------------------------------------------------------------------

class ContinueTest : public RunFlowTest {
protected:
    // Leaves each test on the result panel of a run of 150, with the video question just asked.
    // The record is cleared before the question, so it holds what runContinueWithVideo() did.
    void SetUp() override {
        RunFlowTest::SetUp();
        manager()->commonEt->isOver100m = true;  // no unlock message in the way
        startScene(kGameModeNormal);
        endRunToResult(150.0);
        os()->clearCalls();
        scene->runContinueWithVideo();
    }
    /// The host's callbacks of a video: shown, then its result and close, replayed newest first.
    void hostPlaysVideo(bool success) {
        os()->reserveCallback(kCallbackShowVideoAds);
        frame();
        // The video stops the frame loop once its start is replayed, as the interstitial does.
        // Queuing the next callbacks gets it going again.
        EXPECT_FALSE(kit::Director::getInstance()->isAnimating());
        // Replayed newest first, the close is handled before the result. The close must therefore
        // not end the wait for the video, or a good result would be ignored.
        os()->reserveResultVideoAds(success);
        os()->reserveCallback(kCallbackCloseVideoAds);
        frame();
    }
};

TEST_F(ContinueTest, AsksFirst) {
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{
                              "precacheVideoAds()",
                              "showDialog(, " + std::string(LocalizedString("STR_VIDEO_DIALOG", nullptr)) + ", " +
                                  LocalizedString("STR_VIDEO_DIALOG_YES", nullptr) + ", " +
                                  LocalizedString("STR_VIDEO_DIALOG_NO", nullptr) + ", 101)"}));
    // No, and answers to other questions, change nothing.
    os()->clearCalls();
    answerDialog(kDialogTagVideoContinue, false);
    answerDialog(kDialogTagNone, true);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{});
    EXPECT_FALSE(scene->isWaitingVideo);
}

TEST_F(ContinueTest, WithNetworkAndASuccessfulVideoTheRunGoesOn) {
    os()->clearCalls();
    answerDialog(kDialogTagVideoContinue, true);
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{"hideBanner()", "hideAdsResultBanner()", "showVideoAds()"}));
    EXPECT_TRUE(scene->isWaitingVideo);
    EXPECT_TRUE(cover()->isCoverShown());
    os()->clearCalls();
    hostPlaysVideo(true);
    EXPECT_FALSE(cover()->isCoverShown()) << "the close hides the cover";
    EXPECT_FALSE(scene->isWaitingVideo);
    EXPECT_EQ(scene->gameState, kGameStateOver);
    // The delay is 0.5 s: after 0.45 s the run must still be over, and 0.1 s more makes 0.55 s, by
    // which time it must play.
    seconds(0.45f);
    EXPECT_EQ(scene->gameState, kGameStateOver) << "the continue waits 0.5 s";
    seconds(0.1f);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_TRUE(visibility() == kPlayLayers);
    EXPECT_FALSE(manager()->getContinueEt()->canContinue()) << "the continue is used up";
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{"hideBanner()", "hideAdsResultBanner()", "hideMyBanner()",
                                                    "hideBanner()"}));
}

TEST_F(ContinueTest, WithoutNetworkTheResultStays) {
    // The network is looked at after the question is answered, so the setting can still be changed
    // here, with the question already open.
    os()->settings.networkState = 0;
    os()->clearCalls();
    answerDialog(kDialogTagVideoContinue, true);
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{
                              "showDialog(, " + std::string(LocalizedString("STR_VIDEO_ERR_NETWORK", nullptr)) +
                              ", , " + LocalizedString("STR_VIDEO_DIALOG_OK", nullptr) + ", 0)"}));
    EXPECT_FALSE(scene->isWaitingVideo);
    // No video was started, so no close would come to take the cover away. It must not be raised
    // on this road.
    EXPECT_FALSE(cover()->isCoverShown());
    EXPECT_TRUE(visibility() == kResultLayers);
}

TEST_F(ContinueTest, AFailedVideoUsesNoContinue) {
    answerDialog(kDialogTagVideoContinue, true);
    os()->clearCalls();
    hostPlaysVideo(false);
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{
                              "showDialog(, " + std::string(LocalizedString("STR_VIDEO_ERR_STOCK", nullptr)) +
                              ", , " + LocalizedString("STR_VIDEO_DIALOG_OK", nullptr) + ", 0)"}));
    // Twice the 0.5 s delay of a continue, so one that had been planned by mistake would have
    // happened.
    seconds(1.f);
    EXPECT_EQ(scene->gameState, kGameStateOver);
    EXPECT_TRUE(manager()->getContinueEt()->canContinue());
    EXPECT_FALSE(cover()->isCoverShown());
}

TEST_F(ContinueTest, AVideoResultNobodyAskedForIsIgnored) {
    // The dialog was never answered: this scene is not waiting for a video.
    os()->reserveResultVideoAds(true);
    // Replays the result. It claims success, so the test can tell an ignored result from a failed
    // one.
    frame();
    seconds(1.f);
    EXPECT_EQ(scene->gameState, kGameStateOver);
    EXPECT_TRUE(manager()->getContinueEt()->canContinue());
    // A second result after the first one was taken is ignored as well.
    answerDialog(kDialogTagVideoContinue, true);
    hostPlaysVideo(false);
    // The failed result has ended the wait, so this successful one must not bring the run back.
    os()->reserveResultVideoAds(true);
    frame();
    seconds(1.f);
    EXPECT_EQ(scene->gameState, kGameStateOver);
}

// --- leaving ---------------------------------------------------------------------------------------

TEST_F(RunFlowTest, RetryReleasesTheOldSceneOnceAndItGoesWhenReplaced) {
    startScene(kGameModeNormal);
    bool oldDead = false;
    scene->addChild(Sentinel::create(&oldDead));
    PLXGameScene* old = scene;
    // Counts the references held by the class, the director and whoever else keeps the scene, so
    // the check below needs the difference and not the total.
    const unsigned before = old->getReferenceCount();
    scene->onRestart();
    EXPECT_EQ(old->getReferenceCount(), before - 1) << "only the class's reference is dropped";
    EXPECT_NE(PLXGameScene::sharedInstance(), old);
    EXPECT_TRUE(old->isSceneChanging);
    // Enough for the transition to end and the old scene to go. From here on old must not be used;
    // the flag alone tells what became of it.
    seconds(0.5f);
    EXPECT_TRUE(oldDead) << "the replaced scene is destroyed";
    // The fixture still points at the destroyed scene, so it has to be moved to the new one.
    scene = PLXGameScene::sharedInstance();
    EXPECT_EQ(kit::Director::getInstance()->getRunningScene(), scene);
}

TEST_F(RunFlowTest, RetryTappedTwiceQuicklyBuildsOneScene) {
    startScene(kGameModeNormal);
    scene->onPause();
    const kit::Vec2 centre = scene->getPauseLayer()->centre;
    // The height of the retry button in the pause panel: 56 above the base line of the buttons,
    // taken from the panel's centre.
    const float retryY = centre.y + PLXGamePauseLayer::buttonBaseY() + 56;
    // Drops the PauseView name sent by the pause, which would otherwise be counted as a built
    // scene below.
    os()->clearCalls();
    tapAt(centre.x, retryY);
    PLXGameScene* first = PLXGameScene::sharedInstance();
    ASSERT_NE(first, scene);
    // The second tap falls in the same frame as the first, and the third comes a frame later.
    // Neither may replace the new shared instance.
    tapAt(centre.x, retryY);
    frame();
    tapAt(centre.x, retryY);
    EXPECT_EQ(PLXGameScene::sharedInstance(), first);
    seconds(0.5f);
    // A normal play scene sends one screen name when it is built, so the number of names is the
    // number of scenes.
    EXPECT_EQ(os()->callsNamed("sendAnalyticsScene").size(), 1u) << "one scene built";
    seconds(0.5f);
    EXPECT_EQ(kit::Director::getInstance()->getRunningScene(), first);
}

TEST_F(RunFlowTest, LeavingClearsTheContinueAndHidesTheResultBanners) {
    startScene(kGameModeNormal);
    // Uses up the continue, so that the check after leaving can see it being given back.
    manager()->getContinueEt()->runContinue();
    os()->clearCalls();
    scene->onGotoMode();
    EXPECT_EQ(adsCalls(), (std::vector<std::string>{"hideAdsResultBanner()", "hideMyBanner()",
                                                    "sendAnalyticsScene(ModeView)"}));
    EXPECT_TRUE(manager()->getContinueEt()->canContinue());
    os()->clearCalls();
    // The scene is already on its way out, so both buttons must do nothing: no second scene is
    // built and no banner is hidden again.
    scene->onRestart();
    scene->onGotoTop();
    EXPECT_EQ(adsCalls(), std::vector<std::string>{});
}

TEST_F(RunFlowTest, ModeAndTitleButtonsLeadToTheirScenes) {
    startScene(kGameModeNormal);
    scene->onGotoMode();
    // During the transition the running scene is not yet the target, and the cast below would give
    // null.
    seconds(0.5f);
    EXPECT_NE(dynamic_cast<PLXModeScene*>(kit::Director::getInstance()->getRunningScene()), nullptr);

    kit::Director::getInstance()->purge();
    startScene(kGameModeNormal);
    scene->onGotoTop();
    seconds(0.5f);
    EXPECT_NE(dynamic_cast<PLXTopScene*>(kit::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(RunFlowTest, AFinishedPlaySceneIsDestroyed) {
    startScene(kGameModeNormal);
    bool dead = false;
    scene->addChild(Sentinel::create(&dead));
    endRunToResult(120.0);
    seconds(3.f);  // count-up, celebration and buttons
    // The panel has finished its work by now. Whatever it still held of the scene would keep the
    // flag false after the replacement.
    scene->onRestart();
    seconds(0.5f);
    EXPECT_TRUE(dead) << "the scene, its result panel and its labels are gone";
}

// --- back key ------------------------------------------------------------------------------------

TEST_F(RunFlowTest, BackKeyPausesARunAndAsksToLeaveOtherwise) {
    const std::string exitDialog = "showDialog(" + std::string(LocalizedString("STR_EXIT_TITLE", nullptr)) + ", " +
                                   LocalizedString("STR_EXIT_MSG", nullptr) + ", " +
                                   LocalizedString("STR_EXIT_YES", nullptr) + ", " +
                                   LocalizedString("STR_EXIT_NO", nullptr) + ", 10001)";
    kit::GLView* view = nullptr;
    // Presses the key with an empty record, so the calls read afterwards belong to this press. The
    // result tells whether the key was handled.
    auto back = [&] {
        view = kit::Director::getInstance()->getOpenGLView();
        os()->clearCalls();
        return view->handleBackKey();
    };
    // Loading: pauses.
    startScene(kGameModeNormal, false);
    EXPECT_TRUE(back());
    EXPECT_EQ(scene->gameState, kGameStatePaused);
    // Paused: the exit question.
    EXPECT_TRUE(back());
    EXPECT_EQ(adsCalls(), std::vector<std::string>{exitDialog});
    scene->onResume();
    // A quarter of a second, enough for the load held by the pause to end, so the next press meets
    // a run in plain play.
    frames(15);
    // Playing: pauses.
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_TRUE(back());
    EXPECT_EQ(scene->gameState, kGameStatePaused);
    scene->onResume();
    // Over (banner and result panel): the exit question.
    endRun();
    // The end banner is still playing here. The key must ask the same question now as later, when
    // the panel is up.
    EXPECT_TRUE(back());
    EXPECT_EQ(adsCalls(), std::vector<std::string>{exitDialog});
    for (int i = 0; i < 240 && !scene->getResultLayer()->isVisible(); ++i) frame();
    EXPECT_TRUE(back());
    EXPECT_EQ(adsCalls(), std::vector<std::string>{exitDialog});
    // Yes leaves the application.
    os()->clearCalls();
    answerDialog(kDialogTagExit, true);
    EXPECT_EQ(adsCalls(), std::vector<std::string>{"runExit()"});
}

// --- the player's jump effect ------------------------------------------------------------------

TEST_F(RunFlowTest, TheJumpEffectWaitsWithThePausedPlayer) {
    startScene(kGameModeNormal);
    field()->startGame();
    PLXHumanSprite* player = field()->player;
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->jumpEffect, nullptr);
    player->jump();
    // Three frames bring the effect part of the way, so that its scale would change if it went on
    // during the pause.
    frames(3);
    scene->onPause();
    const float scale = player->jumpEffect->getScale();
    // The effect must still be showing at this point. If it had already ended, an unchanged scale
    // would prove nothing.
    ASSERT_TRUE(player->jumpEffect->isVisible());
    seconds(1.f);
    EXPECT_EQ(player->jumpEffect->getScale(), scale);
    EXPECT_TRUE(player->jumpEffect->isVisible());
    scene->onResume();
    // The rest of the effect runs now, so its end was put off by the pause and not lost.
    seconds(0.5f);
    EXPECT_FALSE(player->jumpEffect->isVisible()) << "the effect finishes after the resume";
}

}  // namespace

namespace {

using runflow_test::SceneTest;

/// A finger down and up at a design point (y up), one frame apart, as a person taps.
void tapThroughView(float x, float y) {
    kit::GLView* view = kit::Director::getInstance()->getOpenGLView();
    // The same id has to be used for down and up, so that the view takes them as one finger.
    const int id = 3;
    // The view's touch handlers take frame coordinates, so the design point is converted first.
    // The whole road from the host's touch to the button is tested this way.
    const kit::Vec2 at = view->convertToFrame(kit::Vec2(x, y));
    view->handleTouchesBegin(1, &id, &at.x, &at.y);
    // Runs one frame with the finger down, unlike tapAt(), where down and up fall in the same
    // frame.
    kit::Director::getInstance()->mainLoop();
    view->handleTouchesEnd(1, &id, &at.x, &at.y);
}

using WholeRunFlow = SceneTest;

TEST_F(WholeRunFlow, ATouchedRunEndsOnTheResultPanelAndItsRetryStartsTheNext) {
    startScene(kGameModeNormal);
    PLXGameScene* first = scene;
    // A touch high on the screen is not a jump; a touch low in the screen starts the run.
    tapThroughView(160.f, 400.f);
    EXPECT_FALSE(field()->getIsStart());
    tapThroughView(160.f, 60.f);
    EXPECT_TRUE(field()->getIsStart());
    // Left alone, the player falls back and the run ends.
    for (int i = 0; i < 60 * 30 && scene->gameState != kGameStateOver; ++i) frame();
    // The wait allows 1800 frames, about 30 s, for the fall. The end comes from the game itself
    // here, not from a call to onGameover().
    ASSERT_EQ(scene->gameState, kGameStateOver);
    // The first play is not a multiple of five, so no cover comes up with the panel and the retry
    // button can be tapped.
    EXPECT_EQ(manager()->getPlayCount(), 1);
    for (int i = 0; i < 60 * 10 && !scene->getResultLayer()->isVisible(); ++i) frame();
    ASSERT_TRUE(scene->getResultLayer()->isVisible());
    EXPECT_FALSE(scene->getInfoLayer()->isVisible());
    seconds(2.f);  // the count-up and the buttons' pop-in
    const kit::Vec2 centre = Utils::getCenterPos();
    // The base line of the buttons depends on the device. The retry button lies 52 above it, so
    // 154 below the centre on a phone and 116 below on a tablet.
    const float y0 = OsUtils::sharedUtils()->isTablet() ? -168.f : -206.f;
    tapThroughView(centre.x, centre.y + y0 + 52);  // retry
    ASSERT_NE(PLXGameScene::sharedInstance(), first);
    EXPECT_TRUE(first->isSceneChanging);
    // The checks below have to look at the new scene, as the first one is being replaced.
    scene = PLXGameScene::sharedInstance();
    // Long enough for the transition and the 0.2 s load, so the next run is already in play.
    seconds(0.5f);
    EXPECT_EQ(kit::Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_TRUE(scene->getInfoLayer()->isVisible());
    EXPECT_FALSE(scene->getResultLayer()->isVisible());
}

}  // namespace
