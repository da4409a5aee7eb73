// The whole game headless from its start-up: the ways between the screens, the once-only scene
// changes, the locks and unlocks, the sound switch, the icon row and the back key.

#include "menus_fixture.h"

#include "Parts/ScoreLabelSprite.h"

#include "core/application.h"
#include "nodes/label_bmfont.h"
#include "nodes/sprite.h"
#include "platform/user_default.h"
#include "param_names.h"

#include <cstdio>
#include <functional>

namespace menus_test {
namespace {

using Flow = GameTest;

// Title items: the start menu, then the icon row.
constexpr size_t kStart = 0, kSound = 1, kHowto = 2, kRank = 3, kPolicy = 4;

// The records are untouched here, so the tap on the normal mode takes the longer way: it sets
// isExplain, leaves isHowtoBeforePlay set for the how-to to read, and the how-to answers with its
// start button instead of its top button.
TEST_F(Flow, FreshInstallGoesFromTheTitleThroughTheHowtoWithItsStartButtonToTheFirstRun) {
    start();
    ASSERT_NE(runningAs<PLXTopScene>(), nullptr) << "the game starts at the title";
    // Checks the very last host call of the start-up, so a host call added after this one, even a
    // harmless one, fails the line.
    EXPECT_EQ(os()->callTexts().back(), "hideAdsResultBanner()") << "the title showed the host's banner";
    EXPECT_EQ(os()->callsNamed("showMyBanner").size(), 1u);
    goTo(Screen::Mode);
    ASSERT_NE(runningAs<PLXModeScene>(), nullptr);
    EXPECT_EQ(os()->callsNamed("hideMyBanner").size(), 1u) << "and hid it on leaving";
    tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagNormal));
    settle();
    ASSERT_NE(runningAs<PLXHowtoScene>(), nullptr) << "the first game is preceded by the how-to";
    EXPECT_TRUE(manager()->commonEt->isExplain);
    EXPECT_FALSE(manager()->commonEt->isHowtoBeforePlay) << "cleared once read";
    // Both buttons exist on either way into the how-to; only their visibility differs. Index 0 is
    // start and index 1 is top, an order the other how-to tests also count on.
    const auto buttons = items(layer<PLXHowtoLayer>());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->isVisible()) << "start";
    EXPECT_FALSE(buttons[1]->isVisible()) << "top";
    tap(buttons[0]);
    settle();
    ASSERT_NE(runningAs<PLXGameScene>(), nullptr);
    EXPECT_EQ(running(), PLXGameScene::sharedInstance());
    EXPECT_EQ(manager()->activeMode, kGameModeNormal);
    const std::vector<std::string> screens = analyticsScenes();
    // The run may report views of its own after these three, so only the first three are compared.
    // The size has to be asserted first, because begin() + 3 on a shorter vector would be
    // undefined.
    ASSERT_GE(screens.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(screens.begin(), screens.begin() + 3),
              (std::vector<std::string>{"TopView", "ModeView", "HowtoView"}));
}

// One process plays through both faces of the how-to: first on the way to a run, with start
// showing, then from the title's icon, with top showing. The last tap then proves that the
// explained flag outlived the run and the return to the title.
TEST_F(Flow, AfterTheFirstGameModeTapsGoStraightToTheGameAndTheTitlesHowtoShowsTheTopButton) {
    start();
    goTo(Screen::HowtoBeforePlay);
    tap(items(layer<PLXHowtoLayer>()).at(0));
    settle();
    ASSERT_NE(runningAs<PLXGameScene>(), nullptr);
    // The run's way back to the title, and into the how-to from its icon.
    PLXGameScene::sharedInstance()->onGotoTop();
    settle();
    ASSERT_NE(runningAs<PLXTopScene>(), nullptr);
    goTo(Screen::HowtoFromTitle);
    ASSERT_NE(runningAs<PLXHowtoScene>(), nullptr);
    // The layer is fetched anew, since this how-to belongs to a different scene from the one
    // tapped before the run.
    auto buttons = items(layer<PLXHowtoLayer>());
    EXPECT_FALSE(buttons[0]->isVisible()) << "start";
    EXPECT_TRUE(buttons[1]->isVisible()) << "top";
    tap(buttons[1]);
    settle();
    ASSERT_NE(runningAs<PLXTopScene>(), nullptr) << "the top button leads back to the title";
    goTo(Screen::Mode);
    tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagNormal));
    settle();
    EXPECT_NE(runningAs<PLXGameScene>(), nullptr) << "no how-to once explained";
}

TEST_F(Flow, TheRunLeadsBackToTheModeSelectAndTheTitle) {
    // Set in memory and not saved. The test depends on start() leaving it standing, since the mode
    // tap below has to reach the run with no how-to between.
    manager()->commonEt->isExplain = true;
    start();
    goTo(Screen::Mode);
    tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagNormal));
    settle();
    ASSERT_NE(runningAs<PLXGameScene>(), nullptr);
    // Both exits are called before any frame runs, so the first request is still pending when the
    // second arrives. The mode select must win because it was asked for first.
    PLXGameScene::sharedInstance()->onGotoMode();
    PLXGameScene::sharedInstance()->onGotoTop();  // a second way out of the same run is ignored
    settle();
    ASSERT_NE(runningAs<PLXModeScene>(), nullptr);
    // The first three items are the mode buttons, so index 3 is the button back to the title.
    tap(items(layer<PLXModeLayer>()).at(3));
    settle();
    ASSERT_NE(runningAs<PLXTopScene>(), nullptr);
    tap(items(layer<PLXTopLayer>()).at(0));
    settle();
    tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagNormal));
    settle();
    ASSERT_NE(runningAs<PLXGameScene>(), nullptr) << "a second run from the same process";
    PLXGameScene::sharedInstance()->onGotoTop();
    settle();
    EXPECT_NE(runningAs<PLXTopScene>(), nullptr);
    // The three are the title at start-up, the one reached from the mode select and the one
    // reached from the second run.
    EXPECT_EQ(os()->callsNamed("showMyBanner").size(), 3u) << "each of the three titles shows the host's banner";
}

