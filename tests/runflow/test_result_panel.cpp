// The result panel: its children, the reveal and its rules (celebration, continue button, rank,
// review prompt, times-left badge), share, the buttons' calls into the play scene, and its life.

#include "result_fixture.h"

#include "Parts/ScoreLabelSprite.h"
#include "Parts/ScoreNumberSprite.h"
#include "Scenes/PLXGameResultLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/LocalizedString.h"

#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/particle_system.h"
#include "nodes/sprite.h"
#include "nodes/sprite_frame.h"
#include "nodes/transition_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using result_test::RunflowTest;

// A panel that counts the live instances, to see it destroyed.
class TrackedPanel : public PLXGameResultLayer {
public:
    // The constructor has already counted the panel when init runs, so the release on failure
    // brings alive back down through the destructor. On success the autorelease pool owns the
    // reference: the caller must add the panel to a parent or retain it.
    static TrackedPanel* create() {
        auto* panel = new TrackedPanel();
        if (!panel->init()) {
            panel->release();
            return nullptr;
        }
        panel->autorelease();
        return panel;
    }
    ~TrackedPanel() override { --alive; }
    // Shared by all instances and not reset between tests, so a test that reads it relies on no
    // other tracked panel being alive.
    static int alive;

protected:
    TrackedPanel() { ++alive; }
};
int TrackedPanel::alive = 0;

// Puts a panel on a bare stage and reads it through its tags, frames and labels. Tests that press
// retry, continue or mode select use ResultPanelSceneTest below, whose panel belongs to a play
// scene.
class ResultPanelTest : public RunflowTest {
protected:
    // The mode and the host's settings must be set before this call, because the panel picks its
    // pictures, units and share button while it is created. The null check is an EXPECT since an
    // ASSERT cannot be used in a function that returns a value.
    PLXGameResultLayer* makePanel() {
        kit::Scene* scene = stage();
        PLXGameResultLayer* panel = PLXGameResultLayer::create();
        EXPECT_NE(panel, nullptr);
        scene->addChild(panel, 5, 5);
        return panel;
    }

    static kit::Node* child(PLXGameResultLayer* panel, int tag) { return panel->getChildByTag(tag); }
    static kit::Node* menu(PLXGameResultLayer* panel) { return child(panel, PLXGameResultLayer::kTagMenu); }
    // Looks a button up by its tag: 0 is mode select, 1 retry, 2 continue. This differs from an
    // index into getButtons(), which lists continue first.
    static kit::Node* item(PLXGameResultLayer* panel, int tag) { return menu(panel)->getChildByTag(tag); }
    static bool menuShown(PLXGameResultLayer* panel) { return menu(panel)->isVisible(); }

    // Frames until the buttons show (at most maxSeconds); the seconds it took.
    float runUntilButtons(PLXGameResultLayer* panel, float maxSeconds = 10.f) {
        // Returns 0 without drawing a frame when the buttons already show. Running into the limit
        // is not reported as a failure, so a test that depends on the buttons must check menuShown
        // itself.
        int n = 0;
        while (!menuShown(panel) && n < static_cast<int>(maxSeconds / result_test::kDt)) {
            frame();
            ++n;
        }
        return n * result_test::kDt;
    }

