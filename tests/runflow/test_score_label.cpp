// The score label: its layout for a table of formats and values, and its count-up.

#include "result_fixture.h"

#include "Parts/ScoreLabelDelegate.h"
#include "Parts/ScoreLabelSprite.h"
#include "Parts/ScoreNumberSprite.h"
#include "Parts/ScorePartSprite.h"

#include "base/log.h"
#include "nodes/sprite_batch_node.h"
#include "render/texture2d.h"
#include "nodes/sprite_frame.h"

#include <cmath>
#include <vector>

namespace {

using result_test::RunflowTest;

// Counts the end notifications it gets.
class CountingDelegate : public kit::Ref, public ScoreLabelDelegate {
public:
    // Stores the label's shown value at the moment of the call, so a test can tell whether the
    // label had reached its target before it notified. The label pointer is kept without a
    // reference and serves only for comparison.
    void onScoreLabelEnded(ScoreLabelSprite* label) override {
        ++calls;
        lastLabel = label;
        valueAtCall = label->getShowValue();
    }
    int calls = 0;
    ScoreLabelSprite* lastLabel = nullptr;
    double valueAtCall = 0;
};

// Builds labels on the test stage and turns what they draw back into plain data: frame names, base
// scales and boxes. The lists run from the rightmost character leftwards, the order in which the
// label keeps its parts.
class ScoreLabelTest : public RunflowTest {
protected:
    // With the anchor at (1, 0) the label's bottom right corner sits at (300, 200), so a longer
    // text grows leftwards. The scene holds the label; callers get a pointer they must not
    // release.
    ScoreLabelSprite* makeLabel() {
        kit::Scene* scene = stage();  // first, so its first frame cannot drain the new label
        ScoreLabelSprite* label = ScoreLabelSprite::create();
        EXPECT_NE(label, nullptr);
        label->setAnchorPoint(kit::Vec2(1.f, 0.f));
        label->setPosition(300.f, 200.f);
        scene->addChild(label);
        return label;
    }

    // The frame names of the visible digit parts from the rightmost leftwards.
    static std::vector<std::string> shownFrames(ScoreLabelSprite* label) {
        std::vector<std::string> names;
        for (ScoreNumberSprite* part : label->getParts()) {
            // Hidden parts are spares left over from a longer text. Counting them would report
            // characters that are no longer on screen.
            if (!part->isVisible()) continue;
            names.push_back(frameNameOf(part));
        }
        return names;
    }