// If the icon did not clear the flag, this how-to would show its start button and lead a player
// who came only to read into a run.
TEST_F(Flow, TheTitlesHowtoIconClearsAHowtoBeforePlayLeftOver) {
    start();
    // Set after start(), so nothing in the start-up can be what clears it.
    manager()->commonEt->isHowtoBeforePlay = true;
    goTo(Screen::HowtoFromTitle);
    auto buttons = items(layer<PLXHowtoLayer>());
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_TRUE(buttons[1]->isVisible());
}

TEST_F(Flow, EachModeButtonStartsItsOwnModeOnceUnlocked) {
    // Hard and the 100 m mode are locked without these two flags, and isExplain keeps the how-to
    // from coming between the tap and the run.
    manager()->commonEt->isOver100m = true;
    manager()->commonEt->isOver500m = true;
    manager()->commonEt->isExplain = true;
    // Start-up reads the stored records, so the flags are stored as well as set in memory.
    manager()->saveData();
    const struct {
        int tag;
        GameMode mode;
    } cases[] = {{PLXModeLayer::kTagNormal, kGameModeNormal},
                 {PLXModeLayer::kTagHard, kGameModeHard},
                 {PLXModeLayer::kTagTime100m, kGameModeTime100m}};
    start();
    for (const auto& c : cases) {
        // Goes from the previous run straight to a new mode select. Each round needs a fresh
        // layer, because one that has started a scene change takes no second one.
        kit::Director::getInstance()->replaceScene(PLXModeScene::create());
        settle();
        ASSERT_NE(runningAs<PLXModeScene>(), nullptr);
        tap(itemTagged(layer<PLXModeLayer>(), c.tag));
        settle();
        ASSERT_NE(runningAs<PLXGameScene>(), nullptr) << c.tag;
        EXPECT_EQ(manager()->activeMode, c.mode) << c.tag;
        // The shared instance has to follow the newest run; one left over from the previous round
        // would differ from the running scene.
        EXPECT_EQ(PLXGameScene::sharedInstance(), running());
    }
}

// --- one scene change per screen ----------------------------------------------------------------

struct DoubleTap {
    const char* name;
    Screen screen;
    // Functions rather than item pointers: the parameters are built when the tests are registered,
    // long before a screen with items exists. Each is given the layer once the screen is up.
    std::function<kit::MenuItem*(kit::Node*)> first, second;
    const char* nextView;  // the one screen reported after the taps
};

// googletest finds this overload through the parameter's namespace and prints the name in
// failures. Without it the struct would appear as raw bytes.
void PrintTo(const DoubleTap& c, std::ostream* os) { *os << c.name; }

kit::MenuItem* titleItem(kit::Node* layer, size_t i) { return GameTest::items(layer).at(i); }
kit::MenuItem* modeTagged(kit::Node* layer, int tag) { return GameTest::itemTagged(layer, tag); }
// Counts on the button to the title being added after the three mode buttons.
kit::MenuItem* modeTop(kit::Node* layer) { return GameTest::items(layer).at(3); }
kit::MenuItem* howtoStart(kit::Node* layer) { return GameTest::items(layer).at(0); }
kit::MenuItem* howtoTop(kit::Node* layer) { return GameTest::items(layer).at(1); }

class OneSceneChange : public GameTest, public ::testing::WithParamInterface<DoubleTap> {};

// The first tap must decide. For "title start, how-to" the view count grows by one, the new view
// is ModeView and one select sound plays; a how-to tap that got through would add a HowtoView or a
// second sound.
TEST_P(OneSceneChange, TwoQuickTapsChangeTheSceneOnce) {
    const DoubleTap& c = GetParam();
    start();
    goTo(c.screen);
    // Both taps use items of this one layer. It is looked up once, before them, so the second tap
    // cannot land on a newly built screen.
    kit::Node* screen = screenLayer();
    ASSERT_NE(screen, nullptr);
    // The way to the screen has already reported views, and a different number for each case, so
    // only the growth is compared.
    const size_t viewsBefore = analyticsScenes().size();
    audio->clearCalls();
    // Both taps land before the frame that carries out the first change.
    tap(c.first(screen));
    tap(c.second(screen));
    settle();
    // A second change would have built (and reported) a second scene.
    const auto views = analyticsScenes();
    ASSERT_EQ(views.size(), viewsBefore + 1) << c.name;
    EXPECT_EQ(views.back(), c.nextView) << c.name;
    // Exactly one effect means that the ignored tap is silent too: the handler must refuse it
    // before it plays the click.
    EXPECT_EQ(effects(), std::vector<std::string>{"playEffect(cmm_select.mp3, false)"}) << c.name;
    // Taps during the cross-fade do not change the scene again either.
    EXPECT_NE(screenLayer(), screen);
}