    static bool showsFrame(kit::Node* node, const std::string& name) {
        // A null node or one that is not a sprite fails the cast and gives false instead of
        // crashing.
        auto* sprite = dynamic_cast<kit::Sprite*>(node);
        return sprite && sprite->isFrameDisplayed(kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    }

    // The frame names of a label's visible digits, left to right.
    static std::string labelText(ScoreLabelSprite* label) {
        // The parts are stored from the rightmost digit to the left, so each character goes in
        // front of the text: 0, 5, dot, 1, 2, 3 builds 0, 50, .50, 1.50, 21.50 and at last 321.50.
        // Hidden parts are skipped, and a name without a mapping becomes a question mark so that
        // it shows up in the comparison.
        std::string text;
        for (ScoreNumberSprite* part : label->getParts()) {
            if (!part->isVisible()) continue;
            const std::string& n = part->getNumberString();
            const char c = n == "dot" ? '.' : n == "unit_minus" ? '-' : n.size() == 1 ? n[0] : '?';
            text.insert(text.begin(), c);
        }
        return text;
    }

    // A tap on a design point through the view, as a finger would.
    void tap(const kit::Vec2& point) { kit::Director::getInstance()->getOpenGLView()->tapDesignPoint(point, 1); }
    // The world centre of a node's content.
    static kit::Vec2 centreOf(kit::Node* node) {
        // Going through world space takes in the scale and position of the node and its parents,
        // so the point stays on the picture wherever the menu lies.
        const kit::Size s = node->getContentSize();
        return node->convertToWorldSpace(kit::Vec2(s.width / 2.f, s.height / 2.f));
    }
};

// --- children ----------------------------------------------------------------------------

TEST_F(ResultPanelTest, BuildsItsChildrenWithTagsEqualToZOrders) {
    PLXGameResultLayer* panel = makePanel();
    const kit::Vec2 centre = Utils::getCenterPos();
    const kit::Size screen = Utils::getScreenSize();
    // With the z-order equal to the tag, these numbers also give the drawing order: the shade 1
    // lies at the back and the title 501 in front of all the others.
    for (int tag : {1, 501, 11, 411, 413, 102, 103, 414, 300, 303, 301}) {
        kit::Node* node = child(panel, tag);
        ASSERT_NE(node, nullptr) << tag;
        EXPECT_EQ(node->getZOrder(), tag);
    }
    // Tags 2 and 3 belong to the two confetti systems, which do not exist until a new best is
    // celebrated.
    EXPECT_EQ(child(panel, 2), nullptr);
    EXPECT_EQ(child(panel, 3), nullptr);
    kit::Node* shade = child(panel, 1);
    EXPECT_EQ(shade->getContentSize(), screen);
    EXPECT_EQ(shade->getPosition(), kit::Vec2(0.f, 0.f));
    EXPECT_EQ(shade->getColor(), kit::Color3B(0, 0, 0));
    // 64 of 255 darkens what lies behind by about a quarter.
    EXPECT_EQ(shade->getOpacity(), 64);
    kit::Node* title = child(panel, 501);
    EXPECT_TRUE(showsFrame(title, "top_title.png"));
    // Built with the rest but kept hidden; it appears for the share picture and is hidden again
    // afterwards.
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(title->getAnchorPoint(), kit::Vec2(0.5f, 1.f));
    EXPECT_FLOAT_EQ(title->getScale(), 0.5f);
    EXPECT_EQ(title->getPosition(), kit::Vec2(centre.x, screen.height - 5.f));
    EXPECT_TRUE(showsFrame(child(panel, 11), "result_bg.png"));
    EXPECT_EQ(child(panel, 11)->getPosition(), centre);
    kit::Node* rank = child(panel, 413);
    EXPECT_EQ(rank->getPosition(), centre + kit::Vec2(-70.f, 110.f));
    EXPECT_EQ(static_cast<kit::Sprite*>(rank)->getSpriteFrame(), nullptr);  // empty until a rank
    kit::Node* newRecord = child(panel, 414);
    EXPECT_TRUE(showsFrame(newRecord, "result_score_update.png"));
    EXPECT_EQ(newRecord->getPosition(), centre + kit::Vec2(-100.f, 158.f));
    EXPECT_FALSE(newRecord->isVisible());
    EXPECT_TRUE(showsFrame(child(panel, 303), "cmm_timesleft.png"));
    EXPECT_EQ(child(panel, 300)->getPosition(), centre);
    EXPECT_EQ(child(panel, 301)->getPosition(), centre);

    ScoreLabelSprite* score = panel->getScoreLabel();
    ScoreLabelSprite* best = panel->getBestScoreLabel();
    EXPECT_EQ(score->getPosition(), centre + kit::Vec2(136.f, 94.f));
    EXPECT_EQ(score->getAnchorPoint(), kit::Vec2(1.f, 0.f));
    // Placed from the score label, not from the centre: (136 - 1, 94 - 22) puts the best at (135,
    // 72). Both are anchored at their right edge, so longer numbers grow to the left.
    EXPECT_EQ(best->getPosition(), score->getPosition() + kit::Vec2(-1.f, -22.f));
    EXPECT_EQ(best->getAnchorPoint(), kit::Vec2(1.f, 0.f));
    EXPECT_FLOAT_EQ(best->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(score->getScale(), 1.f);
    for (ScoreLabelSprite* label : {score, best}) {
        EXPECT_EQ(label->getFormatString(), "%.2f");
        EXPECT_EQ(label->getUnitStr(), "m");
        EXPECT_EQ(label->getUnit(), kScoreLabelUnitRight);
        EXPECT_FLOAT_EQ(label->getSpeedRate(), 2.f);
        EXPECT_TRUE(label->getIsStroke());
    }
    // Only the score label reports to the panel. The best label has no delegate, so the end of its
    // own count-up, which may come later, does not reach the panel that way.
    EXPECT_EQ(score->getDelegate(), panel);
    EXPECT_EQ(best->getDelegate(), nullptr);
}

TEST_F(ResultPanelTest, ModeImageAndTimeUnitsFollowTheActiveMode) {
    struct Case {
        GameMode mode;
        const char* image;
        const char* unit;
        const char* format;
    };
    // The time attack counts seconds with three decimals, the other modes metres with two.
    // kGameModeAll has no picture of its own here and takes those of the normal mode.
    for (const Case& c : {Case{kGameModeNormal, "result_mode_1.png", "m", "%.2f"},
                          Case{kGameModeHard, "result_mode_2.png", "m", "%.2f"},
                          Case{kGameModeTime100m, "result_mode_3.png", "sec", "%.3f"},
                          Case{kGameModeAll, "result_mode_1.png", "m", "%.2f"}}) {
        manager()->activeMode = c.mode;
        PLXGameResultLayer* panel = makePanel();
        EXPECT_TRUE(showsFrame(child(panel, 411), c.image)) << c.mode;
        EXPECT_EQ(child(panel, 411)->getPosition(), Utils::getCenterPos() + kit::Vec2(0.f, 139.f));
        EXPECT_EQ(panel->getScoreLabel()->getUnitStr(), c.unit);
        EXPECT_EQ(panel->getBestScoreLabel()->getFormatString(), c.format);
    }
}

TEST_F(ResultPanelTest, ResultButtonsSitByTheScreenHeightAndListContinueFirst) {
    PLXGameResultLayer* panel = makePanel();
    ASSERT_FALSE(host()->isTablet());
    ASSERT_EQ(panel->getButtons().size(), 3u);
    // The list runs from the top button down while the tags run from the bottom up. Continue, tag
    // 2, is at index 0 and y = -206 + 104 = -102; retry is at -154; mode select, tag 0, is last
    // and sits on the base -206.
    const int order[] = {2, 1, 0};
    const char* frames[] = {"cmm_btn_continue_ads_u.png", "cmm_btn_retry_st_u.png", "cmm_btn_mode_u.png"};
    for (size_t i = 0; i < 3; ++i) {
        kit::MenuItem* b = panel->getButtons().at(i);
        EXPECT_EQ(b->getTag(), order[i]);
        EXPECT_EQ(b->getPosition(), kit::Vec2(0.f, -206.f + 52.f * order[i]));
        EXPECT_TRUE(showsFrame(static_cast<kit::MenuItemSprite*>(b)->getNormalImage(), frames[i]));
    }
    EXPECT_EQ(menu(panel)->getPosition(), Utils::getCenterPos());
    // The times-left badge rests against the continue button's left side: half the button's
    // picture left of the menu's axis, at the button's height.
    kit::Node* badge = child(panel, 303);
    const kit::Size picture =
        kit::SpriteFrameCache::getInstance()->getSpriteFrameByName("cmm_btn_continue_ads_u.png")->getOriginalSize();
    ASSERT_GT(picture.width, 0.f);
    EXPECT_EQ(badge->getAnchorPoint(), kit::Vec2(1.f, 0.5f));
    EXPECT_EQ(badge->getPosition(), Utils::getCenterPos() + kit::Vec2(-picture.width / 2.f, -206.f + 104.f));

    // A squarer window (shorter than 480 points) is a tablet: the buttons sit higher.
    kit::Director::getInstance()->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, 900.f)));
    // 640 pixels across 320 points make two pixels a point, so 900 pixels are 450 points, under
    // the limit of 480.
    kit::Director::getInstance()->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
    ASSERT_TRUE(host()->isTablet());
    PLXGameResultLayer* tablet = PLXGameResultLayer::create();
    // Index 2 is the mode button, whose tag 0 adds no offset, so its height is the base itself.
    EXPECT_EQ(tablet->getButtons().at(2)->getPosition(), kit::Vec2(0.f, -168.f));
}

