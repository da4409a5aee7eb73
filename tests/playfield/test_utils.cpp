// Utility functions: random ranges and shuffle, strings, colours, angles, scales, direction data.
#include "Utils/B2Utils.h"
#include "Utils/DirectionData.h"
#include "Utils/Utils.h"

#include "base/autorelease_pool.h"
#include "base/log.h"
#include "base/value.h"
#include "nodes/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <cstdlib>

namespace {

// The random source is shared by the whole process, so each test starts from one fixed seed and
// hands the system source back afterwards. Results here repeat from run to run, and no seed leaks
// into tests outside this fixture.
struct SeededRandomTest : ::testing::Test {
    void SetUp() override { Utils::setRandomSeed(1234); }
    void TearDown() override { Utils::setSystemRandom(); }
};

TEST_F(SeededRandomTest, RangesAreInclusiveAndDegenerateRangesAreFixed) {
    // The range -2..3 holds six values. Over 2000 draws the chance of missing one is negligible,
    // so a set of fewer than six means an end of the range is cut off.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Utils::getRandom(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
        ASSERT_EQ(Utils::getRandom(3, 3), 3);
        // With one argument the range runs from 0 to that number, both included: 0 can give only
        // 0, and 4 gives 0 to 4.
        ASSERT_EQ(Utils::getRandom(0), 0);
        const int n = Utils::getRandom(4);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 4);
        const int b = Utils::getRandom01();
        ASSERT_TRUE(b == 0 || b == 1);
    }
    EXPECT_EQ(seen.size(), 6u) << "both ends of the range must be reachable";
}

TEST_F(SeededRandomTest, SameSeedGivesSameSequenceAndSystemSourceIsSeparate) {
    std::vector<uint32_t> a, b;
    Utils::setRandomSeed(77);
    for (int i = 0; i < 16; ++i) a.push_back(Utils::getRandomU32());
    // Setting the same seed again must restart the sequence, not continue it; otherwise b would
    // hold draws 17 to 32 and differ from a.
    Utils::setRandomSeed(77);
    for (int i = 0; i < 16; ++i) b.push_back(Utils::getRandomU32());
    EXPECT_EQ(a, b);
    Utils::setRandomSeed(78);
    std::vector<uint32_t> c;
    for (int i = 0; i < 16; ++i) c.push_back(Utils::getRandomU32());
    EXPECT_NE(a, c);
    EXPECT_TRUE(Utils::isRandomSeeded());
    Utils::setSystemRandom();
    EXPECT_FALSE(Utils::isRandomSeeded());
    // The system source is not constant.
    std::set<uint32_t> sys;
    // Eight 32-bit draws leave a single value in the set only if the source repeats itself.
    for (int i = 0; i < 8; ++i) sys.insert(Utils::getRandomU32());
    EXPECT_GT(sys.size(), 1u);
}

// The one seed setter also seeds the particles: emitters made after the same seed emit the same
// particles, and the system source makes them differ again.
TEST_F(SeededRandomTest, TheSeedAlsoRepeatsTheParticlesOfNewEmitters) {
    kit::AutoreleasePool pool;
    // Six steps of 1/60 s at 600 particles a second ask for 60, more than the 20 allowed, and a
    // life of 2 s outlasts the 0.1 s simulated. The variances matter: without them the positions
    // would not depend on the random draws and the comparisons would prove nothing.
    auto emitted = [] {
        kit::ParticleSystem* p = kit::ParticleSystem::createWithTotalParticles(20);
        p->setEmissionRate(600.f);
        p->setLife(2.f);
        p->setSpeed(50.f);
        p->setSpeedVar(40.f);
        p->setAngleVar(180.f);
        p->setPosVar(kit::Vec2(30.f, 30.f));
        for (int i = 0; i < 6; ++i) p->update(1.f / 60.f);
        std::vector<float> xy;
        for (size_t i = 0; i < p->getParticleCount(); ++i) {
            xy.push_back(p->getParticlePosition(i).x);
            xy.push_back(p->getParticlePosition(i).y);
        }
        return xy;
    };
    Utils::setRandomSeed(42);
    // The two initialisers run from left to right, so first comes from the first emitter after the
    // seed and second from the one after it.
    const std::vector<float> first = emitted(), second = emitted();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second) << "two emitters of one run differ";
    Utils::setRandomSeed(42);
    // The emitters must be made in the same order as before: the nth emitter after the seed
    // repeats the nth one of the earlier run.
    EXPECT_EQ(emitted(), first);
    EXPECT_EQ(emitted(), second);
    Utils::setSystemRandom();
    EXPECT_NE(emitted(), first);
}