// The expected view is the first tap's target in each case. Mixed pairs come in both orders, such
// as start then how-to and how-to then start, so a screen that simply preferred one button would
// fail. From the mode select, normal leads to HowtoView because the how-to has not been shown yet.
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, OneSceneChange,
    ::testing::Values(
        DoubleTap{"title start, start", Screen::Title, [](kit::Node* l) { return titleItem(l, kStart); },
                  [](kit::Node* l) { return titleItem(l, kStart); }, "ModeView"},
        DoubleTap{"title start, how-to", Screen::Title, [](kit::Node* l) { return titleItem(l, kStart); },
                  [](kit::Node* l) { return titleItem(l, kHowto); }, "ModeView"},
        DoubleTap{"title how-to, start", Screen::Title, [](kit::Node* l) { return titleItem(l, kHowto); },
                  [](kit::Node* l) { return titleItem(l, kStart); }, "HowtoView"},
        DoubleTap{"mode normal, normal", Screen::Mode,
                  [](kit::Node* l) { return modeTagged(l, PLXModeLayer::kTagNormal); },
                  [](kit::Node* l) { return modeTagged(l, PLXModeLayer::kTagNormal); }, "HowtoView"},
        DoubleTap{"mode normal, top", Screen::Mode,
                  [](kit::Node* l) { return modeTagged(l, PLXModeLayer::kTagNormal); }, modeTop, "HowtoView"},
        DoubleTap{"mode top, normal", Screen::Mode, modeTop,
                  [](kit::Node* l) { return modeTagged(l, PLXModeLayer::kTagNormal); }, "TopView"},
        DoubleTap{"how-to top, top", Screen::HowtoFromTitle, howtoTop, howtoTop, "TopView"},
        DoubleTap{"how-to start, start", Screen::HowtoBeforePlay, howtoStart, howtoStart, "GameScoreNormalView"}),
    [](const ::testing::TestParamInfo<DoubleTap>& info) {
        // A googletest name may not hold spaces, commas or hyphens, so they are dropped: "title
        // start, start" becomes "titlestartstart". The results must stay unique within the suite.
        // The cast is needed because isalnum is undefined for negative char values.
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
        return n;
    });

// --- locks --------------------------------------------------------------------------------------

// The lock picture (z 101) and caption (z 102) on a mode's button.
int lockParts(kit::MenuItem* item) {
    // A locked button gives 2 and an open one 0. A result of 1 would mean that the picture or the
    // caption is missing, so the callers compare with the exact number.
    int n = 0;
    for (kit::Node* child : item->getChildren())
        if (child->getZOrder() == 101 || child->getZOrder() == 102) ++n;
    return n;
}

class LockedMode : public GameTest, public ::testing::WithParamInterface<int> {};

// A restart in mid-shake could take the shifted place as the new home and let the button creep
// sideways, so the test follows the position as well as the action. The beep is independent of
// that and comes with each tap.
TEST_P(LockedMode, ShakesOncePerFinishedShakeAndBeepsOnEveryTap) {
    start();
    goTo(Screen::Mode);
    PLXModeLayer* mode = layer<PLXModeLayer>();
    kit::MenuItem* item = itemTagged(mode, GetParam());
    ASSERT_EQ(lockParts(item), 2);
    // Taken before the first tap; the later checks compare with this place to show that the shakes
    // leave no drift.
    const kit::Vec2 home = item->getPosition();
    const std::string beep = "playEffect(cmm_beep.mp3, false)";
    audio->clearCalls();

    tap(item);
    frames(3);  // 0.05 s: the first move of 5 points is done
    EXPECT_NEAR(item->getPosition().x, home.x + 5.f, 0.01f);
    tap(item);  // during the shake: beeps, does not restart it
    EXPECT_EQ(effects(), (std::vector<std::string>{beep, beep}));
    // 3 + 14 frames at 60 a second make 17 / 60 = 0.283 s since the first tap but only 14 / 60 =
    // 0.233 s since the second. A shake begun by the second tap would still be running here.
    frames(14);  // 0.283 s after the first tap: a shake started then has ended where it began
    EXPECT_EQ(item->getActionByTag(PLXModeLayer::kTagShake), nullptr) << "the shake was restarted";
    EXPECT_NEAR(item->getPosition().x, home.x, 0.01f);
    EXPECT_NEAR(item->getPosition().y, home.y, 0.01f);

    tap(item);  // finished: a new shake
    EXPECT_NE(item->getActionByTag(PLXModeLayer::kTagShake), nullptr);
    EXPECT_EQ(effects().size(), 3u);
    // 20 frames are 0.333 s, longer than the 0.283 s within which the first shake was seen to end.
    frames(20);
    EXPECT_NEAR(item->getPosition().x, home.x, 0.01f);

    EXPECT_FALSE(mode->transitioning) << "a locked tap changes no scene";
    // The scene still holds the very same layer, so the taps did not rebuild the mode select
    // either.
    EXPECT_EQ(runningAs<PLXModeScene>()->getChildren().at(0), mode);
    EXPECT_EQ(manager()->activeMode, kGameModeNormal) << "a locked mode never becomes active";
    // Shows that the locked taps left the layer usable: had they set transitioning, this tap would
    // be ignored.
    tap(itemTagged(mode, PLXModeLayer::kTagNormal));
    settle();
    EXPECT_NE(runningAs<PLXHowtoScene>(), nullptr) << "an open mode still starts";
}

INSTANTIATE_TEST_SUITE_P(HardAndTime, LockedMode,
                         ::testing::Values(PLXModeLayer::kTagHard, PLXModeLayer::kTagTime100m),
    [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == PLXModeLayer::kTagHard ? "hard" : "time");
    });