TEST_F(ResultPanelTest, ShareButtonOnlyWhereSharingIsOffered) {
    struct Case {
        bool sns;
        bool ios;
        const char* normal;
        const char* selected;
    };
    // On iOS the share button uses the same picture pressed and unpressed; elsewhere it has a
    // pressed one. Where sharing is off the menu 301 still exists but is empty, so a lookup by
    // that tag keeps working.
    for (const Case& c : {Case{true, false, "cmm_icon_share_and_u.png", "cmm_icon_share_and_d.png"},
                          Case{true, true, "cmm_icon_share_u.png", "cmm_icon_share_u.png"},
                          Case{false, false, nullptr, nullptr}}) {
        host()->settings.snsEnable = c.sns;
        host()->settings.ios = c.ios;
        PLXGameResultLayer* panel = makePanel();
        kit::Node* snsMenu = child(panel, 301);
        ASSERT_NE(snsMenu, nullptr);
        if (!c.normal) {
            EXPECT_TRUE(panel->getSnsButtons().empty());
            EXPECT_EQ(snsMenu->getChildrenCount(), 0u);
            EXPECT_EQ(panel->getButtons().size(), 3u);
            continue;
        }
        ASSERT_EQ(panel->getSnsButtons().size(), 1u);
        auto* share = static_cast<kit::MenuItemSprite*>(panel->getSnsButtons().at(0));
        EXPECT_EQ(share->getTag(), 311);
        EXPECT_EQ(share->getPosition(), kit::Vec2(118.f, 155.f));
        EXPECT_TRUE(showsFrame(share->getNormalImage(), c.normal));
        EXPECT_TRUE(showsFrame(share->getSelectedImage(), c.selected));
    }
}

// --- the reveal --------------------------------------------------------------------------

TEST_F(ResultPanelTest, TheVeryFirstPlayIsNotCelebrated) {
    // The last argument is the number of plays before this run. With 0 the run is play number 1,
    // and although its score is bound to be the best so far, it must not count as a new record.
    recordRun(kGameModeNormal, 150.0, 0);
    ASSERT_EQ(manager()->getPlayCount(), 1);
    PLXGameResultLayer* panel = makePanel();
    panel->showResult();
    EXPECT_FALSE(menuShown(panel));
    EXPECT_FALSE(panel->getIsNewRecord());
    runUntilButtons(panel);
    ASSERT_TRUE(menuShown(panel));
    // Another second after the buttons, so that a celebration starting late would be caught as
    // well.
    run(1.f);
    EXPECT_FALSE(child(panel, 414)->isVisible());
    EXPECT_EQ(child(panel, 2), nullptr);
    EXPECT_EQ(effectCount("game_handclap"), 0);
    EXPECT_EQ(panel->getScoreLabel()->getColor(), kit::Color3B(255, 255, 255));
}