    // Works backwards from picture to name: it tries both styles with each of the 16 characters
    // and returns the first name whose frame the sprite displays. A new character picture has to
    // be added to this list, or it is reported as "?".
    static std::string frameNameOf(kit::Sprite* sprite) {
        kit::SpriteFrameCache* cache = kit::SpriteFrameCache::getInstance();
        for (const char* style : {"std", "stroke"}) {
            for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "dot", "unit_plus",
                                  "unit_minus", "unit_slash", "unit_m", "unit_sec"}) {
                const std::string name = std::string("score_") + style + "_" + c + ".png";
                if (sprite->isFrameDisplayed(cache->getSpriteFrameByName(name))) return name;
            }
        }
        return "?";
    }

    // Reads the base scale, not the current one, because a count-up enlarges the parts for a
    // while. The values later get compared exactly, so the table has to hold the same float
    // literals the label uses.
    static std::vector<float> shownScales(ScoreLabelSprite* label) {
        std::vector<float> scales;
        for (ScoreNumberSprite* part : label->getParts()) {
            if (part->isVisible()) scales.push_back(part->getBaseScale());
        }
        return scales;
    }

    // Where a part's picture lies in the label's own space.
    static kit::Rect boxInLabel(ScoreLabelSprite* label, kit::Sprite* part) {
        // A part's bounding box is in the space of its parent, the batch node. Adding the batch's
        // position is enough as long as the batch itself is neither scaled nor rotated.
        const kit::Vec2 batch = label->getScoreBatch()->getPosition();
        const kit::Rect box = part->getBoundingBox();
        return kit::Rect(box.origin.x + batch.x, box.origin.y + batch.y, box.size.width, box.size.height);
    }

    // The documented consequences of the layout: the rightmost picture ends at the label's right
    // edge, every picture stands on the bottom edge, neighbours overlap by twice the margin (at the right one's scale), and
    // the leftmost one reaches 2 x margin x scale beyond the left edge.
    static void expectGeometry(ScoreLabelSprite* label) {
        // Filled strictly from right to left, so that neighbours in the list are neighbours on
        // screen: a right-hand unit goes in first, a left-hand unit last.
        std::vector<kit::Sprite*> pictures;
        if (label->getUnitPart()->isVisible() && label->getUnit() == kScoreLabelUnitRight)
            pictures.push_back(label->getUnitPart());
        for (ScoreNumberSprite* part : label->getParts())
            if (part->isVisible()) pictures.push_back(part);
        if (label->getUnitPart()->isVisible() && label->getUnit() == kScoreLabelUnitLeft)
            pictures.push_back(label->getUnitPart());
        // front() and back() below need at least one picture. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_FALSE(pictures.empty());
        const float width = label->getContentSize().width;
        EXPECT_FLOAT_EQ(label->getContentSize().height, 32.f);
        EXPECT_NEAR(boxInLabel(label, pictures.front()).getMaxX(), width, 1e-3);
        const float m = label->getMargin();
        for (size_t i = 0; i < pictures.size(); ++i) {
            const kit::Rect box = boxInLabel(label, pictures[i]);
            EXPECT_NEAR(box.getMinY(), 0.f, 1e-3) << "picture " << i;
            if (i + 1 < pictures.size()) {
                const kit::Rect left = boxInLabel(label, pictures[i + 1]);
                const float overlap = left.getMaxX() - box.getMinX();
                // The overlap follows the scale of the right-hand picture i, not that of its left
                // neighbour. Between a decimal at 0.8 and an integer at 1.0 to its left it is 1.6
                // x margin.
                EXPECT_NEAR(overlap, 2.f * m * pictures[i]->getScale(), 1e-3) << "pictures " << i << " and " << i + 1;
            }
        }
        const kit::Rect leftmost = boxInLabel(label, pictures.back());
        EXPECT_NEAR(leftmost.getMinX(), -2.f * m * pictures.back()->getScale(), 1e-3);
    }
};

// --- layout ------------------------------------------------------------------------------

struct LayoutCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    const char* format;
    double value;
    // Caps the shown number only when it is above 0; the cases with -1 and with 0 both show their
    // value uncapped.
    double valueMax;
    bool stroke;
    std::vector<std::string> frames;  // right to left
    std::vector<float> scales;        // right to left
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failure would print the raw bytes of the struct instead of the case
// name.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds a frame name from style and character: sf("std", "dot") gives "score_std_dot.png".
std::string sf(const char* style, const char* c) {
    return std::string("score_") + style + "_" + c + ".png";
}