// Covers what the player sees of a lock. The picture and caption are children of the button, so
// they move with it when it shakes.
TEST_F(Flow, ALockLiesOnTheMiddleOfItsButtonWithItsCaptionTurned) {
    start();
    goTo(Screen::Mode);
    PLXModeLayer* mode = layer<PLXModeLayer>();
    kit::SpriteFrameCache* cache = kit::SpriteFrameCache::getInstance();
    for (auto [tag, caption] : {std::pair<int, const char*>{PLXModeLayer::kTagHard, "mode_mode_02_btn_l.png"},
                                {PLXModeLayer::kTagTime100m, "mode_mode_03_btn_l.png"}}) {
        // Adds the caption's file name to any failure below, which tells the two buttons apart.
        SCOPED_TRACE(caption);
        kit::MenuItem* item = itemTagged(mode, tag);
        const kit::Size size = item->getContentSize();
        // A child's position counts from the lower left corner of its parent's content, so half
        // the size is the middle wherever the button stands on the screen.
        const kit::Vec2 middle(size.width / 2.f, size.height / 2.f);
        kit::Sprite* lock = nullptr;
        kit::Sprite* text = nullptr;
        for (kit::Node* child : item->getChildren()) {
            // A child of another type leaves the pointer null, which the asserts below report
            // before anything is read through it.
            if (child->getZOrder() == 101) lock = dynamic_cast<kit::Sprite*>(child);
            if (child->getZOrder() == 102) text = dynamic_cast<kit::Sprite*>(child);
        }
        ASSERT_NE(lock, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(lock->isFrameDisplayed(cache->getSpriteFrameByName("mode_btn_l.png")));
        EXPECT_EQ(lock->getPosition(), middle);
        EXPECT_FLOAT_EQ(lock->getRotation(), 0.f);
        EXPECT_TRUE(text->isFrameDisplayed(cache->getSpriteFrameByName(caption)));
        // The caption sits 2 points above the middle of the lock and is turned by 10 degrees,
        // while the lock stays upright.
        EXPECT_EQ(text->getPosition(), middle + kit::Vec2(0.f, 2.f));
        EXPECT_FLOAT_EQ(text->getRotation(), 10.f);
    }
}

// A player who quits during the first run should meet the how-to again, so the tap changes only
// the record in memory.
TEST_F(Flow, TheFirstModeTapMarksTheHowtoAsShownWithoutSavingIt) {
    manager()->saveData();  // stored records of a player who has not played yet
    start();
    goTo(Screen::Mode);
    tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagNormal));
    // No settle() first: the flag is set while the tap is handled, not when the scene changes. The
    // load that follows overwrites it with the stored false; had the tap saved, true would come
    // back.
    EXPECT_TRUE(manager()->commonEt->isExplain);
    // The stored records still have the how-to ahead: they are saved when a run ends.
    manager()->loadData();
    EXPECT_FALSE(manager()->commonEt->isExplain);
}

struct Unlock {
    // In metres. The flags below say which modes this best should open: the 100 m mode from 100
    // and hard from 500.
    double normalBest;
    bool timeOpen, hardOpen;
};

void PrintTo(const Unlock& c, std::ostream* os) { *os << "normal best " << c.normalBest; }

class Unlocking : public GameTest, public ::testing::WithParamInterface<Unlock> {};

// Follows one stored best through the start-up: it is loaded, the title turns it into unlock flags
// with a dialog for each newly opened mode, the flags are saved, and the mode select draws its
// locks from them. A best of 1234.5 gives two dialogs, 100 gives one and 99.99 none.
TEST_P(Unlocking, TheNormalBestOpensTheModesOnTheModeSelect) {
    const Unlock& c = GetParam();
    manager()->normalScoreEt->highScore = c.normalBest;
    manager()->saveData();
    manager()->normalScoreEt->highScore = 0;  // the store holds the best the game starts with
    start();
    EXPECT_DOUBLE_EQ(manager()->normalScoreEt->highScore, c.normalBest);
    // The title applied the unlocks, told the player, and saved them.
    EXPECT_EQ(os()->callsNamed("showDialog1").size(), size_t(c.timeOpen) + size_t(c.hardOpen));
    // Both flags are turned to the wrong value first, so the right ones can only come from the
    // store. Otherwise the checks would pass on what was still in memory, even if the title had
    // saved nothing.
    manager()->commonEt->isOver100m = !c.timeOpen;
    manager()->commonEt->isOver500m = !c.hardOpen;
    manager()->loadData();
    EXPECT_EQ(manager()->commonEt->isOver100m, c.timeOpen);
    EXPECT_EQ(manager()->commonEt->isOver500m, c.hardOpen);

    goTo(Screen::Mode);
    PLXModeLayer* mode = layer<PLXModeLayer>();
    EXPECT_EQ(lockParts(itemTagged(mode, PLXModeLayer::kTagNormal)), 0);
    EXPECT_EQ(lockParts(itemTagged(mode, PLXModeLayer::kTagTime100m)), c.timeOpen ? 0 : 2);
    EXPECT_EQ(lockParts(itemTagged(mode, PLXModeLayer::kTagHard)), c.hardOpen ? 0 : 2);
    audio->clearCalls();
    // Only the 100 m mode is tapped. When open it leads to the how-to, since isExplain is not set
    // in these records; when locked it beeps and the mode select stays.
    tap(itemTagged(mode, PLXModeLayer::kTagTime100m));
    settle();
    if (c.timeOpen) {
        EXPECT_NE(runningAs<PLXHowtoScene>(), nullptr);
        EXPECT_EQ(manager()->activeMode, kGameModeTime100m);
    } else {
        EXPECT_NE(runningAs<PLXModeScene>(), nullptr);
        EXPECT_EQ(effects(), std::vector<std::string>{"playEffect(cmm_beep.mp3, false)"});
    }
}