TEST_F(ResultPanelTest, ANewBestCountsUpThenCelebrates) {
    recordRun(kGameModeNormal, 321.5, 3);
    PLXGameResultLayer* panel = makePanel();
    panel->showResult();
    // The flag is set by showResult and cleared once the celebration has run, which is why it
    // reads false again after the buttons appear.
    EXPECT_TRUE(panel->getIsNewRecord());
    EXPECT_TRUE(child(panel, 303)->isVisible() == false);
    const float seconds = runUntilButtons(panel);
    EXPECT_GT(seconds, 0.3f);  // the buttons waited for the count-up
    EXPECT_EQ(labelText(panel->getScoreLabel()), "321.50");
    EXPECT_FALSE(panel->getIsNewRecord());
    kit::Node* badge = child(panel, 414);
    EXPECT_TRUE(badge->isVisible());
    // It shrinks in from 1.5 to 0.9 over 0.2 s and settles at 1.0 over 0.1 s, fading in over 0.15 s.
    EXPECT_GE(badge->getScale(), 1.4f);
    // The badge starts together with the buttons, so right after the wait it is still near the
    // beginning of its 0.15 s fade.
    EXPECT_LT(badge->getOpacity(), 60);
    float smallest = badge->getScale();
    // At 60 frames a second, frame 4 (0.067 s) falls inside the fade and frame 10 (0.167 s) just
    // after it. The 24 frames last 0.4 s, longer than the 0.3 s of both scale steps, so the final
    // scale can be compared exactly.
    for (int i = 1; i <= 24; ++i) {
        frame();
        smallest = std::min(smallest, badge->getScale());
        if (i == 4) {
            EXPECT_GT(badge->getOpacity(), 0);
            EXPECT_LT(badge->getOpacity(), 255);
        }
        if (i == 10) {
            EXPECT_EQ(badge->getOpacity(), 255);
        }
    }
    // The smallest scale is read once a frame and may step past the turning point at 0.9, so the
    // upper bound leaves room; the lower bound shows that it does not shrink much further.
    EXPECT_GE(smallest, 0.895f);
    EXPECT_LE(smallest, 0.93f);
    EXPECT_FLOAT_EQ(badge->getScale(), 1.f);
    EXPECT_EQ(badge->getOpacity(), 255);
    const kit::Color3B record(255, 196, 255);
    for (ScoreLabelSprite* label : {panel->getScoreLabel(), panel->getBestScoreLabel()}) {
        EXPECT_EQ(label->getColor(), record);
        EXPECT_EQ(label->getUnitColor(), Utils::getColor(record, kit::Color3B(0, 0, 0), 0.1f));
    }
    struct Confetti {
        int tag;
        kit::Color4F colour;
        kit::Color4F variance;
    };
    // One system is yellow, the other pink, each with its own variance. Start and end colours are
    // equal, so a particle keeps its base colour for its whole life.
    for (const Confetti& c : {Confetti{2, kit::Color4F(1.f, 0.9f, 0.31f, 1.f), kit::Color4F(0.f, 0.f, 0.1f, 0.1f)},
                              Confetti{3, kit::Color4F(1.f, 0.39f, 0.63f, 1.f), kit::Color4F(0.f, 0.1f, 0.f, 0.1f)}}) {
        auto* system = dynamic_cast<kit::ParticleSystem*>(child(panel, c.tag));
        ASSERT_NE(system, nullptr) << c.tag;
        EXPECT_EQ(system->getZOrder(), c.tag);
        // The emitter stands 10 points above the top edge, so the confetti falls into view rather
        // than appearing in the middle of the screen.
        EXPECT_EQ(system->getPosition(), kit::Vec2(Utils::getCenterPos().x, Utils::getScreenSize().height + 10.f));
        EXPECT_EQ(system->getSourcePosition(), kit::Vec2(0.f, 0.f));
        EXPECT_EQ(system->getStartColor(), c.colour);
        EXPECT_EQ(system->getEndColor(), c.colour);
        EXPECT_EQ(system->getStartColorVar(), c.variance);
        EXPECT_GT(system->getParticleCount(), 0u);
    }
    EXPECT_EQ(effectCount("game_handclap"), 1);
    EXPECT_EQ(effectCount("game_rank"), 1);
}

TEST_F(ResultPanelTest, AScoreBelowTheBestIsNotCelebrated) {
    recordRun(kGameModeNormal, 400.0, 3);
    // The first run sets the best to 400; this one is stored as the latest score and leaves the
    // best alone.
    recordRun(kGameModeNormal, 120.0, 0);
    PLXGameResultLayer* panel = makePanel();
    panel->showResult();
    EXPECT_FALSE(panel->getIsNewRecord());
    runUntilButtons(panel);
    run(1.f);  // the best has further to count
    EXPECT_FALSE(child(panel, 414)->isVisible());
    EXPECT_EQ(labelText(panel->getBestScoreLabel()), "400.00");
    EXPECT_EQ(labelText(panel->getScoreLabel()), "120.00");
}

TEST_F(ResultPanelTest, ATimeAttackWithoutATimeShowsDashesAndTheButtonsAtOnce) {
    recordRun(kGameModeTime100m, 0.0, 4);
    PLXGameResultLayer* panel = makePanel();
    panel->showResult();
    // Checked before a single frame has run: without a time there is no count-up whose end could
    // bring up the buttons, so showResult has to show them itself.
    EXPECT_TRUE(menuShown(panel));
    // Dashes stand in for the digits of the three-decimal time format, and the dot stays.
    EXPECT_EQ(labelText(panel->getScoreLabel()), "-.---");
    EXPECT_FALSE(panel->getScoreLabel()->isScheduledCountUp());
    EXPECT_FALSE(item(panel, 2)->isVisible());
    EXPECT_FALSE(child(panel, 303)->isVisible());
    EXPECT_TRUE(item(panel, 0)->isVisible());
    EXPECT_TRUE(item(panel, 1)->isVisible());
    EXPECT_EQ(panel->getScoreLabel()->getColor(), kit::Color3B(185, 210, 179));
    EXPECT_EQ(panel->getBestScoreLabel()->getColor(), kit::Color3B(185, 210, 179));
    // No rank for a run without a time.
    EXPECT_EQ(dynamic_cast<kit::Sprite*>(child(panel, 413))->getSpriteFrame(), nullptr);
    // Two more seconds make sure that no delayed count-up replaces the dashes and no rank sound
    // follows.
    run(2.f);
    EXPECT_EQ(labelText(panel->getScoreLabel()), "-.---");
    EXPECT_EQ(effectCount("game_rank"), 0);
}

TEST_F(ResultPanelTest, ARunThatEndsAtZeroMetresStillReachesTheButtons) {
    // A score of 0 is a real distance in these modes, unlike in the time attack, so it reads 0.00
    // and not dashes. Counting from 0 to 0 takes no time, so the buttons must show within
    // showResult.
    for (GameMode mode : {kGameModeNormal, kGameModeHard}) {
        resetRecords();
        recordRun(mode, 0.0, 2);
        PLXGameResultLayer* panel = makePanel();
        panel->showResult();
        EXPECT_TRUE(menuShown(panel)) << mode;
        EXPECT_EQ(labelText(panel->getScoreLabel()), "0.00");
    }
}