// Each row gives the printed text backwards. 12.5 with "%.1f" prints "12.5", so the frames are 5,
// dot, 2, 1 and the scales 0.8, 0.8, 1, 1: the dot and the digits after it are smaller, while
// integers, signs and the slash keep full size. 150 capped at 100 prints "100.00".
std::vector<LayoutCase> layoutCases() {
    const char* s = "std";
    return {
        {"zero_two_decimals", "%.2f", 0.0, -1, false, {sf(s, "0"), sf(s, "0"), sf(s, "dot"), sf(s, "0")}, {0.8f, 0.8f, 0.8f, 1.f}},
        {"twelve_and_a_half", "%.1f", 12.5, -1, false, {sf(s, "5"), sf(s, "dot"), sf(s, "2"), sf(s, "1")}, {0.8f, 0.8f, 1.f, 1.f}},
        {"minus_sign", "%.0f", -7.0, -1, false, {sf(s, "7"), sf(s, "unit_minus")}, {1.f, 1.f}},
        {"plus_sign", "%+.0f", 3.0, -1, false, {sf(s, "3"), sf(s, "unit_plus")}, {1.f, 1.f}},
        {"slash_in_the_format", "%.0f/10", 3.0, -1, false, {sf(s, "0"), sf(s, "1"), sf(s, "unit_slash"), sf(s, "3")}, {1.f, 1.f, 1.f, 1.f}},
        {"eleven_characters", "%.2f", 12345678.9, -1, false,
         {sf(s, "0"), sf(s, "9"), sf(s, "dot"), sf(s, "8"), sf(s, "7"), sf(s, "6"), sf(s, "5"), sf(s, "4"), sf(s, "3"), sf(s, "2"), sf(s, "1")},
         {0.8f, 0.8f, 0.8f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f}},
        {"capped_at_100", "%.2f", 150.0, 100.0, false,
         {sf(s, "0"), sf(s, "0"), sf(s, "dot"), sf(s, "0"), sf(s, "0"), sf(s, "1")}, {0.8f, 0.8f, 0.8f, 1.f, 1.f, 1.f}},
        {"cap_of_0_is_off", "%.2f", 150.0, 0.0, false,
         {sf(s, "0"), sf(s, "0"), sf(s, "dot"), sf(s, "0"), sf(s, "5"), sf(s, "1")}, {0.8f, 0.8f, 0.8f, 1.f, 1.f, 1.f}},
        {"below_the_cap", "%.1f", 99.5, 100.0, false, {sf(s, "5"), sf(s, "dot"), sf(s, "9"), sf(s, "9")}, {0.8f, 0.8f, 1.f, 1.f}},
        {"stroke_pictures", "%.1f", -1.5, -1, true,
         {sf("stroke", "5"), sf("stroke", "dot"), sf("stroke", "1"), sf("stroke", "unit_minus")}, {0.8f, 0.8f, 1.f, 1.f}},
    };
}

class ScoreLabelLayoutTest : public ScoreLabelTest, public ::testing::WithParamInterface<LayoutCase> {};

// Cap, style and format are in place before the value arrives, and the value is set without
// animation, so the result can be read at once without running a frame.
TEST_P(ScoreLabelLayoutTest, DrawsTheTextFromItsLastCharacterLeftwards) {
    const LayoutCase& c = GetParam();
    ScoreLabelSprite* label = makeLabel();
    label->setValueMax(c.valueMax);
    label->setIsStroke(c.stroke);
    label->setFormatString(c.format);
    label->setValue(c.value, false, 0.f);
    // Comparing whole vectors checks the number of visible parts too, so a spare part left showing
    // fails here as surely as a wrong picture.
    EXPECT_EQ(shownFrames(label), c.frames);
    EXPECT_EQ(shownScales(label), c.scales);
    EXPECT_FALSE(label->getUnitPart()->isVisible());
    expectGeometry(label);
    // Every picture comes from the one batch node of the label.
    for (ScoreNumberSprite* part : label->getParts()) EXPECT_EQ(part->getBatchNode(), label->getScoreBatch());
}