// Each limit is tried just below and exactly on it, 99.99 and 100, then 499.99 and 500, which
// fixes both as inclusive. The last value shows that a best far above still opens both.
INSTANTIATE_TEST_SUITE_P(Thresholds, Unlocking,
                         ::testing::Values(Unlock{0, false, false}, Unlock{99.99, false, false},
                                           Unlock{100, true, false}, Unlock{499.99, true, false},
                                           Unlock{500, true, true}, Unlock{1234.5, true, true}),
    [](const ::testing::TestParamInfo<Unlock>& info) {
        char best[32];
        // %g drops trailing zeros, so 100 gives "best_100" and 99.99 gives "best_99.99". The dot
        // is not allowed in a test name, hence the pass through testName.
        std::snprintf(best, sizeof best, "best_%g", info.param.normalBest);
        return test_support::testName(best);
    });

// The two flags always hold opposite values. If a lock or a tap looked at the other mode's flag,
// the open and locked buttons would change places and the checks would fail in both rounds.
TEST_F(Flow, EachLockLooksAtItsOwnFlagOnly) {
    for (bool hardFlag : {false, true}) {
        // Clears what the previous round stored, so only the flags set below decide the locks.
        freshRecords();
        manager()->commonEt->isOver500m = hardFlag;
        manager()->commonEt->isOver100m = !hardFlag;
        manager()->saveData();
        start();
        goTo(Screen::Mode);
        PLXModeLayer* mode = layer<PLXModeLayer>();
        EXPECT_EQ(lockParts(itemTagged(mode, PLXModeLayer::kTagHard)), hardFlag ? 0 : 2);
        EXPECT_EQ(lockParts(itemTagged(mode, PLXModeLayer::kTagTime100m)), hardFlag ? 2 : 0);
        audio->clearCalls();
        tap(itemTagged(mode, hardFlag ? PLXModeLayer::kTagTime100m : PLXModeLayer::kTagHard));
        EXPECT_EQ(effects(), std::vector<std::string>{"playEffect(cmm_beep.mp3, false)"});
        EXPECT_FALSE(mode->transitioning);
        tap(itemTagged(mode, hardFlag ? PLXModeLayer::kTagHard : PLXModeLayer::kTagTime100m));
        // Checked right after the tap, with no frame between: transitioning and activeMode are
        // both set by the handler itself.
        EXPECT_TRUE(mode->transitioning);
        EXPECT_EQ(manager()->activeMode, hardFlag ? kGameModeHard : kGameModeTime100m);
        // Ends the game so that the next round's start() goes through the whole start-up again and
        // reads the records just saved.
        GameApp::end();
    }
}

// The labels and ranks beside the modes.
std::vector<ScoreLabelSprite*> bestLabels(kit::Node* layer) {
    // Keeps the order of the children. The caller takes it as normal, hard, 100 m.
    std::vector<ScoreLabelSprite*> out;
    for (kit::Node* child : layer->getChildren())
        if (auto* label = dynamic_cast<ScoreLabelSprite*>(child)) out.push_back(label);
    return out;
}

std::vector<kit::Sprite*> rankSprites(kit::Node* layer) {
    std::vector<kit::Sprite*> out;
    for (kit::Node* child : layer->getChildren()) {
        auto* s = dynamic_cast<kit::Sprite*>(child);
        // The rank sprites carry no tag, so they are found by exclusion: labels by their type, the
        // first two children by their place, and other sprites by a z order other than 0. A new
        // plain sprite at z 0 on this layer would be counted as a rank. at(1) is read only for a
        // child that is not the first, so the layer then has at least two.
        if (s && !dynamic_cast<ScoreLabelSprite*>(child) && s->getZOrder() == 0 && child != layer->getChildren().at(0) &&
            child != layer->getChildren().at(1))
            out.push_back(s);
    }
    return out;
}