TEST_F(ResultPanelTest, ContinueButtonAndBadgeRules) {
    struct Case {
        const char* name;
        GameMode mode;
        double score;
        bool video;
        bool continueUsed;
        bool shown;
    };
    // Continue needs at least 100 m, the limit included, in a distance mode, with videos enabled
    // and no continue used yet. The time attack case has a good time and videos on, so the mode
    // alone rules it out.
    const Case cases[] = {
        {"exactly_100_m", kGameModeNormal, 100.0, true, false, true},
        {"just_below_100_m", kGameModeNormal, 99.99, true, false, false},
        {"hard_mode", kGameModeHard, 250.0, true, false, true},
        {"time_attack", kGameModeTime100m, 25.0, true, false, false},
        {"videos_disabled", kGameModeNormal, 300.0, false, false, false},
        {"continue_used", kGameModeNormal, 300.0, true, true, false},
    };
    // Records and the video setting are set anew for each case, so a used continue or a disabled
    // video does not carry over to the next one.
    for (const Case& c : cases) {
        resetRecords();
        AppData::sharedInstance()->getAdsData()->setVideoEnable(c.video);
        recordRun(c.mode, c.score, 2);
        if (c.continueUsed) manager()->getContinueEt()->runContinue();
        PLXGameResultLayer* panel = makePanel();
        panel->showResult();
        runUntilButtons(panel);
        ASSERT_TRUE(menuShown(panel)) << c.name;
        EXPECT_EQ(item(panel, 2)->isVisible(), c.shown) << c.name;
        // The badge belongs to the continue button and must be visible exactly when the button is.
        EXPECT_EQ(child(panel, 303)->isVisible(), c.shown) << c.name;
    }
}

TEST_F(ResultPanelTest, TimesLeftBadgePopsInAndWigglesBackToItsPlace) {
    recordRun(kGameModeNormal, 150.0, 2);
    PLXGameResultLayer* panel = makePanel();
    kit::Node* badge = child(panel, 303);
    const kit::Vec2 rest = badge->getPosition();
    panel->showResult();
    runUntilButtons(panel);
    ASSERT_TRUE(badge->isVisible());
    // The pop starts one point to the right of the resting place and at scale 0, so the badge
    // counts as visible before anything can be seen of it.
    EXPECT_EQ(badge->getPosition(), rest + kit::Vec2(1.f, 0.f));
    EXPECT_FLOAT_EQ(badge->getScale(), 0.f);
    // Over 2.5 s: it waits 0.3 s, pops to 1.1 and settles at 1.0, waits 0.7 s more, then wiggles
    // 3 points right and back twice. The buttons pop to 1.1 and settle at 1.0 in 0.15 s.
    float badgeLargest = 0.f, buttonLargest = 0.f;
    float rightmost = badge->getPosition().x, leftmost = rightmost;
    for (int i = 1; i <= 150; ++i) {
        frame();
        const float t = i * result_test::kDt;
        badgeLargest = std::max(badgeLargest, badge->getScale());
        buttonLargest = std::max(buttonLargest, item(panel, 1)->getScale());
        rightmost = std::max(rightmost, badge->getPosition().x);
        leftmost = std::min(leftmost, badge->getPosition().x);
        // The limit lies a little under the 0.3 s wait, so rounding of the frame times cannot
        // decide the check.
        if (t < 0.28f) {
            EXPECT_FLOAT_EQ(badge->getScale(), 0.f) << t;
        }
        if (t < 1.1f) {
            EXPECT_FLOAT_EQ(badge->getPosition().x, rest.x + 1.f) << t;
        }
        if (i == 9) {  // 0.15 s
            for (int tag : {0, 1, 2}) EXPECT_NEAR(item(panel, tag)->getScale(), 1.f, 0.04f) << tag;
        }
        if (i == 30) {
            EXPECT_FLOAT_EQ(badge->getScale(), 1.f);
        }
    }
    // Frames can step over the peak of a pop, so the largest scale seen may stay a little below
    // 1.1; it must not go above it apart from rounding.
    EXPECT_GE(badgeLargest, 1.06f);
    EXPECT_LE(badgeLargest, 1.1f + 1e-4f);
    EXPECT_GE(buttonLargest, 1.06f);
    EXPECT_LE(buttonLargest, 1.1f + 1e-4f);
    // The wiggle adds 3 points to the starting offset of 1, so the farthest point is rest.x + 4;
    // 3.7 allows for a peak between two frames.
    EXPECT_GE(rightmost, rest.x + 3.7f);
    EXPECT_LE(rightmost, rest.x + 4.f + 1e-3f);
    EXPECT_GE(leftmost, rest.x + 1.f - 1e-3f);
    EXPECT_NEAR(badge->getPosition().x, rest.x + 1.f, 1e-3);
    EXPECT_FLOAT_EQ(badge->getPosition().y, rest.y);
    for (int tag : {0, 1, 2}) EXPECT_FLOAT_EQ(item(panel, tag)->getScale(), 1.f) << tag;

    // A second result (after a continue the badge is hidden; here the rules still allow it)
    // starts from the same place, not one point further.
    recordRun(kGameModeNormal, 160.0, 0);
    panel->showResult();
    runUntilButtons(panel);
    // The offset is added to the stored place, not to wherever the badge stands now. Otherwise a
    // second result would start at rest + 2 and each further one would drift on.
    EXPECT_EQ(badge->getPosition(), rest + kit::Vec2(1.f, 0.f));
}

