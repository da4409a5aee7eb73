// The sky behind the play field: its colours, stars and landscape by height, the six clouds with
// their vertical wrap round the 628-point band and their sideways wrap, and the drift that stops
// only while the run is paused.
#include "runflow_scene_fixture.h"

#include "Parts/CloudSprite.h"
#include "Scenes/PLXGameBgLayer.h"

#include "nodes/layer_color.h"
#include "nodes/scene.h"
#include "nodes/sprite_frame_cache.h"

#include <cmath>

namespace runflow_test {
namespace {

// The fixture's window is 320 x 568 design points: the sky's change is measured from
// (568/2 - 120) / 32 = 5.125 m, the height of the screen's middle above the landscape's top.
constexpr double kOffset = 5.125;
constexpr float kW = 320.f, kH = 568.f;

class SkyTest : public SceneTest {
protected:
    /// A sky on its own (no scene, no field) in a running plain scene, built in mode.
    PLXGameBgLayer* lonelySky(GameMode mode) {
        manager()->activeMode = mode;
        kit::Scene* holder = kit::Scene::create();
        PLXGameBgLayer* sky = PLXGameBgLayer::create();
        EXPECT_NE(sky, nullptr);
        if (!sky) return nullptr;
        holder->addChild(sky);
        kit::Director::getInstance()->runWithScene(holder);
        return sky;
    }
    static kit::Color3B skyColour(PLXGameBgLayer* sky) { return sky->getChildByTag(kGameBgTagSky)->getColor(); }
    static int stars(PLXGameBgLayer* sky) { return sky->getChildByTag(kGameBgTagStars)->getOpacity(); }
    static float landscapeY(PLXGameBgLayer* sky) { return sky->getChildByTag(kGameBgTagLandscape)->getPositionY(); }
};

::testing::AssertionResult sameColour(const kit::Color3B& got, const kit::Color3B& want) {
    if (got.r == want.r && got.g == want.g && got.b == want.b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ") instead of (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ")";
}

TEST_F(SkyTest, BuildsItsPicturesInTagOrderAndSixCloudsAboveThem) {
    PLXGameBgLayer* sky = lonelySky(kGameModeNormal);
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(dynamic_cast<kit::LayerColor*>(sky->getChildByTag(kGameBgTagSky)), nullptr);
    EXPECT_EQ(sky->getChildByTag(kGameBgTagSky)->getContentSize().width, kW);
    EXPECT_EQ(sky->getChildByTag(kGameBgTagSky)->getContentSize().height, kH);
    EXPECT_EQ(sky->getChildByTag(kGameBgTagSky)->getOpacity(), 255);
    struct Picture {
        int tag;
        const char* frame;
    } pictures[] = {{kGameBgTagStars, "game_bg_stars.png"},
                    {kGameBgTagGradation, "game_bg_gradation.png"},
                    {kGameBgTagLandscape, "game_bg_landscape.png"},
                    {kGameBgTagWhite, "game_bg_white.png"}};
    for (const Picture& p : pictures) {
        auto* sprite = dynamic_cast<kit::Sprite*>(sky->getChildByTag(p.tag));
        ASSERT_NE(sprite, nullptr) << p.frame;
        EXPECT_TRUE(sprite->isFrameDisplayed(kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(p.frame)))
            << p.frame;
        EXPECT_EQ(sprite->getZOrder(), p.tag) << p.frame;
        EXPECT_EQ(sprite->getPositionX(), kW / 2.f) << p.frame;
    }
    EXPECT_TRUE(sameColour(sky->getChildByTag(kGameBgTagStars)->getColor(), kit::Color3B(253, 254, 138)));
    EXPECT_EQ(sky->getChildByTag(kGameBgTagGradation)->getOpacity(), 128);
    EXPECT_EQ(sky->getChildByTag(kGameBgTagWhite)->getOpacity(), 217);
    EXPECT_EQ(sky->getChildByTag(kGameBgTagWhite)->getPositionY(), kH / 2.f);

    // Type, rate and base position of each cloud, in list order; at height 0 the band's offset
    // (568 - 628) / 2 = -30 is all that moves them.
    struct Cloud {
        const char* frame;
        float rate, x, y;
    } clouds[] = {{"game_bg_cloud_01.png", 5.0f, 40.f, 284.f + 50.f},  {"game_bg_cloud_02.png", 4.5f, 280.f, 284.f + 100.f},
                  {"game_bg_cloud_03.png", 3.0f, 180.f, 284.f + 150.f}, {"game_bg_cloud_01.png", 5.0f, 240.f, 284.f + 350.f},
                  {"game_bg_cloud_03.png", 6.0f, 100.f, 284.f + 400.f}, {"game_bg_cloud_02.png", 5.0f, 0.f, 284.f + 470.f}};
    ASSERT_EQ(sky->getClouds().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        CloudSprite* cloud = sky->getClouds().at(i);
        EXPECT_EQ(cloud->getParent(), sky);
        EXPECT_EQ(cloud->getZOrder(), 6);
        EXPECT_TRUE(cloud->isFrameDisplayed(kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(clouds[i].frame)))
            << "cloud " << i;
        EXPECT_FLOAT_EQ(cloud->getRate(), clouds[i].rate) << "cloud " << i;
        EXPECT_EQ(cloud->getBasePosition(), kit::Vec2(clouds[i].x, clouds[i].y)) << "cloud " << i;
        EXPECT_FLOAT_EQ(cloud->getPositionX(), clouds[i].x) << "cloud " << i;
        EXPECT_FLOAT_EQ(cloud->getPositionY(), clouds[i].y - 30.f) << "cloud " << i;
    }
}

TEST_F(SkyTest, ColourStarsAndLandscapeFollowTheHeight) {
    const kit::Color3B half(63, 114, 255);  // (0,152,255) half-way to (127,77,255), truncated
    struct Case {
        double height;
        kit::Color3B colour;
        int stars;
        float landscape;
    } cases[] = {
        {0.0, kSkyColorLow, 0, 164.f},
        {-50.0, kSkyColorLow, 0, 164.f},          // below the start counts as the start
        {kOffset, kSkyColorLow, 0, 164.f},
        {kOffset + 10.0, kSkyColorLow, 0, 154.f},  // the landscape sinks a point per metre
        {kOffset + 400.0, kSkyColorLow, 0, 164.f - 400.f},
        {kOffset + 500.0, half, 127, 164.f - 500.f},
        {kOffset + 600.0, kSkyColorHigh, 255, 164.f - 600.f},
        {kOffset + 5000.0, kSkyColorHigh, 255, 164.f - 5000.f},
        {std::nan(""), kSkyColorLow, 0, 164.f},    // a broken height draws the start, not garbage
    };
    PLXGameBgLayer* sky = lonelySky(kGameModeNormal);
    ASSERT_NE(sky, nullptr);
    for (const Case& c : cases) {
        sky->updateBg(0.f, c.height);
        EXPECT_TRUE(sameColour(skyColour(sky), c.colour)) << "height " << c.height;
        EXPECT_EQ(stars(sky), c.stars) << "height " << c.height;
        // Not drawn at all while fully transparent (a screen-sized picture costs its fill).
        EXPECT_EQ(sky->getChildByTag(kGameBgTagStars)->isVisible(), c.stars > 0) << "height " << c.height;
        EXPECT_FLOAT_EQ(landscapeY(sky), c.landscape) << "height " << c.height;
    }
}

TEST_F(SkyTest, HardModeStartsOrangeAlreadyWhenBuiltAndTurnsVioletHighUp) {
    PLXGameBgLayer* sky = lonelySky(kGameModeHard);
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sameColour(skyColour(sky), kSkyColorLowHard));
    sky->updateBg(0.f, kOffset + 500.0);
    EXPECT_TRUE(sameColour(skyColour(sky), kit::Color3B(191, 128, 174)));
    sky->updateBg(0.f, kOffset + 600.0);
    EXPECT_TRUE(sameColour(skyColour(sky), kSkyColorHigh));
    for (GameMode mode : {kGameModeNormal, kGameModeTime100m, kGameModeAll}) {
        PLXGameBgLayer* other = lonelySky(mode);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(sameColour(skyColour(other), kSkyColorLow)) << "mode " << mode;
    }
}

TEST_F(SkyTest, CloudsSinkTwoPointsPerMetreAndWrapRoundTheBand) {
    PLXGameBgLayer* sky = lonelySky(kGameModeNormal);
    ASSERT_NE(sky, nullptr);
    CloudSprite* first = sky->getClouds().at(0);  // base y 334
    CloudSprite* last = sky->getClouds().at(5);   // base y 754, above the band until it sinks
    // sunk: 2 x (height above the start) in points; y on screen = wrapped y - 30.
    struct Case {
        double sunk;
        float firstY, lastY;
    } cases[] = {
        {0.0, 304.f, 724.f},         // 754 is above 628 and stays as it is
        {126.0, 178.f, 598.f},       // 628 exactly stays
        {333.0, -29.f, 391.f},       // 1 point above the band's bottom: no wrap yet
        {334.0, 598.f, 390.f},       // at 0 it reappears 628 higher
        {335.0, 597.f, 389.f},
        {334.0 + 628.0, 598.f, 390.f},  // a whole band lower: the same place
        {10000.0, 334.f - 10000.f + 628.f * 16.f - 30.f, 754.f - 10000.f + 628.f * 15.f - 30.f},
    };
    for (const Case& c : cases) {
        sky->updateBg(0.f, kOffset + c.sunk / 2.0);
        EXPECT_NEAR(first->getPositionY(), c.firstY, 1e-3) << "sunk " << c.sunk;
        EXPECT_NEAR(last->getPositionY(), c.lastY, 1e-3) << "sunk " << c.sunk;
    }
}

TEST_F(SkyTest, CloudsDriftAtTheirRateAndJumpToTheLeftAtWindowWidthPlus80) {
    PLXGameBgLayer* sky = lonelySky(kGameModeNormal);
    ASSERT_NE(sky, nullptr);
    CloudSprite* cloud = sky->getClouds().at(0);  // 5 points per second
    sky->updateBg(2.f, 0.0);
    EXPECT_FLOAT_EQ(cloud->getPositionX(), 50.f);
    EXPECT_FLOAT_EQ(sky->getClouds().at(1)->getPositionX(), 289.f);  // 4.5 per second

    cloud->setPositionX(394.f);
    sky->updateBg(1.f, 0.0);
    EXPECT_FLOAT_EQ(cloud->getPositionX(), 399.f);  // short of w + 80
    sky->updateBg(0.2f, 0.0);
    EXPECT_FLOAT_EQ(cloud->getPositionX(), -80.f);  // reached 400: -80 at once
    sky->updateBg(1.f, 0.0);
    EXPECT_FLOAT_EQ(cloud->getPositionX(), -75.f);
}

TEST_F(SkyTest, InAPlaySceneTheSkyReadsTheFieldEveryFrameAndStandsStillOnlyWhilePaused) {
    startScene(kGameModeNormal);
    PLXGameBgLayer* sky = scene->getBgLayer();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->scene, scene);
    EXPECT_EQ(sky->mainLayer, field());
    EXPECT_EQ(sky->getZOrder(), 0);
    CloudSprite* cloud = sky->getClouds().at(0);