TEST_F(SeededRandomTest, ShuffleKeepsElementsReachesEveryOrderAndLeavesTinyArraysAlone) {
    kit::AutoreleasePool pool;
    // Three elements have six orders. With 300 rounds each is expected about 50 times, so a
    // missing one points to a biased shuffle and not to bad luck.
    std::set<std::vector<long long>> orders;
    for (int round = 0; round < 300; ++round) {
        kit::Vector<kit::Integer*> arr;
        for (int i = 0; i < 3; ++i) arr.pushBack(kit::Integer::create(i));
        Utils::shuffleArr(arr);
        std::vector<long long> order;
        for (auto* v : arr) order.push_back(v->getValue());
        // Sorting a copy shows that no element was lost or doubled, while order itself stays as
        // shuffled for the set.
        std::vector<long long> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<long long>{0, 1, 2}));
        orders.insert(order);
    }
    EXPECT_EQ(orders.size(), 6u) << "all 3! orders must be possible";

    // Sizes 0 and 1 are the edge cases of a swap loop: there is no pair to swap, and an unsigned
    // size minus one would wrap round for the empty array.
    kit::Vector<kit::Integer*> empty;
    Utils::shuffleArr(empty);
    EXPECT_TRUE(empty.empty());
    kit::Vector<kit::Integer*> one;
    one.pushBack(kit::Integer::create(9));
    Utils::shuffleArr(one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.at(0)->getValue(), 9);
    // The cast gives the null a type, so that the overload taking an array pointer is called.
    Utils::shuffleArr(static_cast<kit::Array*>(nullptr));  // no crash
}