// Hard is left without a best on purpose, to show the empty case beside two filled ones: its label
// reads 0 and its rank sprite has no picture.
TEST_F(Flow, ModeSelectShowsEachBestWithItsFormatColourAndRank) {
    manager()->normalScoreEt->highScore = 734.52;
    manager()->timeScoreEt->highScore = 21.345;
    manager()->saveData();
    start();
    goTo(Screen::Mode);
    PLXModeLayer* mode = layer<PLXModeLayer>();
    const auto labels = bestLabels(mode);
    ASSERT_EQ(labels.size(), 3u);
    const struct {
        GameMode m;
        double best;
        const char* format;
        const char* unit;
        kit::Color3B colour;
    } want[] = {{kGameModeNormal, 734.52, "%.2f", "m", kit::Color3B(255, 255, 255)},
                {kGameModeHard, 0, "%.2f", "m", kit::Color3B(255, 255, 255)},
                {kGameModeTime100m, 21.345, "%.3f", "sec", kColorTime}};
    // Found in the order of the children, like the labels, so index i stands for the same mode in
    // both lists.
    const auto ranks = rankSprites(mode);
    ASSERT_EQ(ranks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ScoreLabelSprite* label = labels[i];
        EXPECT_DOUBLE_EQ(label->getShowValue(), want[i].best) << i << ": set without a count-up";
        EXPECT_EQ(label->getFormatString(), want[i].format) << i;
        EXPECT_EQ(label->getUnitStr(), want[i].unit) << i;
        EXPECT_TRUE(label->getIsStroke()) << i;
        EXPECT_FLOAT_EQ(label->getScaleX(), 0.4f) << i;
        EXPECT_EQ(label->getColor(), want[i].colour) << i;
        EXPECT_EQ(label->getUnitColor(), Utils::getColor(want[i].colour, kit::Color3B(0, 0, 0), 0.1f)) << i;
        // The label's bottom-right corner sits 41 points under its button's centre.
        kit::MenuItem* item = itemTagged(mode, i == 0 ? PLXModeLayer::kTagNormal
                                               : i == 1 ? PLXModeLayer::kTagHard
                                                        : PLXModeLayer::kTagTime100m);
        EXPECT_FLOAT_EQ(label->getPosition().x, 160.f + 78.f);
        // The button's position is relative to its menu, while the label's is relative to the
        // layer, so the centre is added before the two are compared.
        EXPECT_FLOAT_EQ(label->getPosition().y, mode->centre.y + item->getPosition().y - 41.f);
        EXPECT_FLOAT_EQ(ranks[i]->getPosition().x, 160.f + 91.f);
        // The rank is 6.5 points above the label's corner, so 41 - 6.5 = 34.5 points under the
        // button's centre, and 91 - 78 = 13 points to the right of that corner.
        EXPECT_FLOAT_EQ(ranks[i]->getPosition().y, label->getPosition().y + 6.5f);
        kit::SpriteFrameCache* cache = kit::SpriteFrameCache::getInstance();
        if (want[i].best > 0) {
            char name[32];
            const int rank = manager()->getRank(want[i].m, want[i].best);
            // The numbers in the file names run against the rank: ranks 1 to 7 give 9 - rank, so
            // rank 1 is "08" and rank 7 is "02". Other ranks share "01".
            const char* codes[] = {"08", "07", "06", "05", "04", "03", "02"};
            std::snprintf(name, sizeof name, "mode_rank_%s.png", rank >= 1 && rank <= 7 ? codes[rank - 1] : "01");
            EXPECT_TRUE(ranks[i]->isFrameDisplayed(cache->getSpriteFrameByName(name))) << i << " " << name;
        } else {
            // The sprite is still there, which the count of three above relies on; it just has no
            // frame.
            EXPECT_EQ(ranks[i]->getSpriteFrame(), nullptr) << i << ": no rank without a best";
        }
    }
}

TEST_F(Flow, RankCodesRunFromEightForTheBestRankToOneForAnyOther) {
    start();
    goTo(Screen::Mode);
    PLXModeLayer* mode = layer<PLXModeLayer>();
    kit::SpriteFrameCache* cache = kit::SpriteFrameCache::getInstance();
    // Each rank of the normal mode at a score inside it.
    const char* codes[] = {"01", "08", "07", "06", "05", "04", "03", "02", "01"};
    // Gets an entry each time the rank differs from the one before, so a rank that spans many
    // scores is noted once.
    std::vector<int> seen;
    // Steps by a quarter, which gives 42 scores from 0.5 to just under 5000. The growing steps
    // stay small beside the score, so that no rank is jumped over.
    for (double score = 0.5; score < 5000.0; score *= 1.25) {
        const int rank = manager()->getRank(kGameModeNormal, score);
        // updateRankSpr is given only the mode, so the score has to reach it through the stored
        // best.
        manager()->normalScoreEt->highScore = score;
        // A new sprite for each score: one used again could still show the right frame from the
        // round before.
        kit::Sprite* sprite = kit::Sprite::create();
        mode->updateRankSpr(sprite, kGameModeNormal);
        // The table is indexed by the rank itself. Index 0 catches any rank outside 1 to 8, and
        // rank 8 shares its "01".
        const std::string name = std::string("mode_rank_") + codes[rank >= 1 && rank <= 8 ? rank : 0] + ".png";
        EXPECT_TRUE(sprite->isFrameDisplayed(cache->getSpriteFrameByName(name))) << score << " rank " << rank;
        if (seen.empty() || seen.back() != rank) seen.push_back(rank);
    }
    EXPECT_GE(seen.size(), 8u) << "every rank was walked through";
}

// --- sound --------------------------------------------------------------------------------------

bool soundIconShows(PLXTopLayer* top, const char* frame) {
    // If the tag is missing or belongs to another type, the answer is false, so the caller's check
    // fails rather than crashing.
    auto* status = dynamic_cast<kit::Sprite*>(top->getChildByTag(PLXTopLayer::kTagSoundStatus));
    return status && status->isFrameDisplayed(kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
}

// Whether the saved records say sound is on (the flag is put back as it was).
bool savedSound() {
    PLXCommonInfoEntity* c = GameTest::manager()->commonEt;
    const bool now = c->isSound;
    // Turned round first so that the load has to supply the answer. With sound off and saved,
    // false becomes true here and the load brings false back; if the toggle had not saved, true
    // would remain. The load rereads the other records as well, so unsaved changes to them are
    // lost to the caller.
    c->isSound = !now;
    GameTest::manager()->loadData();
    const bool saved = c->isSound;
    c->isSound = now;
    return saved;
}

// Follows the switch off and on again. Each toggle plays its click under the old setting and only
// then flips and saves, so switching off is heard and switching on is not.
TEST_F(Flow, SoundToggleFlipsSavesAndGatesEveryEffect) {
    start();
    PLXTopLayer* top = layer<PLXTopLayer>();
    EXPECT_TRUE(soundIconShows(top, "cmm_icon_sound_on.png"));
    audio->clearCalls();
    tap(items(top).at(kSound));
    EXPECT_FALSE(manager()->commonEt->isSound);
    EXPECT_FALSE(savedSound());
    EXPECT_TRUE(soundIconShows(top, "cmm_icon_sound_off.png"));
    EXPECT_EQ(effects().size(), 1u) << "the click is heard: sound was on";

    // Silent everywhere: title, mode select (open and locked), how-to, leaderboard icon.
    audio->clearCalls();
    tap(items(top).at(kRank));
    goTo(Screen::Mode);
    // Locked in these records, so with sound on this tap would beep.
    tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagHard));
    tap(items(layer<PLXModeLayer>()).at(3));
    settle();
    goTo(Screen::HowtoFromTitle);
    tap(items(layer<PLXHowtoLayer>()).at(1));
    settle();
    ASSERT_NE(runningAs<PLXTopScene>(), nullptr);
    EXPECT_TRUE(effects().empty()) << "sound off gates every effect";
    // The screens have changed since, so the earlier pointer belongs to a title that was left; the
    // layer has to be fetched again before its icon is checked.
    top = layer<PLXTopLayer>();
    EXPECT_TRUE(soundIconShows(top, "cmm_icon_sound_off.png")) << "a new title shows the saved state";

    tap(items(top).at(kSound));
    EXPECT_TRUE(manager()->commonEt->isSound);
    EXPECT_TRUE(savedSound());
    EXPECT_TRUE(soundIconShows(top, "cmm_icon_sound_on.png"));
    EXPECT_TRUE(effects().empty()) << "turning sound on is silent: the click came before the flip";
    tap(items(top).at(kRank));
    EXPECT_EQ(effects(), std::vector<std::string>{"playEffect(cmm_select.mp3, false)"});
    // One from the tap while sound was off and one from just now: the switch mutes the icon's
    // click but does not stop the icon from working.
    EXPECT_EQ(os()->callsNamed("showRankView").size(), 2u);
}