TEST_F(ResultPanelTest, RankCodesAndTheRankImage) {
    struct Code {
        int rank;
        const char* code;
    };
    // Ranks 1 to 8 become the two-digit code 9 - rank, so rank 3 gives 06 and the best rank the
    // highest number. Whatever lies outside that range, 0 and -1 included, falls back to the
    // lowest code 01.
    for (const Code& c : {Code{1, "08"}, Code{2, "07"}, Code{3, "06"}, Code{4, "05"}, Code{5, "04"},
                          Code{6, "03"}, Code{7, "02"}, Code{8, "01"}, Code{0, "01"}, Code{-1, "01"}, Code{99, "01"}}) {
        EXPECT_STREQ(PLXGameResultLayer::getRankCode(c.rank), c.code) << c.rank;
    }
    struct Shown {
        GameMode mode;
        double score;
        const char* frame;
    };
    // Distances rank higher as they grow and times as they shrink: 18.5 s earns code 08 and 29.99
    // s code 02. Exactly 100 m already earns 02, while 99.99 m stays at 01.
    for (const Shown& s : {Shown{kGameModeNormal, 1000.0, "result_rank_08.png"},
                           Shown{kGameModeNormal, 100.0, "result_rank_02.png"},
                           Shown{kGameModeHard, 99.99, "result_rank_01.png"},
                           Shown{kGameModeTime100m, 18.5, "result_rank_08.png"},
                           Shown{kGameModeTime100m, 29.99, "result_rank_02.png"}}) {
        resetRecords();
        recordRun(s.mode, s.score, 1);
        PLXGameResultLayer* panel = makePanel();
        panel->showResult();
        auto* rank = static_cast<kit::Sprite*>(child(panel, 413));
        EXPECT_TRUE(showsFrame(rank, s.frame)) << s.score;
        EXPECT_FLOAT_EQ(rank->getScale(), 2.f);
        EXPECT_EQ(rank->getOpacity(), 0);
        // The effect counter runs on over the loop, so each case compares with its own starting
        // value. Taking it after showResult also shows that the sound comes later than the call.
        const int before = effectCount("game_rank");
        // Longer than the 0.2 s wait and the 0.25 s shrink together, 0.45 s, so the picture is at
        // rest.
        run(0.6f);
        EXPECT_FLOAT_EQ(rank->getScale(), 1.f);
        EXPECT_EQ(rank->getOpacity(), 255);
        EXPECT_EQ(effectCount("game_rank"), before + 1);
    }
}

TEST_F(ResultPanelTest, TheRankWaitsAFifthOfASecondThenPopsInAndSounds) {
    recordRun(kGameModeNormal, 450.0, 1);
    PLXGameResultLayer* panel = makePanel();
    panel->showResult();
    auto* rank = static_cast<kit::Sprite*>(child(panel, 413));
    EXPECT_TRUE(showsFrame(rank, "result_rank_04.png"));
    run(0.15f);  // still waiting
    EXPECT_FLOAT_EQ(rank->getScale(), 2.f);
    EXPECT_EQ(rank->getOpacity(), 0);
    run(0.2f);  // 0.35 s: faded in (0.1 s), still shrinking (0.25 s)
    EXPECT_EQ(rank->getOpacity(), 255);
    EXPECT_NE(rank->getScale(), 1.f);
    EXPECT_EQ(effectCount("game_rank"), 0);  // the sound follows the pop
    run(0.15f);  // 0.5 s
    EXPECT_FLOAT_EQ(rank->getScale(), 1.f);
    EXPECT_EQ(effectCount("game_rank"), 1);
}

TEST_F(ResultPanelTest, TheButtonsBringTheUnlocksOfTheRunAndSaveThem) {
    // A first best of 600 m opens the time attack and the hard mode, in that order, once the
    // buttons show, and the records are saved with both.
    recordRun(kGameModeNormal, 600.0, 1);
    PLXGameResultLayer* panel = makePanel();
    host()->clearCalls();
    kit::UserDefault* store = kit::UserDefault::getInstance();
    // Blanked after the run was recorded, so whatever is found under the key later was written by
    // the reveal.
    store->setStringForKey(PLXGameManager::kKeyAppData, "");
    panel->showResult();
    // showResult alone neither announces nor marks an unlock; both wait until the buttons show.
    EXPECT_TRUE(host()->callsNamed("showDialog1").empty());
    EXPECT_FALSE(manager()->commonEt->isOver100m);
    runUntilButtons(panel);
    const auto dialogs = host()->callsNamed("showDialog1");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].args[1], LocalizedString("STR_MODE_RELEASE_TIME", nullptr));
    EXPECT_EQ(dialogs[1].args[1], LocalizedString("STR_MODE_RELEASE_SCORE_HARD", nullptr));
    EXPECT_TRUE(manager()->commonEt->isOver100m);
    EXPECT_TRUE(manager()->commonEt->isOver500m);
    const std::string saved = store->getStringForKey(PLXGameManager::kKeyAppData, "");
    EXPECT_NE(saved.find("\"isOver100m\":true"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"isOver500m\":true"), std::string::npos) << saved;
    // Nothing new to unlock: no dialog and no save.
    store->setStringForKey(PLXGameManager::kKeyAppData, "");
    host()->clearCalls();
    // Called directly to repeat the last step of the reveal. Both flags are set by now, so it must
    // stay silent and leave the blanked key untouched.
    panel->showButton();
    EXPECT_TRUE(host()->callsNamed("showDialog1").empty());
    EXPECT_EQ(store->getStringForKey(PLXGameManager::kKeyAppData, ""), "");
}

TEST_F(ResultPanelTest, ReviewPromptOnceFromTheTwentiethPlay) {
    struct Case {
        int earlierPlays;
        bool prompted;
    };
    // With the run itself added, 18 earlier plays make this the 19th play and 19 make it the 20th,
    // one on each side of the limit.
    for (const Case& c : {Case{18, false}, Case{19, true}}) {
        resetRecords();
        host()->clearCalls();
        recordRun(kGameModeNormal, 200.0 + c.earlierPlays, c.earlierPlays);
        manager()->commonEt->isOver100m = true;  // no unlock, so no save of its own
        kit::UserDefault::getInstance()->setStringForKey(PLXGameManager::kKeyAppData, "");
        PLXGameResultLayer* panel = makePanel();
        panel->showResult();
        runUntilButtons(panel);
        EXPECT_EQ(host()->callsNamed("showReviewView").size(), c.prompted ? 1u : 0u) << c.earlierPlays;
        EXPECT_EQ(manager()->commonEt->isReview, c.prompted);
        // The prompt is remembered in the saved records.
        const std::string saved = kit::UserDefault::getInstance()->getStringForKey(PLXGameManager::kKeyAppData, "");
        // With the unlock flag already set and the key blanked, a save found here can come only
        // from the prompt, so the 19th play must leave none.
        EXPECT_EQ(saved.find("\"isReview\":true") != std::string::npos, c.prompted) << saved;
        // The next new best is the 20th play or later: asked now if not asked before, never twice.
        recordRun(kGameModeNormal, 500.0, 0);
        panel->showResult();
        runUntilButtons(panel);
        // The count covers both results of a case. After 18 earlier plays the first result gives 0
        // and the second 1; after 19 it is 1 and then 0. Either way the total is 1.
        EXPECT_EQ(host()->callsNamed("showReviewView").size(), 1u) << c.earlierPlays;
        EXPECT_TRUE(manager()->commonEt->isReview);
    }
}