TEST(UtilsStrings, ReplaceSplitWidenAndCharSize) {
    // Inserted text is not searched again. Each of the three letters becomes two, which gives six;
    // searching the result again would find a match for ever.
    EXPECT_EQ(Utils::strReplace("aaa", "a", "aa"), "aaaaaa");
    // An empty search text would match at every position, so the input comes back unchanged.
    EXPECT_EQ(Utils::strReplace("abc", "", "x"), "abc");
    EXPECT_EQ(Utils::strReplace("a-b-c", "-", ""), "abc");
    EXPECT_EQ(Utils::strReplace("%d m", "%d", "12"), "12 m");

    // Empty pieces are dropped at the start, in the middle and at the end, so callers can't rely
    // on the position of a field that may be empty.
    EXPECT_EQ(Utils::strSplit(",a,,b,", ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Utils::strSplit("", ","), std::vector<std::string>{});
    // The second argument is a set of single separator characters, not one separator text: both
    // ',' and ';' split here. With no separators the whole text is one piece.
    EXPECT_EQ(Utils::strSplit("1,2;3", ",;"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Utils::strSplit("abc", ""), (std::vector<std::string>{"abc"}));

    // Only the digits are widened. Each one-byte digit becomes a three-byte UTF-8 character, '1'
    // turning into EF BC 91, so the two letters and two digits take 2 + 6 bytes.
    const std::string wide = Utils::strHalfToFull("Lv10");
    EXPECT_EQ(wide, "Lv\xEF\xBC\x91\xEF\xBC\x90");
    EXPECT_EQ(wide.size(), 2u + 6u);
    EXPECT_EQ(Utils::strHalfToFull("9x"), "\xEF\xBC\x99x");

    // The size is told from the lead byte alone. The values sit at or near the ends of the UTF-8
    // ranges: up to 7F is one byte, up to DF two, up to EF three, and F0 begins four.
    EXPECT_EQ(Utils::strCharSize(0x41), 1);
    EXPECT_EQ(Utils::strCharSize(0x7F), 1);
    EXPECT_EQ(Utils::strCharSize(0xC3), 2);
    EXPECT_EQ(Utils::strCharSize(0xDF), 2);
    EXPECT_EQ(Utils::strCharSize(0xE3), 3);
    EXPECT_EQ(Utils::strCharSize(0xEF), 3);
    EXPECT_EQ(Utils::strCharSize(0xF0), 4);
}

TEST(UtilsColour, BlendClampsAndTruncates) {
    const kit::Color3B black(0, 0, 0), white(255, 255, 255);
    // The blend factor is held to 0..1, so 1.5 gives the second colour and -1 the first. Without
    // the limit a channel would leave 0..255.
    EXPECT_EQ(Utils::getColor(black, white, 1.5f), white);
    EXPECT_EQ(Utils::getColor(black, white, -1.f), black);
    // Half of 255 is 127.5, and the fraction is cut off, not rounded up to 128.
    EXPECT_EQ(Utils::getColor(black, white, 0.5f), kit::Color3B(127, 127, 127));
    // The unit colour of the record colour: 10 % towards black, truncated.
    EXPECT_EQ(Utils::getColor(kit::Color3B(255, 196, 255), black, 0.1f), kit::Color3B(229, 176, 229));
    // Going down also truncates toward zero (200 -> 100 at 0.333: 166.7 -> 166).
    EXPECT_EQ(Utils::getColor(kit::Color3B(200, 0, 0), kit::Color3B(100, 0, 0), 0.333f).r, 166);
    // A t that is not a number blends nothing rather than converting NaN to a channel.
    EXPECT_EQ(Utils::getColor(kit::Color3B(10, 20, 30), white, std::nanf("")), kit::Color3B(10, 20, 30));
}

TEST(UtilsAngles, RotationByPointAndCoordinateRotation) {
    // The angle runs from the second point to the first, in degrees counterclockwise from the +x
    // axis. Negative results are moved up by a full turn, so straight down is 270 and not -90.
    EXPECT_FLOAT_EQ(Utils::getRotationByPoint(kit::Vec2(0, 1), kit::Vec2(0, 0)), 90.f);
    EXPECT_FLOAT_EQ(Utils::getRotationByPoint(kit::Vec2(0, -1), kit::Vec2(0, 0)), 270.f);
    EXPECT_FLOAT_EQ(Utils::getRotationByPoint(kit::Vec2(-1, 0), kit::Vec2(0, 0)), 180.f);
    // Only the difference of the points counts: (5,5) minus (4,4) is (1,1), which lies at 45
    // degrees.
    EXPECT_FLOAT_EQ(Utils::getRotationByPoint(kit::Vec2(5, 5), kit::Vec2(4, 4)), 45.f);
    // Just below the +x axis the angle is a hair under 360, which a float cannot hold: it is 0,
    // never 360.
    for (float y : {-1e-8f, -1e-6f}) {
        // Floats just below 360 are about 0.00003 apart. For y = -1e-8 the angle is about
        // -0.0000006 degrees, so adding 360 rounds to exactly 360, which would break code that
        // expects the half-open range 0..360.
        const float a = Utils::getRotationByPoint(kit::Vec2(1, y), kit::Vec2(0, 0));
        EXPECT_GE(a, 0.f) << y;
        EXPECT_LT(a, 360.f) << y;
    }
    // About -0.57 degrees becomes 359.43: a small angle that a float can hold must not be
    // flattened to 0.
    EXPECT_GT(Utils::getRotationByPoint(kit::Vec2(1, -1e-2f), kit::Vec2(0, 0)), 359.f);
    // A positive angle turns counterclockwise. The tolerance is needed because the cosine of 90
    // degrees does not come out as exactly 0 in floating point.
    const kit::Vec2 r = Utils::getCoordinateRotation(kit::Vec2(1, 0), 90.f);
    EXPECT_NEAR(r.x, 0.f, 1e-6);
    EXPECT_NEAR(r.y, 1.f, 1e-6);
    const kit::Vec2 q = Utils::getCoordinateRotation(kit::Vec2(2, 0), -90.f);
    EXPECT_NEAR(q.x, 0.f, 1e-6);
    EXPECT_NEAR(q.y, -2.f, 1e-6);
}

TEST(UtilsScales, DotsAndTilesWithStartValuesAndAfterChange) {
    EXPECT_FLOAT_EQ(Utils::getPixelPerDot(), 4.f);
    EXPECT_FLOAT_EQ(Utils::getPixelPerTile(), 8.f);
    EXPECT_FLOAT_EQ(Utils::pixelToDot(8.f), 2.f);
    EXPECT_FLOAT_EQ(Utils::pixelToTile(16.f), 2.f);
    EXPECT_EQ(Utils::dotToPixel(kit::Vec2(1, 2)), kit::Vec2(4, 8));
    EXPECT_EQ(Utils::tileToPixel(kit::Vec2(1, 2)), kit::Vec2(8, 16));
    // The scales are shared by the whole process. The new values differ from the start values, so
    // a conversion that still used 4 and 8 would fail.
    Utils::setPixelPerDot(2.f);
    Utils::setPixelPerTile(16.f);
    EXPECT_FLOAT_EQ(Utils::dotToPixel(3.f), 6.f);
    EXPECT_EQ(Utils::pixelToTile(kit::Vec2(32, 48)), kit::Vec2(2, 3));
    // Puts the start values back, since tests that run later read the same scales.
    Utils::setPixelPerDot(4.f);
    Utils::setPixelPerTile(8.f);
}

TEST(UtilsTime, SubtractionBorrowsMicroseconds) {
    // The microseconds give 100000 - 900000 = -800000, so the two whole seconds shrink by 0.8 to
    // 1.2.
    struct timeval a {10, 100000}, b {8, 900000};
    EXPECT_DOUBLE_EQ(Utils::getTimeSub(a, b), 1.2);
    EXPECT_DOUBLE_EQ(Utils::getTime(a), 10.1);
    struct timeval now;
    Utils::setNowTime(&now);
    EXPECT_NEAR(Utils::getTime(now), Utils::getTimeNow(), 1.0);
    // The clock counts seconds since the Unix epoch; one that counts from start-up would give a
    // far smaller number.
    EXPECT_GT(Utils::getTimeNow(), 1.6e9);
}

TEST(B2UtilsUnits, ConversionsMatchThirtyTwoPointsPerMetre) {
    EXPECT_FLOAT_EQ(B2Utils::getRatio(), 32.f);
    EXPECT_FLOAT_EQ(B2Utils::toMeter(16.f), 0.5f);
    EXPECT_FLOAT_EQ(B2Utils::toPixel(0.5f), 16.f);
    // Compared exactly: half a turn must give the float nearest to pi, with no rounding error on
    // the way.
    EXPECT_EQ(B2Utils::toRadian(180.f), static_cast<float>(3.141592653589793));
    EXPECT_NEAR(B2Utils::toDegrees(static_cast<float>(3.141592653589793)), 180.f, 1e-4);
    const b2Vec2 m = B2Utils::toMeters(kit::Vec2(160.f, 3200.f));
    EXPECT_FLOAT_EQ(m.x, 5.f);
    EXPECT_FLOAT_EQ(m.y, 100.f);
    EXPECT_EQ(B2Utils::toPixels(b2Vec2(0.5f, -1.f)), kit::Vec2(16.f, -32.f));
}

// One point seen from a box centred at the origin, with the side and diagonal expected for it. The
// margin is in degrees.
struct DirectionCase {
    kit::Vec2 point;
    kit::Size box;
    float margin;
    // 0 is the top, 1 the bottom, 2 the left and 3 the right side.
    int direction;
    // 0 means near no diagonal; 1 is upper right, 2 upper left, 3 lower right and 4 lower left.
    int obDirection;
    const char* label;  // logged diagonal, or "" for none
};

TEST(DirectionDataTable, SidesAndDiagonalsAroundABox) {
    // The first diagonal lies at the arc tangent of height / width, 45 degrees for a square, and
    // the others mirror it. A side includes the angle at which it starts, going counterclockwise.
    // The point (10,8) lies at 38.7 degrees, 6.3 from the diagonal, so a margin of 10 reaches it
    // and one of 5 does not.
    const DirectionCase cases[] = {
        {{0, 10}, {10, 10}, 10, 0, 0, ""},        // straight above a square box
        {{10, 10}, {10, 10}, 10, 0, 1, "右上"},   // on the upper-right diagonal: top side
        {{-10, 10}, {10, 10}, 10, 2, 2, "左上"},  // 135 degrees starts the left side
        {{-10, 0}, {10, 10}, 10, 2, 0, ""},
        {{-10, -10}, {10, 10}, 10, 1, 4, "左下"}, // 225 starts the bottom side
        {{0, -10}, {10, 10}, 10, 1, 0, ""},
        {{10, -10}, {10, 10}, 10, 3, 3, "右下"},  // 315 starts the right side
        {{10, 0}, {10, 10}, 10, 3, 0, ""},
        {{10, 8}, {10, 10}, 10, 3, 1, "右上"},    // 38.7 degrees: right side, within the margin
        {{10, 8}, {10, 10}, 5, 3, 0, ""},         // ... but not within a margin of 5
        // A wide box (height / width 0.5): the diagonal is at 26.57 degrees.
        {{10, 6}, {20, 10}, 0, 0, 0, ""},         // 30.96 degrees: above the diagonal
        {{10, 4}, {20, 10}, 0, 3, 0, ""},         // 21.8 degrees: right side
    };
    for (const auto& c : cases) {
        kit::AutoreleasePool pool;
        // A fresh capture for each case, so a diagonal logged by an earlier case can't satisfy or
        // spoil this one.
        kit::ScopedLogCapture logs;
        DirectionData* d = Utils::getDirectionWithBox(c.point, kit::Vec2(0, 0), c.box, c.margin);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getDirection(), c.direction) << c.point.x << "," << c.point.y;
        EXPECT_EQ(d->getObDirection(), c.obDirection) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(d->getRotationMargin(), c.margin);
        EXPECT_FLOAT_EQ(d->getDiagonalRate(), c.box.height / c.box.width);
        if (*c.label) {
            EXPECT_TRUE(logs.contains(c.label)) << c.label;
        } else {
            EXPECT_FALSE(logs.contains("右上") || logs.contains("左上") || logs.contains("右下") ||
                         logs.contains("左下"));
        }
    }
}

TEST(DirectionDataTable, RotationIsNormalisedToAFullTurn) {
    kit::AutoreleasePool pool;
    // The point lies at -45 degrees, which must be reported as 315.
    DirectionData* d = Utils::getDirectionWithBox(kit::Vec2(1, -1), kit::Vec2(0, 0), kit::Size(2, 2), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->getRotation(), 315.f);
    DirectionData* f = Utils::getDirectionWithBox(kit::Vec2(1, -1e-8f), kit::Vec2(0, 0), kit::Size(2, 2), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_LT(f->getRotation(), 360.f);
    // Whether the tiny negative angle ends as 0 or just under 360, it has to stay on the right
    // side and not fall outside the ranges.
    EXPECT_EQ(f->getDirection(), 3);
    // The arguments are the rotation, the margin and the height / width rate. The side is worked
    // out from them, so 90 degrees with a square rate is the top.
    DirectionData* e = DirectionData::create(90.f, 10.f, 1.f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getDirection(), 0);
    EXPECT_FLOAT_EQ(e->getRotation(), 90.f);
}

}  // namespace

#include "core/application.h"
#include "core/director.h"
#include "core/gl_view.h"

namespace {

TEST(UtilsScreen, SizeCentreAndLanguageComeFromTheEngine) {
    kit::AutoreleasePool pool;
    kit::Director* director = kit::Director::getInstance();
    // A view without a window is enough here. Its frame has the same 2:3 shape as the design size,
    // so the first check sees the design size unchanged.
    director->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, 960.f)));
    director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(Utils::getScreenSize(), kit::Size(320.f, 480.f));
    EXPECT_EQ(Utils::getCenterPos(), kit::Vec2(160.f, 240.f));
    // A taller phone keeps the width; the height follows the aspect ratio.
    director->getOpenGLView()->setFrameSize(640.f, 1136.f);
    // The width scale is 640 / 320 = 2, so the visible height is 1136 / 2 = 568.
    EXPECT_EQ(Utils::getScreenSize(), kit::Size(320.f, 568.f));

    kit::Application::setLanguageOverride("ja_JP.UTF-8");
    EXPECT_TRUE(Utils::isJapanese());
    kit::Application::setLanguageOverride("ko");
    EXPECT_FALSE(Utils::isJapanese());
    kit::Application::setLanguageOverride("");
    // The director is shared by the process, so the view is taken away again before other tests
    // run.
    director->setOpenGLView(nullptr);
}

}  // namespace