TEST_F(Flow, SoundToggleWorksAfterAScreenChangeWasRequested) {
    start();
    PLXTopLayer* top = layer<PLXTopLayer>();
    tap(items(top).at(kStart));
    // Called directly and without settling, so the handler runs while the scene change is still
    // pending, whatever becomes of touches at that time. The sender is null, so the handler must
    // not depend on it.
    top->onSoundTapped(nullptr);
    EXPECT_FALSE(manager()->commonEt->isSound) << "the sound switch does not look at transitioning";
}

// --- the icon row -------------------------------------------------------------------------------

struct IconRow {
    bool policy;
    float bottomInset;
    // Expected places from left to right, measured from the middle of the row. Their number is
    // also the expected number of icons.
    std::vector<float> xs;
};

void PrintTo(const IconRow& c, std::ostream* os) {
    *os << (c.policy ? "four icons" : "three icons") << ", bottom inset " << c.bottomInset;
}

class IconPositions : public GameTest, public ::testing::WithParamInterface<IconRow> {};

TEST_P(IconPositions, IconsSitByTheirCountAndTheSafeArea) {
    const IconRow& c = GetParam();
    // The host settings have to be in place before start(), because the title reads them as it is
    // built.
    os()->settings.gdprEea = c.policy;
    os()->settings.overrideInsets = true;
    os()->settings.insets.bottom = c.bottomInset;
    start();
    PLXTopLayer* top = layer<PLXTopLayer>();
    const auto all = items(top);
    // The start item comes first and the icons follow, hence 1 + the row's length, and 1 + i for
    // each icon below.
    ASSERT_EQ(all.size(), 1 + c.xs.size());
    // Items are placed relative to their menu, so the parent converts the position before it is
    // compared with a place on the screen. With an inset of 24 the start item is at 24 + 144 = 168
    // and the icons are at 24 + 88 = 112.
    EXPECT_FLOAT_EQ(all[kStart]->getParent()->convertToWorldSpace(all[kStart]->getPosition()).x, 160.f);
    EXPECT_FLOAT_EQ(all[kStart]->getParent()->convertToWorldSpace(all[kStart]->getPosition()).y, c.bottomInset + 144.f);
    for (size_t i = 0; i < c.xs.size(); ++i) {
        kit::MenuItem* icon = all[1 + i];
        EXPECT_FLOAT_EQ(icon->getPosition().x, c.xs[i]) << i;
        const kit::Vec2 world = icon->getParent()->convertToWorldSpace(icon->getPosition());
        EXPECT_FLOAT_EQ(world.x, 160.f + c.xs[i]) << i;
        EXPECT_FLOAT_EQ(world.y, c.bottomInset + 88.f) << i;
    }
    // The sound state lies exactly over the sound icon.
    kit::Node* status = top->getChildByTag(PLXTopLayer::kTagSoundStatus);
    kit::MenuItem* sound = all[kSound];
    // The state picture hangs on the layer and the icon on a menu, so the icon's place is
    // converted first. The two can be compared like this as long as the layer itself stands at the
    // origin.
    EXPECT_EQ(status->getPosition(), sound->getParent()->convertToWorldSpace(sound->getPosition()));
    // Equal positions alone are not enough: with different anchor points the two pictures would
    // still be drawn apart.
    EXPECT_EQ(status->getAnchorPoint(), sound->getAnchorPoint());
    if (c.policy) {
        EXPECT_NE(dynamic_cast<kit::MenuItemImage*>(all[kPolicy]), nullptr) << "the policy icon is an image file";
        audio->clearCalls();
        tap(all[kPolicy]);
        EXPECT_EQ(os()->callsNamed("showGDPRDialog").size(), 1u);
        EXPECT_TRUE(effects().empty()) << "the policy icon plays nothing";
        EXPECT_NE(runningAs<PLXTopScene>(), nullptr);
    }
    // Every icon is reachable by a touch on its picture.
    tap(all[kRank]);
    EXPECT_EQ(os()->callsNamed("showRankView").size(), 1u);
}