// The generator turns the case name into the test suffix; otherwise the tests would carry only
// their index in the table.
INSTANTIATE_TEST_SUITE_P(Table, ScoreLabelLayoutTest, ::testing::ValuesIn(layoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(ScoreLabelTest, ANewLabelShowsNothingUntilItsFirstRedraw) {
    ScoreLabelSprite* label = makeLabel();
    EXPECT_TRUE(label->getParts().empty());
    EXPECT_FALSE(label->getUnitPart()->isVisible());
    EXPECT_FLOAT_EQ(label->getContentSize().width, 0.f);
    ASSERT_NE(label->getScoreBatch(), nullptr);
    // The batch node: tag 1, z-order 1, on the texture of the character pictures; in it the
    // unit part, tag 301, z-order 301, showing the first frame of a part.
    EXPECT_EQ(label->getChildByTag(1), label->getScoreBatch());
    EXPECT_EQ(label->getScoreBatch()->getZOrder(), 1);
    // Checked with a stroke frame here, and with a standard one in the next test: both styles have
    // to lie on one texture, because a batch node draws all its children from a single texture.
    EXPECT_EQ(label->getScoreBatch()->getTexture(),
              kit::SpriteFrameCache::getInstance()->getSpriteFrameByName("score_stroke_7.png")->getTexture());
    EXPECT_EQ(label->getScoreBatch()->getChildByTag(301), label->getUnitPart());
    EXPECT_EQ(label->getUnitPart()->getZOrder(), 301);
    EXPECT_EQ(frameNameOf(label->getUnitPart()), "score_std_0.png");
    // The batch is the label's only direct child. Digits and unit hang below it, so code that
    // walks the label's own children does not meet them.
    EXPECT_EQ(label->getChildrenCount(), 1u);
}

TEST_F(ScoreLabelTest, TheBatchTakesTheSheetsTextureAsTheSheetLoadedIt) {
    // The sheet is premultiplied; asking the cache for its file as straight colours was a
    // mismatch the cache logged on every new label.
    kit::ScopedLogCapture log;
    // Created only after the log capture has begun, since the message in question would be logged
    // while the label is being built.
    ScoreLabelSprite* label = makeLabel();
    ASSERT_NE(label->getScoreBatch(), nullptr);
    kit::Texture2D* texture = label->getScoreBatch()->getTexture();
    EXPECT_EQ(texture, kit::SpriteFrameCache::getInstance()->getSpriteFrameByName("score_std_0.png")->getTexture());
    EXPECT_TRUE(texture->isFilePremultiplied());
    // Searches for a piece of the texture cache's message. If that wording changes, this text has
    // to follow, because a string that never occurs also satisfies the check.
    EXPECT_FALSE(log.contains("is asked for as")) << "the texture cache was asked for another form of the sheet";
}

TEST_F(ScoreLabelTest, UnitGoesRightOrLeftOfTheNumberWithTheLabelsStyle) {
    ScoreLabelSprite* label = makeLabel();
    label->setUnitString("m", kScoreLabelUnitRight);
    label->setFormatString("%.2f");
    label->setValue(3.25, false, 0.f);
    EXPECT_TRUE(label->getUnitPart()->isVisible());
    EXPECT_EQ(frameNameOf(label->getUnitPart()), "score_std_unit_m.png");
    // Digits take z-orders from 300 downwards, so a unit at 101 is drawn beneath the number where
    // they overlap. On the left side the unit gets 302 and is drawn above it.
    EXPECT_EQ(label->getUnitPart()->getZOrder(), 101);
    expectGeometry(label);

    label->setUnitString("sec", kScoreLabelUnitLeft);
    // One redraw has to pick up the new unit, its new side and the new style together. The number
    // stays 3.25, which the digit frames below confirm.
    label->setIsStroke(true);  // redraws
    EXPECT_EQ(frameNameOf(label->getUnitPart()), "score_stroke_unit_sec.png");
    EXPECT_EQ(label->getUnitPart()->getZOrder(), 302);
    EXPECT_EQ(shownFrames(label), (std::vector<std::string>{"score_stroke_5.png", "score_stroke_2.png",
                                                            "score_stroke_dot.png", "score_stroke_3.png"}));
    expectGeometry(label);

    label->setUnitString("", kScoreLabelUnitRight);
    label->setValue(4.0, false, 0.f);
    EXPECT_FALSE(label->getUnitPart()->isVisible());
}

TEST_F(ScoreLabelTest, ScaledIntegersKeepTheirPlaceFromOneRedrawToTheNext) {
    // The unit is placed by its own width, like the digits: its scale from the previous redraw
    // must not move it.
    ScoreLabelSprite* label = makeLabel();
    // A scale other than 1 is what gives this test its force: at 1, a width taken with the
    // previous redraw's scale would equal the unscaled width and the position would not move.
    label->setIntegersScale(1.5f);
    label->setUnitString("m", kScoreLabelUnitRight);
    label->setFormatString("%.1f");
    label->setValue(7.5, false, 0.f);
    const kit::Vec2 unitAt = label->getUnitPart()->getPosition();
    const float width = label->getContentSize().width;
    // The detour through 8.5 makes both calls real changes of value. After two more redraws the
    // same 7.5 must produce the same unit position and label width as the first time.
    label->setValue(8.5, false, 0.f);
    label->setValue(7.5, false, 0.f);
    EXPECT_EQ(label->getUnitPart()->getPosition(), unitAt);
    EXPECT_FLOAT_EQ(label->getContentSize().width, width);
    EXPECT_FLOAT_EQ(label->getUnitPart()->getScale(), 1.5f);
    expectGeometry(label);
}

// setValueDef resets the value to 0, prints it with the current format and shows a minus picture
// for each 0. "%.2f" gives "0.00", hence minus, minus, dot, minus from the right; the dot stays.
TEST_F(ScoreLabelTest, DashesStandForEveryZeroOfTheFormat) {
    ScoreLabelSprite* label = makeLabel();
    label->setFormatString("%.2f");
    label->setValue(12.0, false, 0.f);
    label->setValueDef();
    EXPECT_DOUBLE_EQ(label->getValue(), 0.0);
    EXPECT_DOUBLE_EQ(label->getShowValue(), 0.0);
    EXPECT_EQ(shownFrames(label), (std::vector<std::string>{"score_std_unit_minus.png", "score_std_unit_minus.png",
                                                            "score_std_dot.png", "score_std_unit_minus.png"}));
    // The next redraw shows the zero again.
    label->setFormatString("%.2f");
    EXPECT_EQ(shownFrames(label)[0], "score_std_0.png");
}

TEST_F(ScoreLabelTest, PartsAreMadeOnceAndHiddenWhenTheTextGetsShorter) {
    ScoreLabelSprite* label = makeLabel();
    label->setFormatString("%.2f");
    label->setValue(12345678.9, false, 0.f);
    // "12345678.90" has 11 characters and each one takes its own part.
    ASSERT_EQ(label->getParts().size(), 11u);
    // Copies the pointers so that the later comparison shows the same sprites being reused, not
    // new ones made in their place.
    std::vector<ScoreNumberSprite*> made(label->getParts().begin(), label->getParts().end());
    // Part 0 is the rightmost and has the highest z-order, so each digit covers the edge of its
    // left neighbour where the two overlap.
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->getZOrder(), 300 - static_cast<int>(i));

    label->setValue(1.5, false, 0.f);
    EXPECT_EQ(label->getParts().size(), 11u);
    EXPECT_EQ(shownFrames(label).size(), 4u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(label->getParts().at(i), made[i]);
        // "1.50" needs four characters. Parts are filled from the right, so indices 0 to 3 stay
        // visible and the other seven are hidden but kept.
        EXPECT_EQ(made[i]->isVisible(), i < 4) << i;
    }
    expectGeometry(label);
}

TEST_F(ScoreLabelTest, StrokeSwitchChangesEveryPictureAtOnce) {
    ScoreLabelSprite* label = makeLabel();
    label->setUnitString("m", kScoreLabelUnitRight);
    label->setFormatString("%+.1f");
    label->setValue(-2.5, false, 0.f);
    ASSERT_EQ(shownFrames(label), (std::vector<std::string>{"score_std_5.png", "score_std_dot.png",
                                                            "score_std_2.png", "score_std_unit_minus.png"}));
    label->setIsStroke(true);
    EXPECT_EQ(shownFrames(label), (std::vector<std::string>{"score_stroke_5.png", "score_stroke_dot.png",
                                                            "score_stroke_2.png", "score_stroke_unit_minus.png"}));
    EXPECT_EQ(frameNameOf(label->getUnitPart()), "score_stroke_unit_m.png");
    for (ScoreNumberSprite* part : label->getParts()) EXPECT_TRUE(part->getIsStroke());
    // Parts made after the switch start in the label's style.
    label->setValue(-123.5, false, 0.f);
    // "-123.5" has six characters, so its minus sign is part 5. The earlier "-2.5" needed only
    // four parts, so this one was created after the style switch.
    EXPECT_EQ(frameNameOf(label->getParts().at(5)), "score_stroke_unit_minus.png");
    label->setIsStroke(false);
    EXPECT_EQ(frameNameOf(label->getParts().at(5)), "score_std_unit_minus.png");
}

TEST_F(ScoreLabelTest, ColourAndOpacityReachEveryPartAndLaterOnes) {
    ScoreLabelSprite* label = makeLabel();
    label->setUnitString("m", kScoreLabelUnitRight);
    label->setFormatString("%.0f");
    label->setValue(5.0, false, 0.f);
    const kit::Color3B digits(10, 20, 30), unit(9, 18, 27);
    // The first colour goes to the digits and the second to the unit. getColor later returns the
    // digit colour, getUnitColor the other.
    label->setColor(digits, unit);
    label->setOpacity(100);
    label->setValue(12345.0, false, 0.f);  // four new parts
    // Part 0 existed when colour and opacity were set, parts 1 to 4 did not. The loop covers both,
    // so the label has to pass its stored settings on to parts it creates later.
    for (ScoreNumberSprite* part : label->getParts()) {
        EXPECT_EQ(part->getColor(), digits);
        EXPECT_EQ(part->getOpacity(), 100);
    }
    EXPECT_EQ(label->getUnitPart()->getColor(), unit);
    EXPECT_EQ(label->getUnitPart()->getOpacity(), 100);
    EXPECT_EQ(label->getOpacity(), 100);
    EXPECT_EQ(label->getColor(), digits);
    EXPECT_EQ(label->getUnitColor(), unit);
}

TEST_F(ScoreLabelTest, AFormatThatDoesNotPrintOneNumberFallsBackToTheDefault) {
    ScoreLabelSprite* label = makeLabel();
    kit::ScopedLogCapture log;
    // Each of these would misread a single double argument or print no number: "%s" and "%d"
    // expect other types, the doubled format wants two values, "%*f" also takes an int for the
    // width, "plain" has no conversion, and "%n" writes through a pointer.
    for (const char* bad : {"%s", "%d", "%.2f %.2f", "%*f", "plain", "%n"}) {
        label->setFormatString(bad);
        EXPECT_EQ(label->getFormatString(), "%f") << bad;
    }
    EXPECT_TRUE(log.contains("does not print one number"));
    // "%%" prints a percent sign and takes no argument, so exactly one conversion is left and the
    // format is kept as given.
    label->setFormatString("%%%.1f%%");
    EXPECT_EQ(label->getFormatString(), "%%%.1f%%");
}

// --- count-up ----------------------------------------------------------------------------

class ScoreLabelCountTest : public ScoreLabelTest {
protected:
    // The base fixture comes first, because makeLabel needs its stage. The delegate starts with
    // the one reference held by this fixture, and setDelegate adds the label's own.
    void SetUp() override {
        ScoreLabelTest::SetUp();
        label = makeLabel();
        label->setFormatString("%.2f");
        delegate = new CountingDelegate();
        label->setDelegate(delegate);
    }
    // Undoes SetUp in reverse: the label gives up its reference while it still exists, then the
    // fixture drops the last one, and only then does the base fixture clean up.
    void TearDown() override {
        label->setDelegate(nullptr);
        delegate->release();
        ScoreLabelTest::TearDown();
    }
    // Frames until the delegate hears the end (at most the given seconds); the frames taken.
    int runUntilEnded(float maxSeconds = 10.f) {
        int n = 0;
        // Compares with the count at entry, not with 0, so the helper also works after an earlier
        // notification. If none comes, it returns the frame limit, so callers check the delegate's
        // count as well.
        const int start = delegate->calls;
        while (delegate->calls == start && n < static_cast<int>(maxSeconds / result_test::kDt)) {
            frame();
            ++n;
        }
        return n;
    }
    ScoreLabelSprite* label = nullptr;
    CountingDelegate* delegate = nullptr;
};

TEST_F(ScoreLabelCountTest, CountsUpToTheTargetAndNotifiesOnce) {
    // The label starts from "0.00", whose parts are 0, 0, dot, 0 from the right. Part 0 is
    // therefore a decimal and part 3 the integer, which the scale checks below rely on.
    label->setValue(250.0, true, 0.f);
    EXPECT_TRUE(label->isScheduledCountUp());
    EXPECT_DOUBLE_EQ(label->getShowValue(), 0.0);
    // Digits are enlarged while counting: 1.2 for integers, 1.0 for decimals.
    EXPECT_FLOAT_EQ(label->getParts().at(0)->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(label->getParts().at(3)->getScale(), 1.2f);

    double previous = 0.0;
    bool rose = true;
    int n = 0;
    // The limit of 600 frames keeps the test from hanging if the count-up never ends.
    while (delegate->calls == 0 && n < 600) {
        frame();
        ++n;
        // Equal values are allowed, because frames that fall between two ticks leave the number as
        // it is.
        rose = rose && label->getShowValue() >= previous;
        previous = label->getShowValue();
    }
    ASSERT_EQ(delegate->calls, 1);
    EXPECT_TRUE(rose);
    EXPECT_EQ(delegate->lastLabel, label);
    // Steps that cover a fraction of the rest would only approach the target. An exact 250 at the
    // time of the call shows that the label sets the target itself before it notifies.
    EXPECT_DOUBLE_EQ(delegate->valueAtCall, 250.0);
    EXPECT_FALSE(label->isScheduledCountUp());
    EXPECT_EQ(label->getCountState(), 1);
    // At speed 1 about 15 % of the rest per 0.03 s tick: a second and a half, not one frame.
    EXPECT_GT(n, 30);
    EXPECT_LT(n, 200);
    EXPECT_EQ(shownFrames(label), (std::vector<std::string>{"score_std_0.png", "score_std_0.png", "score_std_dot.png",
                                                            "score_std_0.png", "score_std_5.png", "score_std_2.png"}));
    // Still enlarged for 0.15 s, then back to the base scale within 0.05 s more.
    run(0.1f);
    EXPECT_FLOAT_EQ(label->getParts().at(3)->getScale(), 1.2f);
    // Brings the time since the end to about 0.25 s, past the 0.15 s hold and the 0.05 s shrink,
    // so both scales must be exactly at their base values.
    run(0.15f);
    EXPECT_FLOAT_EQ(label->getParts().at(3)->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(label->getParts().at(0)->getScale(), 0.8f);

    run(1.f);
    EXPECT_EQ(delegate->calls, 1);
}

TEST_F(ScoreLabelCountTest, TheValueItAlreadyHasDoesNothing) {
    label->setValue(40.0, false, 0.f);
    label->setValue(40.0, true, 0.f);
    EXPECT_FALSE(label->isScheduledCountUp());
    run(2.f);
    EXPECT_EQ(delegate->calls, 0);
    // 0 on a new label is no change either.
    ScoreLabelSprite* fresh = makeLabel();
    fresh->setDelegate(delegate);
    fresh->setValue(0.0, true, 0.f);
    EXPECT_FALSE(fresh->isScheduledCountUp());
    // The call returns without even a redraw, so no digit part has been created.
    EXPECT_TRUE(fresh->getParts().empty());
    fresh->setDelegate(nullptr);
}

TEST_F(ScoreLabelCountTest, ASecondTargetRedirectsTheRunningCountUp) {
    label->setValue(100.0, true, 0.f);
    run(0.2f);
    ASSERT_EQ(delegate->calls, 0);
    const double midway = label->getShowValue();
    // Together with the next check this makes sure the count-up is truly under way; otherwise the
    // second target would start a fresh one instead of redirecting it.
    ASSERT_GT(midway, 0.0);
    ASSERT_LT(midway, 100.0);
    label->setValue(500.0, true, 0.f);
    runUntilEnded();
    // One notification covers both calls. The abandoned target of 100 gets none of its own, and
    // the further two seconds show that none arrives late.
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_DOUBLE_EQ(delegate->valueAtCall, 500.0);
    run(2.f);
    EXPECT_EQ(delegate->calls, 1);
}

TEST_F(ScoreLabelCountTest, DelayHoldsTheFirstTick) {
    label->setValue(80.0, true, 0.5f);
    run(0.4f);
    EXPECT_DOUBLE_EQ(label->getShowValue(), 0.0);
    runUntilEnded();
    EXPECT_EQ(delegate->calls, 1);
}

TEST_F(ScoreLabelCountTest, DashesDuringACountUpLastOneTickThenTheCountUpEnds) {
    label->setValue(300.0, true, 0.f);
    run(0.2f);
    // State 2 means the ticks are stepping the number; state 1 is the waiting state, in which a
    // tick only redraws. setValueDef puts the running count-up back into state 1.
    ASSERT_EQ(label->getCountState(), 2);
    label->setValueDef();
    EXPECT_EQ(shownFrames(label), (std::vector<std::string>{"score_std_unit_minus.png", "score_std_unit_minus.png",
                                                            "score_std_dot.png", "score_std_unit_minus.png"}));
    // The next tick only redraws: "0.00".
    int n = 0;
    while (label->getCountState() == 1 && n++ < 10) frame();
    EXPECT_EQ(shownFrames(label), (std::vector<std::string>{"score_std_0.png", "score_std_0.png", "score_std_dot.png",
                                                            "score_std_0.png"}));
    EXPECT_EQ(delegate->calls, 0);
    // The one after that ends it.
    EXPECT_LE(runUntilEnded(0.1f), 3);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_FALSE(label->isScheduledCountUp());
}

TEST_F(ScoreLabelCountTest, AnUnanimatedValueDuringACountUpEndsItWithTheNotification) {
    label->setValue(300.0, true, 0.f);
    run(0.1f);
    label->setValue(42.0, false, 0.f);
    EXPECT_DOUBLE_EQ(label->getShowValue(), 42.0);
    // The new number is on screen at once, but the timer is still running. A later tick finds
    // nothing left to count, ends the count-up and sends the notification.
    EXPECT_TRUE(label->isScheduledCountUp());
    EXPECT_LE(runUntilEnded(0.2f), 6);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_DOUBLE_EQ(label->getShowValue(), 42.0);
}

TEST_F(ScoreLabelCountTest, SpeedRateAndIntervalShapeTheSteps) {
    // One tick by hand: 5 x dt x speed of the rest.
    label->setSpeedRate(2.f);
    label->setValue(1000.0, true, 0.f);
    // Removes the label's own timer so that the direct calls below are the only ticks and each
    // step has an exactly known dt.
    label->unschedule(ScoreLabelSprite::kCountUpTimer);
    label->onUpdateValue(0.03f);  // state 1: redraw only
    EXPECT_DOUBLE_EQ(label->getShowValue(), 0.0);
    label->onUpdateValue(0.03f);
    // 0.03 x 5 x 2 is 0.3 of the rest, so the shown value goes from 0 to about 300. The factor is
    // computed in float and then widened, since a product in double would differ by more than the
    // tolerance.
    EXPECT_NEAR(label->getShowValue(), 1000.0 * static_cast<double>(0.03f * 5.f * 2.f), 1e-9);
    // A stalled tick that would overshoot ends the count-up on the target.
    label->onUpdateValue(1.f);
    // A dt of 1 s asks for 10 times the remaining 700 or so, far beyond the target. The label
    // stops at 1000 and notifies within the same tick.
    EXPECT_DOUBLE_EQ(label->getShowValue(), 1000.0);
    EXPECT_EQ(delegate->calls, 1);
}

TEST_F(ScoreLabelCountTest, TheUpdateIntervalSpacesTheTicks) {
    label->setUpdateInterval(0.1f);
    label->setValue(100.0, true, 0.f);
    run(0.08f);  // the first tick comes one interval after the start
    EXPECT_EQ(label->getCountState(), 1);
    run(0.05f);  // 0.13 s: the first tick only redraws
    EXPECT_EQ(label->getCountState(), 2);
    EXPECT_DOUBLE_EQ(label->getShowValue(), 0.0);
    run(0.1f);  // 0.23 s: one step of 5 x 0.1 s of the rest
    // A tick falls on a frame and may come slightly off 0.1 s. The bounds accept one step with a
    // dt from 0.09 to 0.124 s; a second step would already show about 75.
    EXPECT_GT(label->getShowValue(), 45.0);
    EXPECT_LT(label->getShowValue(), 62.0);
}

TEST_F(ScoreLabelCountTest, TheDelegateIsACountedReference) {
    const unsigned before = delegate->getReferenceCount();
    auto* other = new CountingDelegate();
    label->setDelegate(other);
    EXPECT_EQ(delegate->getReferenceCount(), before - 1);
    // One reference from new and one from the label. Replacing the delegate also released the
    // former one, as the check before this shows.
    EXPECT_EQ(other->getReferenceCount(), 2u);
    label->setDelegate(delegate);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    other->release();
    // Destroying the label drops its reference.
    ScoreLabelSprite* temp = makeLabel();
    temp->setDelegate(delegate);
    EXPECT_EQ(delegate->getReferenceCount(), before + 1);
    temp->removeFromParent();
    // Removing the label ends only the scene's hold on it. The frame lets the autorelease pool
    // drain, which destroys the label and with it the reference to the delegate.
    frame();
    EXPECT_EQ(delegate->getReferenceCount(), before);
}

}  // namespace
