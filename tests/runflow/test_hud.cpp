// The head-up display of a run: its labels, badge and buttons by mode, the touch rule of the jump
// area, the banners with their waits and callbacks, pause and continue, and the back key in each
// state of the run.
#include "runflow_scene_fixture.h"

#include "Parts/ScoreLabelSprite.h"
#include "Parts/ScoreNumberSprite.h"
#include "Scenes/PLXGameInfoLayer.h"

#include "base/log.h"
#include "core/gl_view.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"
#include "nodes/menu.h"
#include "nodes/sprite.h"
#include "nodes/sprite_frame_cache.h"
#include "skeleton/skeleton_animation.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace runflow_test {
namespace {

// Drives a play scene from the outside and reads back what the display did with it. Input comes as
// fingers and back keys through the view or as direct calls on the scene and the display; the
// results are read from the display's child nodes, the field's flags, the captured log and the
// recorded system and audio calls. The display catches up with the field as frames pass, so a test
// that writes a score or time runs frames before it reads the labels. Recorded calls pile up
// during a test, which is why some tests clear them or note a count first.
constexpr float kH = 568.f;  // the fixture's window height, design points

/// A touch handler below the display (priority 10): what the display leaves, it gets.
class Probe : public kit::TouchDelegate {
public:
    // Returning true claims the touch, so its end is routed here too. The count is a running total
    // that is not reset: tests compare it with the number of touches the display has let through
    // so far.
    bool onTouchBegan(kit::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class HudTest : public SceneTest {
protected:
    // The log sink captures this fixture and the dispatcher holds a pointer to its probe member,
    // so both are undone before the fixture is destroyed. This runs after every test of the
    // fixture, including those that installed neither.
    void TearDown() override {
        kit::setLogSink(nullptr);
        kit::Director::getInstance()->getTouchDispatcher()->removeDelegate(&probe);
        SceneTest::TearDown();
    }

    PLXGameInfoLayer* hud() const { return scene->getInfoLayer(); }
    kit::Node* jumpUp() const { return hud()->getChildByTag(kGameInfoTagJumpUp); }
    kit::Node* jumpDown() const { return hud()->getChildByTag(kGameInfoTagJumpDown); }
    // Null when no child carries the banner tag or when that child is not a skeleton. The two text
    // helpers below turn this into "(none)", so a missing banner fails a comparison with a
    // readable message instead of dereferencing null.
    kit::SkeletonAnimation* banner() const {
        return dynamic_cast<kit::SkeletonAnimation*>(hud()->getChildByTag(kGameInfoTagBanner));
    }
    std::string bannerAnimation() const { return banner() ? banner()->getCurrentAnimationName(0) : "(none)"; }
    std::string bannerFile() const { return banner() ? banner()->getSkeletonData().name : "(none)"; }
    /// The scene has gone on to the result (onGameoverEnded asks for the banner at once).
    bool resultShown() const { return !os()->callsNamed("showBanner").empty(); }

    /// Fingers through the view, at design points (the view gets window pixels, y down).
    void down(int id, float y, float x = 160.f) { send(&kit::GLView::handleTouchesBegin, id, x, y); }
    // The height matters little for an end or a cancel, hence the defaults; the id is what ties it
    // to the finger that went down.
    void up(int id, float y = 100.f, float x = 160.f) { send(&kit::GLView::handleTouchesEnd, id, x, y); }
    void cancel(int id, float y = 100.f, float x = 160.f) { send(&kit::GLView::handleTouchesCancel, id, x, y); }
    // Sends one finger through the given view handler, turning design points (y up) into window
    // pixels (y down, two per point). The point (160, 150) becomes the pixel (320, 836), since
    // (568 - 150) * 2 = 836.
    void send(void (kit::GLView::*fn)(int, const int[], const float[], const float[]), int id, float x, float y) {
        const float px = x * 2.f, py = (kH - y) * 2.f;
        (kit::Director::getInstance()->getOpenGLView()->*fn)(1, &id, &px, &py);
    }
    void installProbe() { kit::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&probe, 10, true); }

    void captureLog() {
        kit::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // Matches a part of a line, so any prefix or suffix the logger adds does not matter.
    bool logged(const std::string& text) const {
        for (const std::string& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Counts every matching effect since the calls were last cleared, by a part of the file name.
    // Compare it with a count taken before the action, not with a fixed number.
    int effects(const std::string& file) const {
        int n = 0;
        for (const auto& call : audio->calls())
            if (call.name == "playEffect" && call.file.find(file) != std::string::npos) ++n;
        return n;
    }
    /// The sprite child of the display that shows frame, or null.
    kit::Sprite* childShowing(const char* frame) const {
        // A name missing from the frame cache gives a null frame, and the search then ends in null
        // like a frame that no child shows.
        kit::SpriteFrame* f = kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        for (kit::Node* child : hud()->getChildren()) {
            auto* sprite = dynamic_cast<kit::Sprite*>(child);
            if (sprite && f && sprite->isFrameDisplayed(f)) return sprite;
        }
        return nullptr;
    }

    Probe probe;
    std::vector<std::string> logLines;
};

// --- labels, badge and buttons ---------------------------------------------------------------

struct ModeCase {
    // Also the suffix of the test's name, so it must be unique in the suite and consist of
    // letters, digits and underscores.
    const char* name;
    GameMode mode;
    const char* unit;
    const char* format;
    // The unit colour is nine tenths of each channel, rounded down: 255 gives 229 (229.5), 185
    // gives 166 (166.5), 210 gives 189 and 179 gives 161 (161.1).
    kit::Color3B colour, unitColour;  // the unit 10 % towards black
    const char* badge;
    bool heightLabel;
};
// GoogleTest finds this by argument lookup and prints the case's name; without it a failing case
// would be shown as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
class HudModeTest : public HudTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(HudModeTest, LabelsAndBadgeFollowTheMode) {
    const ModeCase& c = GetParam();
    // With false the scene is left loading, which is enough here: the labels and the badge are
    // already in place before play begins.
    startScene(c.mode, false);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->scene, scene);
    EXPECT_EQ(hud()->mainLayer, field());
    ScoreLabelSprite* label = hud()->getMainLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getZOrder(), 2);
    EXPECT_TRUE(label->getIsStroke());
    EXPECT_EQ(label->getUnitStr(), c.unit);
    EXPECT_EQ(label->getUnit(), kScoreLabelUnitRight);
    EXPECT_EQ(label->getFormatString(), c.format);
    EXPECT_EQ(label->getColor(), c.colour);
    EXPECT_EQ(label->getUnitColor(), c.unitColour);
    EXPECT_EQ(label->getAnchorPoint(), kit::Vec2(1.f, 0.f));
    // That is (309, 515). The anchor is the lower right corner, so a longer number grows to the
    // left and keeps its right edge.
    EXPECT_EQ(label->getPosition(), kit::Vec2(160.f + 149.f, kH - 53.f));

    ScoreLabelSprite* height = hud()->getHeightLabel();
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->getZOrder(), 3);
    EXPECT_EQ(height->isVisible(), c.heightLabel);
    EXPECT_TRUE(height->getIsStroke());
    EXPECT_EQ(height->getUnitStr(), "m");
    EXPECT_EQ(height->getFormatString(), "%.2f");
    EXPECT_EQ(height->getColor(), kit::Color3B(255, 255, 255));
    EXPECT_EQ(height->getUnitColor(), kit::Color3B(255, 255, 255));
    EXPECT_FLOAT_EQ(height->getScale(), 0.5f);
    EXPECT_EQ(height->getPosition(), label->getPosition() + kit::Vec2(-1.f, -25.f));

    kit::Sprite* badge = childShowing(c.badge);
    ASSERT_NE(badge, nullptr) << c.badge;
    EXPECT_EQ(badge->getAnchorPoint(), kit::Vec2(1.f, 1.f));
    // The anchor is the upper right corner, so the badge hangs from y = 515 + 48 = 563, 5 points
    // below the top of the window, and shares the label's right edge.
    EXPECT_EQ(badge->getPosition(), label->getPosition() + kit::Vec2(0.f, 48.f));
}

// The last mode stands for a value with no look of its own: it is expected to fall back to the
// unit, colours and badge of the normal mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, HudModeTest,
    ::testing::Values(
        ModeCase{"normal", kGameModeNormal, "m", "%.2f", {255, 255, 255}, {229, 229, 229}, "game_mode_1.png", false},
        ModeCase{"hard", kGameModeHard, "m", "%.2f", {255, 255, 255}, {229, 229, 229}, "game_mode_2.png", false},
        ModeCase{"time", kGameModeTime100m, "sec", "%.3f", {185, 210, 179}, {166, 189, 161}, "game_mode_3.png", true},
        ModeCase{"other", kGameModeAll, "m", "%.2f", {255, 255, 255}, {229, 229, 229}, "game_mode_1.png", false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(HudTest, ButtonsSitAtTheSafeAreaEdges) {
    // The insets are set before the scene starts, so that the display is laid out with them. The
    // top one moves the label and the pause menu down by 20, the menu to y = 568 - 10 - 20 = 538;
    // the bottom one lifts the jump button to 24.
    os()->settings.overrideInsets = true;
    os()->settings.insets.top = 20.f;
    os()->settings.insets.bottom = 24.f;
    startScene(kGameModeNormal, false);
    EXPECT_EQ(jumpUp()->getPosition(), kit::Vec2(160.f, 24.f));
    EXPECT_EQ(jumpUp()->getAnchorPoint(), kit::Vec2(0.5f, 0.f));
    EXPECT_EQ(jumpDown()->getPosition(), jumpUp()->getPosition());
    EXPECT_EQ(jumpDown()->getAnchorPoint(), jumpUp()->getAnchorPoint());
    EXPECT_TRUE(jumpUp()->isVisible());
    EXPECT_FALSE(jumpDown()->isVisible());
    EXPECT_EQ(hud()->getMainLabel()->getPosition(), kit::Vec2(309.f, kH - 53.f - 20.f));
    kit::Node* menu = hud()->getChildByTag(kGameInfoTagPauseMenu);
    ASSERT_NE(dynamic_cast<kit::Menu*>(menu), nullptr);
    EXPECT_EQ(menu->getPosition(), kit::Vec2(10.f, kH - 10.f - 20.f));
    ASSERT_NE(menu->getChildByTag(kGameInfoTagPauseItem), nullptr);
    EXPECT_EQ(menu->getChildByTag(kGameInfoTagPauseItem)->getAnchorPoint(), kit::Vec2(0.f, 1.f));
}

TEST_F(HudTest, TheHeightCountsUp) {
    startScene(kGameModeNormal);
    field()->score = 50.0;
    frames(2);  // one 0.03 s refresh
    // The label's value is the target and jumps to 50 at the refresh; the show value is what is
    // drawn and runs after it.
    EXPECT_DOUBLE_EQ(hud()->shownHeight, 50.0);
    EXPECT_DOUBLE_EQ(hud()->getMainLabel()->getValue(), 50.0);
    EXPECT_LT(hud()->getMainLabel()->getShowValue(), 50.0);  // counting up
    seconds(3.f);
    EXPECT_DOUBLE_EQ(hud()->getMainLabel()->getShowValue(), 50.0);
}

// How the pictures of a label stand: "" when each one's ink (its picture less the transparent
// margins, at the size it is drawn) ends where its left neighbour's begins; else the first fault.
// The rule lets the margins of two pictures of different scales (the point and the digits, the
// unit and the decimals) meet a fraction of a margin apart: 0.2 of a margin, here 0.8.
std::string labelSpacingFault(ScoreLabelSprite* label, bool* enlarged) {
    // Reports the first fault from the left, or "" for none; with fewer than two visible pictures
    // there is nothing to compare. The flag is only ever set here, never cleared, so a caller can
    // gather it over several frames and must reset it before a new question.
    struct Part {
        float left, right;
    };
    std::vector<Part> inks;
    std::vector<ScorePartSprite*> shown;
    if (label->getUnitPart()->isVisible()) shown.push_back(label->getUnitPart());
    for (ScoreNumberSprite* part : label->getParts())
        if (part->isVisible()) shown.push_back(part);
    for (ScorePartSprite* part : shown) {
        // Half the ink's width as drawn, measured from the picture's position as its middle. A
        // picture 40 wide with a margin of 4 has an ink of 32: at scale 0.5 it reaches 8 to each
        // side, and at 1.2 times that scale 9.6.
        const float half = (part->getContentSize().width / 2.f - label->getMargin()) * part->getScaleX();
        inks.push_back({part->getPosition().x - half, part->getPosition().x + half});
        if (part->getScaleX() > part->getBaseScale() + 0.1f) *enlarged = true;
    }
    // The pictures were gathered with the unit first, although it stands on the right, so they
    // must be put in order before neighbours can be compared. The numbers in the messages count
    // from 0 at the left.
    std::sort(inks.begin(), inks.end(), [](const Part& a, const Part& b) { return a.left < b.left; });
    // A little wider than the 0.2 of a margin that the rule allows: where that is 0.8 the margin
    // is 4 and the slack 1.
    const float slack = label->getMargin() * 0.25f;
    for (size_t i = 1; i < inks.size(); ++i) {
        const float gap = inks[i].left - inks[i - 1].right;
        if (gap < -slack) return "picture " + std::to_string(i) + " overlaps its left neighbour by " + std::to_string(-gap);
        if (gap > slack) return "a gap of " + std::to_string(gap) + " left of picture " + std::to_string(i);
    }
    return "";
}

// While the height counts up its digits are drawn enlarged (1.2 times): each takes the room it is
// drawn at, so none overlaps its neighbour and the point is not squeezed; shrunk back, they close up.
TEST_F(HudTest, TheDigitsTakeTheRoomTheyAreDrawnAtWhileTheHeightCounts) {
    startScene(kGameModeNormal);
    ScoreLabelSprite* label = hud()->getMainLabel();
    field()->score = 15.64;
    bool enlarged = false;
    // The spacing must hold in each of these frames, but the flag needs only one of them to have
    // drawn a digit enlarged. Without that check the loop could pass without meeting the case it
    // is for.
    for (int f = 0; f < 40; ++f) {
        frame();
        EXPECT_EQ(labelSpacingFault(label, &enlarged), "") << "frame " << f << ", showing " << label->getShowValue();
    }
    EXPECT_TRUE(enlarged) << "the digits were never drawn enlarged";
    seconds(3.f);
    ASSERT_DOUBLE_EQ(label->getShowValue(), 15.64);
    enlarged = false;
    EXPECT_EQ(labelSpacingFault(label, &enlarged), "") << "at rest";
    EXPECT_FALSE(enlarged);
}

TEST_F(HudTest, TheTimeAttackShowsItsTimeAtOnceAndNeverBeyond100WhileItsHeightCountsUp) {
    startScene(kGameModeTime100m);
    // 42.5, 37 and 100.25 have exact binary forms, so the float play time can be compared as a
    // double without a rounding error.
    field()->playTime = 42.5f;
    field()->score = 37.0;
    frames(2);
    EXPECT_DOUBLE_EQ(hud()->getMainLabel()->getValue(), 42.5);
    EXPECT_DOUBLE_EQ(hud()->getMainLabel()->getShowValue(), 42.5);  // no count-up
    EXPECT_DOUBLE_EQ(hud()->getHeightLabel()->getValue(), 37.0);
    EXPECT_LT(hud()->getHeightLabel()->getShowValue(), 37.0);       // the height counts up
    field()->playTime = 100.25f;
    frames(2);
    EXPECT_DOUBLE_EQ(hud()->getMainLabel()->getShowValue(), 100.0);
    seconds(3.f);
    EXPECT_DOUBLE_EQ(hud()->getHeightLabel()->getShowValue(), 37.0);
}

TEST_F(HudTest, JumpButtonIsHalfTransparentWhileThePlayerIsLowOnTheScreen) {
    startScene(kGameModeNormal);
    field()->isDownArea = true;
    frames(2);
    // Both buttons are checked although only one is visible: the hidden one must already have the
    // right opacity when a press swaps them.
    EXPECT_EQ(jumpUp()->getOpacity(), 128);
    EXPECT_EQ(jumpDown()->getOpacity(), 128);
    field()->isDownArea = false;
    frames(2);
    EXPECT_EQ(jumpUp()->getOpacity(), 255);
    EXPECT_EQ(jumpDown()->getOpacity(), 255);
}

// --- the touch rule --------------------------------------------------------------------------

TEST_F(HudTest, ATouchAtMost150PointsUpStartsTheRunAndJumpsAboveItIsPassedOn) {
    startScene(kGameModeNormal);
    installProbe();
    ASSERT_NE(banner(), nullptr);  // the start banner is up: touches already count

    // Half a point above the limit is one window pixel: 150.5 arrives as y = 835 and 150 as y =
    // 836, so the two touches test the edge as closely as the screen can express it.
    down(1, 150.5f);
    EXPECT_EQ(probe.began, 1);  // not the display's: the handlers below get it
    EXPECT_FALSE(field()->getIsStart());
    EXPECT_FALSE(field()->isJump);
    EXPECT_FALSE(hud()->isJumpHeld);
    up(1, 150.5f);

    down(2, 150.f);
    EXPECT_EQ(probe.began, 1);  // claimed and swallowed
    EXPECT_TRUE(field()->getIsStart());
    EXPECT_TRUE(field()->isJump);
    EXPECT_TRUE(hud()->isJumpHeld);
    EXPECT_FALSE(jumpUp()->isVisible());
    EXPECT_TRUE(jumpDown()->isVisible());
    frame();
    // The jump flag is a request that the field takes up and clears in its next frame. It has to
    // be clear here, or the check on the second finger would see the first one's jump.
    EXPECT_FALSE(field()->isJump);  // the field's loop has done the kick

    down(3, 20.f, 40.f);  // a second finger while the first is down
    EXPECT_FALSE(field()->isJump);
    // The display holds one jump touch at a time and does not claim another, so the second finger
    // reaches the probe even though it is inside the jump area.
    EXPECT_EQ(probe.began, 2);
    up(3, 20.f, 40.f);
    EXPECT_TRUE(hud()->isJumpHeld);  // only the jump touch's own end releases the button

    up(2, 150.f);
    EXPECT_FALSE(hud()->isJumpHeld);
    EXPECT_TRUE(jumpUp()->isVisible());
    EXPECT_FALSE(jumpDown()->isVisible());

    down(4, 0.f);
    EXPECT_TRUE(field()->isJump);
    // A cancelled touch must release the button just as an ended one does, or it would stay
    // pressed with no finger on it.
    cancel(4, 0.f);
    EXPECT_FALSE(hud()->isJumpHeld);
    EXPECT_TRUE(jumpUp()->isVisible());
}

TEST_F(HudTest, TouchesOutsidePlayAreRefused) {
    startScene(kGameModeNormal, false);
    installProbe();
    down(1, 10.f);  // still loading
    EXPECT_EQ(probe.began, 1);
    EXPECT_FALSE(field()->getIsStart());
    up(1, 10.f);

    // Time enough for the loading to end, so that the next touch is refused because of the pause
    // and not because of the loading.
    seconds(0.3f);
    ASSERT_EQ(scene->gameState, kGameStatePlaying);
    scene->onPause();
    down(2, 10.f);
    EXPECT_EQ(probe.began, 2);
    EXPECT_FALSE(field()->getIsStart());
    up(2, 10.f);

    scene->onResume();  // starts the field: paused before its first touch
    frame();
    scene->onGameover();
    ASSERT_EQ(scene->gameState, kGameStateOver);
    // Cleared by hand so that the check after the touch sees only what that touch did, not a jump
    // left from starting the field.
    field()->isJump = false;
    down(3, 10.f);
    EXPECT_EQ(probe.began, 3);
    EXPECT_FALSE(field()->isJump);
    EXPECT_FALSE(hud()->isJumpHeld);
}

TEST_F(HudTest, ContinueReleasesAHeldJumpButton) {
    startScene(kGameModeNormal);
    down(1, 50.f);
    ASSERT_TRUE(hud()->isJumpHeld);
    // The first finger gets no end event in this test, so the release can only come from the
    // continue itself.
    hud()->continueGame();
    EXPECT_FALSE(hud()->isJumpHeld);
    EXPECT_TRUE(jumpUp()->isVisible());
    EXPECT_FALSE(jumpDown()->isVisible());
    // Lets the field use up the first finger's jump, so that the flag seen below belongs to the
    // second finger.
    frame();
    down(2, 50.f);  // a fresh finger jumps at once
    EXPECT_TRUE(field()->isJump);
}

// --- pause button ----------------------------------------------------------------------------

TEST_F(HudTest, PauseButtonPlaysTheButtonSoundAndPausesUntilTheRunEnds) {
    startScene(kGameModeNormal);
    installProbe();
    const int before = effects("cmm_select");
    // The icon's upper left corner is at (10, 558) without insets and the finger lands at (25,
    // 548), inside it and far above the jump area. The probe's count of 0 shows that the menu
    // swallowed the touch.
    down(1, kH - 20.f, 25.f);  // on the pause icon below the top-left corner
    up(1, kH - 20.f, 25.f);
    EXPECT_EQ(scene->gameState, kGameStatePaused);
    EXPECT_EQ(effects("cmm_select"), before + 1);
    EXPECT_EQ(probe.began, 0);

    scene->onResume();
    frame();
    scene->onGameover();
    EXPECT_FALSE(hud()->getChildByTag(kGameInfoTagPauseMenu)->isVisible());
    scene->onContinue();  // a continue does not bring it back
    EXPECT_FALSE(hud()->getChildByTag(kGameInfoTagPauseMenu)->isVisible());
    down(2, kH - 20.f, 25.f);
    up(2, kH - 20.f, 25.f);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    // The same spot now falls through to the probe, so the hidden menu neither pauses the run nor
    // swallows touches.
    EXPECT_EQ(probe.began, 1);
}

// --- banners ---------------------------------------------------------------------------------

struct BannerCase {
    const char* name;
    void (PLXGameInfoLayer::*show)();
    const char* file;
    const char* in;
    // Counted from the call that shows the banner, and longer than the fade-in itself, so the
    // banner stands still for a while before it goes.
    float inSeconds;  // then the out animation
    const char* out;
    bool result;      // 0.5 s after the out animation the scene shows the result
};
void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }
class HudBannerTest : public HudTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(HudBannerTest, PlaysInThenOutAndTheEndBannersHandOverToTheResult) {
    const BannerCase& c = GetParam();
    startScene(kGameModeNormal);
    // The start banner from the scene's start may still be up; the call below replaces it and its
    // timing begins afresh.
    if (c.result) scene->gameState = kGameStateOver;  // as onGameover leaves it
    (hud()->*c.show)();
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(bannerFile(), c.file);
    EXPECT_EQ(bannerAnimation(), c.in);
    EXPECT_EQ(banner()->getZOrder(), kGameInfoTagBanner);
    EXPECT_FLOAT_EQ(banner()->getScale(), 0.5f);
    EXPECT_EQ(banner()->getPosition(), kit::Vec2(160.f, kH / 2.f));

    // The steps bracket each change by 0.05 s or more. For a 1.5 s banner the checks fall at 1.45
    // (still in), 1.55 (out), 1.9 (no result yet) and 2.05, just past the result's due time of 1.5
    // + 0.5 = 2.0.
    seconds(c.inSeconds - 0.05f);
    EXPECT_EQ(bannerAnimation(), c.in);
    seconds(0.1f);
    EXPECT_EQ(bannerAnimation(), c.out);
    EXPECT_FALSE(resultShown());
    seconds(0.35f);
    EXPECT_FALSE(resultShown());
    seconds(0.15f);
    EXPECT_EQ(resultShown(), c.result);
    ASSERT_NE(banner(), nullptr);  // it stays until the next banner
    EXPECT_EQ(bannerAnimation(), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Banners, HudBannerTest,
    ::testing::Values(
        BannerCase{"start", &PLXGameInfoLayer::showLabelStart, "game_title_start.json", "fadein2", 1.0f, "fadeout2", false},
        BannerCase{"finish", &PLXGameInfoLayer::showLabelFinish, "game_title_clear.json", "fadein", 1.5f, "fadeout", true},
        BannerCase{"gameover", &PLXGameInfoLayer::showLabelGameover, "game_title_gameover.json", "fadein", 1.5f, "fadeout", true}),
    [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

TEST_F(HudTest, ANewBannerReplacesTheOldOneAndItsPendingCallbacks) {
    startScene(kGameModeNormal);  // the start banner runs
    scene->gameState = kGameStateOver;
    hud()->showLabelGameover();
    int banners = 0;
    // Counted over all children, because a lookup by tag returns a single child and would hide a
    // leftover banner.
    for (kit::Node* child : hud()->getChildren()) banners += child->getTag() == kGameInfoTagBanner;
    EXPECT_EQ(banners, 1);
    // The start banner would have begun its fade-out at 1.0 s, while the new one keeps its fade-in
    // until 1.5 s, so a callback left over from the old banner would show here. The next second
    // brings the total to 2.1 s, past the result at 2.0.
    seconds(1.1f);
    EXPECT_EQ(bannerAnimation(), "fadein");  // the start banner's fade-out was dropped with it
    seconds(1.f);
    EXPECT_TRUE(resultShown());
}

TEST_F(HudTest, PauseHoldsTheBannerAndTheLabelsUntilResume) {
    startScene(kGameModeNormal);
    hud()->pauseGame();
    const float trackTime = banner()->getTrackTime(0);
    field()->score = 20.0;
    // Twice the start banner's wait: if its timer still ran, the fade-out would have begun, and if
    // the labels still refreshed, they would show 20.
    seconds(2.f);
    EXPECT_EQ(bannerAnimation(), "fadein2");
    EXPECT_FLOAT_EQ(banner()->getTrackTime(0), trackTime);
    EXPECT_DOUBLE_EQ(hud()->getMainLabel()->getValue(), 0.0);
    hud()->resumeGame();
    seconds(1.1f);
    EXPECT_EQ(bannerAnimation(), "fadeout2");
    EXPECT_DOUBLE_EQ(hud()->getMainLabel()->getValue(), 20.0);
}

// --- back key --------------------------------------------------------------------------------

enum class Reach { Loading, Playing, Paused, Over };
// One state of the run when the key is pressed and the state it must be in afterwards. Asking to
// exit leaves the state alone; only the other branch changes it, or sets a pause during loading.
struct BackCase {
    const char* name;
    Reach state;
    bool asks;  // the exit question; otherwise the run pauses
    GameState after;
};
void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }
class HudBackKeyTest : public HudTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(HudBackKeyTest, PausesALoadingOrPlayingRunAndAsksToExitWhenPausedOrOver) {
    const BackCase& c = GetParam();
    // Only the loading case starts the scene without waiting for play; the paused and over cases
    // go on from a playing run.
    startScene(kGameModeNormal, c.state != Reach::Loading);
    if (c.state == Reach::Paused) scene->onPause();
    if (c.state == Reach::Over) scene->onGameover();
    // Calls and log are taken from here on, after the state is reached, so that everything checked
    // below was caused by the key.
    os()->clearCalls();
    captureLog();
    EXPECT_TRUE(kit::Director::getInstance()->getOpenGLView()->handleBackKey());
    EXPECT_EQ(scene->gameState, c.after);
    const auto dialogs = os()->callsNamed("showDialog");
    if (c.asks) {
        EXPECT_TRUE(logged("戻るボタン：アプリを終了します。"));
        EXPECT_TRUE(logged("keyBackClicked()"));
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].args.back(), "10001");
    } else {
        EXPECT_TRUE(logged("戻るボタン：ポーズします。"));
        EXPECT_FALSE(logged("keyBackClicked()"));
        EXPECT_TRUE(dialogs.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(States, HudBackKeyTest,
                         ::testing::Values(BackCase{"loading", Reach::Loading, false, kGameStatePaused},
                                           BackCase{"playing", Reach::Playing, false, kGameStatePaused},
                                           BackCase{"paused", Reach::Paused, true, kGameStatePaused},
                                           BackCase{"over", Reach::Over, true, kGameStateOver}),
                         [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(HudTest, AYesToTheExitQuestionAskedOnThePausePanelLeaves) {
    startScene(kGameModeNormal);
    scene->onPause();
    kit::Director::getInstance()->getOpenGLView()->handleBackKey();
    os()->clearCalls();
    // Stands for the player's answer to the dialog. The calls were cleared after the question, and
    // the exit must be requested exactly once.
    os()->onResultDialog(kDialogTagExit, true);
    EXPECT_EQ(os()->callsNamed("runExit").size(), 1u);
}

}  // namespace
}  // namespace runflow_test