// Three icons stand 100 points apart and four stand 70 apart, both centred. The fourth joins on
// the right, so sound moves from -100 to -105, how-to from 0 to -35 and the leaderboard from 100
// to 35. The inset must leave these x values alone.
INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutPolicy, IconPositions,
    ::testing::Values(IconRow{false, 0.f, {-100.f, 0.f, 100.f}}, IconRow{true, 0.f, {-105.f, -35.f, 35.f, 105.f}},
                      IconRow{false, 24.f, {-100.f, 0.f, 100.f}}, IconRow{true, 24.f, {-105.f, -35.f, 35.f, 105.f}}),
    [](const ::testing::TestParamInfo<IconRow>& info) {
        return std::string(info.param.policy ? "with_policy" : "without_policy") + "_inset_" +
               std::to_string(int(info.param.bottomInset));
    });

TEST_F(Flow, TitleLaysOutNoticeVersionAndTitleAboveTheSafeArea) {
    os()->settings.overrideInsets = true;
    os()->settings.insets.bottom = 24.f;
    start();
    PLXTopLayer* top = layer<PLXTopLayer>();
    const auto& children = top->getChildren();
    // The children are picked by index below (1 title, 2 notice, 6 version), so a child added or
    // removed should stop the test here first.
    ASSERT_EQ(children.size(), 7u);
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    EXPECT_EQ(children.at(2)->getPosition(), kit::Vec2(160.f, 24.f + 57.f)) << "notice";
    auto* version = dynamic_cast<kit::LabelBMFont*>(children.at(6));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getString(), "2.1.10");
    EXPECT_EQ(version->getAnchorPoint(), kit::Vec2(1.f, 1.f));
    EXPECT_FLOAT_EQ(version->getScaleX(), manager()->getScale());
    EXPECT_FLOAT_EQ(version->getPosition().x, win.width - 10.f);
    // The title floats between its place and 6 points above, from 6 points above.
    const float home = win.height / 2.f + 130.f;
    // The title already stands 6 points higher at this moment, yet the version is measured from
    // its resting place. Placed after the float began, it would be at home - 34.
    EXPECT_FLOAT_EQ(version->getPosition().y, home - 40.f) << "placed by the title before it floats";
    kit::Node* title = children.at(1);
    EXPECT_FLOAT_EQ(title->getPosition().y, home + 6.f);
    // The float takes 4 s each way, 240 frames at 60 a second, so the next 240 bring the title
    // back to the top.
    frames(240);  // 4 s: down at its place
    EXPECT_NEAR(title->getPosition().y, home, 0.01f);
    frames(240);
    EXPECT_NEAR(title->getPosition().y, home + 6.f, 0.01f);
    // The pulse: 5 s still, up to 1.01 in 0.2 s, back in 0.4 s (8 s in: 2.4 s into the second wait).
    EXPECT_FLOAT_EQ(title->getScaleX(), 1.f);
    // One pulse lasts 5 + 0.2 + 0.4 = 5.6 s, so the second peak comes at 5.6 + 5.2 = 10.8 s, which
    // is 480 + 168 = 648 frames from the start.
    frames(168);  // 10.8 s: the top of the second pulse
    EXPECT_NEAR(title->getScaleX(), 1.01f, 1e-4f);
    // 12 frames are 0.2 s, half of the way back, so the scale has to lie strictly between its two
    // ends.
    frames(12);  // 11.0 s: on the way back
    EXPECT_GT(title->getScaleX(), 1.f);
    EXPECT_LT(title->getScaleX(), 1.01f);
}

// --- the back key -------------------------------------------------------------------------------

class BackKey : public GameTest, public ::testing::WithParamInterface<Screen> {};

// The key only asks; leaving depends on the answer that comes back under the same dialog number,
// 10001. A no, and a yes for another number, are tried first, so the single runExit at the end can
// only come from the right yes.
TEST_P(BackKey, AsksToLeaveAndYesEndsThroughRunExit) {
    start();
    goTo(GetParam());
    // The way to the screen may have made host calls of its own, so the list is emptied before the
    // key is pressed.
    os()->clearCalls();
    EXPECT_TRUE(view->handleBackKey());
    const auto dialogs = os()->callsNamed("showDialog");
    ASSERT_EQ(dialogs.size(), 1u) << screenName(GetParam());
    // The fifth argument carries the dialog's number as text, and the four before it are the texts
    // shown to the player.
    EXPECT_EQ(dialogs[0].args.at(4), "10001");
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(dialogs[0].args.at(i).empty()) << i;
    EXPECT_NE(dialogs[0].args.at(0), "STR_EXIT_TITLE") << "the localized text, not its key";

    // No: nothing but the log line.
    os()->reserveResultDialog(10001, false);
    // The reserved answer is delivered during a frame, so one has to pass before its effect, or
    // the lack of one, can be seen.
    frame();
    EXPECT_TRUE(os()->callsNamed("runExit").empty());
    // Another dialog's yes does not leave either.
    os()->reserveResultDialog(101, true);
    frame();
    EXPECT_TRUE(os()->callsNamed("runExit").empty());
    // Yes: the host ends the program, once (the screens passed on the way no longer listen).
    os()->reserveResultDialog(10001, true);
    frame();
    EXPECT_EQ(os()->callsNamed("runExit").size(), 1u) << screenName(GetParam());
}

// The how-to appears twice because its two ways in show different buttons, and the back key must
// act the same in both.
INSTANTIATE_TEST_SUITE_P(EveryScreen, BackKey,
                         ::testing::Values(Screen::Title, Screen::Mode, Screen::HowtoFromTitle,
                                           Screen::HowtoBeforePlay),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string n;
                             for (const char* p = screenName(info.param); *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                             return n;
                         });

}  // namespace
}  // namespace menus_test