#include "nodes/frame_animation.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"

namespace {

TEST(UtilsAnimation, FramesFromANamePatternInOrder) {
    kit::AutoreleasePool pool;
    kit::FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
    kit::FileUtils::getInstance()->setSearchResolutionsOrder({"hd"});
    kit::SpriteFrameCache* cache = kit::SpriteFrameCache::getInstance();
    // Frames are found by name in this cache, so the sheet has to be loaded before an animation is
    // filled.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("std_parts_1.plist"));  // the sheet of the blocks
    kit::Animation* animation = kit::Animation::create(0.1f);
    Utils::setAnimationWithSpriteFrame(animation, "game_block%s.png", {"1", "2", "1"}, 3);
    ASSERT_EQ(animation->getFrames().size(), 3u);
    // The same pointer is expected, not an equal copy: the animation uses the cached frames, and a
    // repeated name gives the same frame twice.
    EXPECT_EQ(animation->getFrames().at(0), cache->getSpriteFrameByName("game_block1.png"));
    EXPECT_EQ(animation->getFrames().at(1), cache->getSpriteFrameByName("game_block2.png"));
    EXPECT_EQ(animation->getFrames().at(2), cache->getSpriteFrameByName("game_block1.png"));
    // Only count names are used; nothing happens for a count below one.
    Utils::setAnimationWithSpriteFrame(animation, "game_block%s.png", {"2", "1"}, 1);
    // Frames are added to those already there, so three plus one makes four. The second name is
    // ignored because the count is 1.
    EXPECT_EQ(animation->getFrames().size(), 4u);
    Utils::setAnimationWithSpriteFrame(animation, "game_block%s.png", {"2"}, 0);
    EXPECT_EQ(animation->getFrames().size(), 4u);
    // More frames than names: the missing ones are looked up with an empty name part.
    Utils::setAnimationWithSpriteFrame(animation, "game_block%s.png", {"2"}, 2);
    // The count asks for two frames, but the total grows by one: "game_block2.png" is added, while
    // a lookup that finds no frame adds nothing.
    EXPECT_EQ(animation->getFrames().size(), 5u);
}

}  // namespace