TEST_F(ResultPanelTest, ASecondResultResetsTheScoreAndKeepsAnUnchangedBest) {
    recordRun(kGameModeNormal, 250.0, 2);
    PLXGameResultLayer* panel = makePanel();
    panel->showResult();
    runUntilButtons(panel);
    // The first result was a celebrated best, so there is confetti that the second result has to
    // remove.
    ASSERT_NE(child(panel, 2), nullptr);
    // After a continue the scene hides the panel; the next result of the run is lower.
    recordRun(kGameModeNormal, 180.0, 0);
    panel->showResult();
    EXPECT_EQ(child(panel, 2), nullptr);
    EXPECT_EQ(child(panel, 3), nullptr);
    EXPECT_FALSE(menuShown(panel));
    // The new score counts up again, while the best is still 250 and keeps its digits: running it
    // again would suggest that it had changed.
    EXPECT_TRUE(panel->getScoreLabel()->isScheduledCountUp());
    EXPECT_FALSE(panel->getBestScoreLabel()->isScheduledCountUp());
    EXPECT_EQ(labelText(panel->getBestScoreLabel()), "250.00");
    EXPECT_EQ(panel->getScoreLabel()->getColor(), kit::Color3B(255, 255, 255));
    EXPECT_TRUE(child(panel, 414)->isVisible());  // the badge stays once shown
    runUntilButtons(panel);
    EXPECT_EQ(labelText(panel->getScoreLabel()), "180.00");
}

TEST_F(ResultPanelTest, ShowAndHideButtonsScaleBothLists) {
    PLXGameResultLayer* panel = makePanel();
    // No result has been shown here. The two methods are called directly, so the scales depend on
    // nothing but them.
    panel->hideBtns();
    for (kit::MenuItem* b : panel->getButtons()) EXPECT_FLOAT_EQ(b->getScale(), 0.f);
    for (kit::MenuItem* b : panel->getSnsButtons()) EXPECT_FLOAT_EQ(b->getScale(), 0.f);
    panel->onShowResultEnded();
    // One frame is about 0.017 s, less than the 0.06 s delay of the third button, so the stagger
    // is visible at this point.
    frame();
    // The third button of a list starts 0.06 s after the first.
    EXPECT_GT(panel->getButtons().at(0)->getScale(), 0.f);
    EXPECT_FLOAT_EQ(panel->getButtons().at(2)->getScale(), 0.f);
    run(0.4f);
    for (kit::MenuItem* b : panel->getButtons()) EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    for (kit::MenuItem* b : panel->getSnsButtons()) EXPECT_FLOAT_EQ(b->getScale(), 1.f);
}

// --- share -------------------------------------------------------------------------------

TEST_F(ResultPanelTest, ShareWithoutAScreenshotPostsTheTextAloneAndSaysSo) {
    recordRun(kGameModeNormal, 150.0, 2);
    PLXGameResultLayer* panel = makePanel();
    panel->showResult();
    runUntilButtons(panel);
    // Taken before the tap, so the posted text is compared with what the records gave at that
    // moment.
    const std::string comment = manager()->getScoreComment(true, true);
    host()->clearCalls();
    // The capture has to exist before the tap to catch the message logged during it.
    kit::ScopedLogCapture log;
    // No GL here: the screenshot cannot be written and saveScreenShot answers "".
    panel->onSnsTapped(panel->getSnsButtons().at(0));
    ASSERT_EQ(host()->callsNamed("saveScreenShot").size(), 1u);
    const auto posts = host()->callsNamed("postSns");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].args[0], comment);
    EXPECT_EQ(posts[0].args[1], "");
    EXPECT_TRUE(log.contains("no screenshot"));
    // The event is the last call to the host, so it is sent after the post, even though there was
    // no picture.
    EXPECT_EQ(host()->callTexts().back(), "sendAnalyticsEvent(Sns, Click, Sns, 0)");
    // Everything is back as it was.
    EXPECT_TRUE(menuShown(panel));
    EXPECT_TRUE(child(panel, 301)->isVisible());
    // The badge was visible because 150 m allows a continue; sharing hides it for the picture and
    // must bring it back.
    EXPECT_TRUE(child(panel, 303)->isVisible());
    EXPECT_FALSE(child(panel, 501)->isVisible());
    EXPECT_EQ(effectCount("cmm_select"), 1);
}

// --- buttons into the play scene ----------------------------------------------------------

class ResultPanelSceneTest : public ResultPanelTest {
protected:
    // The shared play scene is static and would outlive the test, so it is dropped before the base
    // class takes down what the scene stands on.
    void TearDown() override {
        PLXGameScene::clearSharedInstance();
        ResultPanelTest::TearDown();
    }
    // A play scene on the stage with a shown result panel of its own.
    PLXGameResultLayer* sceneWithResult(double score) {
        // The run is recorded before the scene is created, and showResult is called once the scene
        // is running. The returned panel belongs to the scene, so a test that needs it after the
        // scene has gone must retain it.
        recordRun(kGameModeNormal, score, 2);
        PLXGameScene* scene = PLXGameScene::createSharedInstance();
        EXPECT_NE(scene, nullptr);
        PLXGameResultLayer* panel = scene->getResultLayer();
        if (!panel) {  // until the play scene builds its own panel
            panel = PLXGameResultLayer::create();
            scene->addChild(panel, 5, 5);
            panel->scene = scene;
        }
        kit::Director::getInstance()->runWithScene(scene);
        frames(2);
        // In the play scene the panel is shown by the scene, so the test has to make it visible
        // itself.
        panel->setVisible(true);
        panel->showResult();
        runUntilButtons(panel);
        return panel;
    }
};