    const float before = cloud->getPositionX();
    seconds(1.f);
    EXPECT_NEAR(cloud->getPositionX(), before + 5.f, 0.01f);  // drifts during the start banner

    field()->score = kOffset + 500.0;  // what the field's loop would report high up
    frame();
    EXPECT_TRUE(sameColour(skyColour(sky), kit::Color3B(63, 114, 255)));

    scene->onPause();
    ASSERT_EQ(scene->gameState, kGameStatePaused);
    const kit::Vec2 held = cloud->getPosition();
    field()->score = kOffset + 600.0;
    seconds(2.f);
    EXPECT_EQ(cloud->getPosition(), held);
    EXPECT_TRUE(sameColour(skyColour(sky), kit::Color3B(63, 114, 255)));

    scene->onResume();  // the field starts now and reports its own height from here on
    frame();
    EXPECT_GT(cloud->getPositionX(), held.x);
    EXPECT_TRUE(sameColour(skyColour(sky), kSkyColorLow));

    // Over (end banner, result panel): the clouds keep drifting.
    scene->gameState = kGameStateOver;
    const float atOver = cloud->getPositionX();
    seconds(1.f);
    EXPECT_NEAR(cloud->getPositionX(), atOver + 5.f, 0.01f);
}

TEST_F(SkyTest, ACloudOfAMissingPictureIsNone) {
    EXPECT_EQ(CloudSprite::create(9, 1.f), nullptr);
    CloudSprite* cloud = CloudSprite::create(3, 2.5f);
    ASSERT_NE(cloud, nullptr);
    EXPECT_TRUE(cloud->isFrameDisplayed(kit::SpriteFrameCache::getInstance()->getSpriteFrameByName("game_bg_cloud_03.png")));
    EXPECT_FLOAT_EQ(cloud->getRate(), 2.5f);
    EXPECT_EQ(cloud->getBasePosition(), kit::Vec2(0.f, 0.f));
}

}  // namespace
}  // namespace runflow_test