TEST_F(ResultPanelSceneTest, RetryTappedOnItsPictureBuildsOneNewScene) {
    PLXGameResultLayer* panel = sceneWithResult(150.0);
    PLXGameScene* first = PLXGameScene::sharedInstance();
    // The tap goes to the button's picture through the view. The 0.3 s cover the 0.15 s pop, so
    // the picture has its full size by then.
    run(0.3f);  // the buttons have popped in
    tap(centreOf(item(panel, 1)));
    EXPECT_EQ(effectCount("cmm_select"), 1);
    PLXGameScene* second = PLXGameScene::sharedInstance();
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->isSceneChanging);
    // The old panel is still on the stage, since no frame has run since the first tap. The second
    // tap must neither build a third scene nor, as the first one did, change the shared instance.
    tap(centreOf(item(panel, 1)));
    EXPECT_EQ(PLXGameScene::sharedInstance(), second);
}

TEST_F(ResultPanelSceneTest, ContinueAsksAboutTheVideo) {
    PLXGameResultLayer* panel = sceneWithResult(150.0);
    host()->clearCalls();
    // Calls the handler directly, so this checks what the tag leads to and not whether the touch
    // finds the button.
    panel->onItemTapped(item(panel, 2));
    const auto dialogs = host()->callsNamed("showDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].args.back(), "101");
    // A tag of no button only sounds.
    kit::MenuItem* stray = kit::MenuItem::create(nullptr);
    // 7 matches none of the button tags 0, 1 and 2.
    stray->setTag(7);
    host()->clearCalls();
    panel->onItemTapped(stray);
    EXPECT_TRUE(host()->callsNamed("showDialog").empty());
    // Two taps, two sounds: clearing the host's calls does not reset the effect counter.
    EXPECT_EQ(effectCount("cmm_select"), 2);
}

TEST_F(ResultPanelSceneTest, ModeLeavesTheScene) {
    PLXGameResultLayer* panel = sceneWithResult(150.0);
    PLXGameScene* scene = PLXGameScene::sharedInstance();
    panel->onItemTapped(item(panel, 0));
    EXPECT_TRUE(scene->isSceneChanging);
    // Read before another frame runs, while the replacement is still waiting to take over.
    EXPECT_NE(kit::Director::getInstance()->getNextScene(), nullptr);
}

TEST_F(ResultPanelSceneTest, AFinishedPlaySceneAndItsPanelAreDestroyed) {
    PLXGameResultLayer* panel = sceneWithResult(150.0);
    PLXGameScene* first = PLXGameScene::sharedInstance();
    // Both are retained so that they can still be read after the director has let the scene go.
    // Without this the checks below would use destroyed objects.
    first->retain();
    panel->retain();
    panel->onItemTapped(item(panel, 1));  // retry: a new play scene replaces this one
    run(0.5f);                             // the cross-fade ends; the old scene has left
    EXPECT_NE(kit::Director::getInstance()->getRunningScene(), first);
    EXPECT_EQ(first->getReferenceCount(), 1u);  // only this test holds it
    // The count was 1, so this destroys the scene and drops its hold on the panel. A panel count
    // of 1 then means that no label, action or callback still keeps the panel alive.
    first->release();                            // gone, and its children with it ...
    EXPECT_EQ(panel->getReferenceCount(), 1u);  // ... the panel too: its label holds no reference
    // The delegate was cleared when the panel left the stage, so the label holds no pointer to a
    // panel about to be destroyed.
    EXPECT_EQ(panel->getScoreLabel()->getDelegate(), nullptr);
    panel->release();
}

// --- life --------------------------------------------------------------------------------

TEST_F(ResultPanelTest, APanelIsDestroyedWithItsScene) {
    recordRun(kGameModeNormal, 150.0, 2);
    {
        // A scene of its own, because the test replaces it and then expects everything in it to
        // go.
        kit::Scene* scene = kit::Scene::create();
        TrackedPanel* panel = TrackedPanel::create();
        scene->addChild(panel, 5, 5);
        kit::Director::getInstance()->runWithScene(scene);
        frame();
        // The label points back to the panel that owns it. Were that pointer a counted reference,
        // the two would keep each other alive and the count at the end would stay at 1.
        ASSERT_EQ(panel->getScoreLabel()->getDelegate(), panel);
        panel->showResult();  // a count-up in progress when the scene goes
        frames(3);
        ASSERT_EQ(TrackedPanel::alive, 1);
        // The replacement comes with the count-up still running, so its scheduled callback must
        // not hold the panel either. The frames after it let the old scene leave and pending
        // releases happen.
        kit::Director::getInstance()->replaceScene(kit::Scene::create());
        frames(3);
    }
    EXPECT_EQ(TrackedPanel::alive, 0);
}

TEST_F(ResultPanelTest, APanelBackOnTheStageIsTheDelegateAgain) {
    PLXGameResultLayer* panel = makePanel();
    // Without this the removal would give up the last reference and destroy the panel before it
    // could return.
    panel->retain();
    panel->removeFromParentAndCleanup(false);
    // Leaving the stage clears the delegate even though the panel lives on. It must be set again
    // on entering, or the end of a later count-up would no longer bring up the buttons.
    EXPECT_EQ(panel->getScoreLabel()->getDelegate(), nullptr);
    stage()->addChild(panel);
    EXPECT_EQ(panel->getScoreLabel()->getDelegate(), panel);
    // Gives back the test's own reference; from here the stage alone holds the panel.
    panel->release();
}

}  // namespace
