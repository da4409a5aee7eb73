// The pause panel and the cover drawn off-screen through EGL (Mesa) against golden images, in
// each language whose button pictures carry text; and how both behave under a finger.

#include "TestOsUtils.h"
#include "game_fixture.h"
#include "golden.h"

#include "Managers/PLXGameManager.h"
#include "Scenes/CoverLayer.h"
#include "Scenes/PLXGamePauseLayer.h"

#include "base/autorelease_pool.h"
#include "core/director.h"
#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/scene.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "views/offscreen_view.h"
#include "render/renderer.h"
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

/// The screen at half the phone's pixels: 320 x 568 pixels for 320 x 568 points.
constexpr int kW = 320, kH = 568;

// The parameter is a language code. It picks the sheets to load and ends the name of each golden
// image, so "pause_panel" in Japanese is compared with "pause_panel_ja".
class PanelGolden : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        kit::FileUtils* files = kit::FileUtils::getInstance();
        files->setResourceRoot(SKYHOP_TEST_ASSETS);
        files->setSearchResolutionsOrder({"hd"});
        view = kit::OffscreenView::create(kW, kH);
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test draws
        // without a view.
        ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
        kit::Director* d = kit::Director::getInstance();
        d->purge();
        d->setOpenGLView(view);
        d->setDesignResolutionSize(320, 480, kit::ResolutionPolicy::FIXED_WIDTH);
        // Two picture pixels make one point, so a picture 100 pixels wide takes 50 points, and 50
        // pixels on this half-size screen.
        d->setContentScaleFactor(2.f);
        kit::Renderer::getInstance()->setClearColor(kit::Color4F(0, 0, 0, 1));
        // The sheets must be in the cache before a panel is created, since its sprites find their
        // pictures there by frame name.
        useSheets(GetParam());
        TestOsUtils::instance()->reset();
    }
    // The director lets go of its scene first; the frames and then the textures that the scene
    // drew from are dropped after it.
    void TearDown() override {
        kit::Director::getInstance()->purge();
        kit::Director::getInstance()->setOpenGLView(nullptr);
        kit::SpriteFrameCache::getInstance()->removeSpriteFrames();
        kit::TextureCache::getInstance()->purge();
    }
    static void useSheets(const std::string& lang) {
        kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
        // Emptying the cache first keeps frames of the previous language from being found under
        // the same names.
        frames->removeSpriteFrames();
        frames->addSpriteFramesWithFile("cmm_parts_1_" + lang + ".plist");
        frames->addSpriteFramesWithFile("game_parts_1_" + lang + ".plist");
        frames->addSpriteFramesWithFile("game_parts_2.plist");
    }
    /// A scene with the day sky's colour behind whatever the test adds.
    kit::Scene* sceneOnSky() {
        kit::Scene* scene = kit::Scene::create();
        const kit::Size win = kit::Director::getInstance()->getWinSize();
        // At z-order -1 the sky stays behind the panel (4) and the cover (99).
        scene->addChild(kit::LayerColor::create(kit::Color4B(0, 152, 255, 255), win.width, win.height), -1);
        kit::Director::getInstance()->runWithScene(scene);
        return scene;
    }
    // Each call advances the scene by one frame before it reads the pixels, which matters where a
    // test counts frames. A failed read is recorded, but the test goes on with what was read.
    std::vector<uint8_t> frame() {
        kit::Director::getInstance()->mainLoop();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::Renderer::getInstance()->readPixels(px, w, h));
        return px;
    }
    std::string name(const char* what) const { return std::string(what) + "_" + GetParam(); }

    // As a member, the pool exists before SetUp() and outlives TearDown().
    kit::AutoreleasePool pool;
    kit::OffscreenView* view = nullptr;
};

TEST_P(PanelGolden, PausePanel) {
    kit::Scene* scene = sceneOnSky();
    scene->addChild(PLXGamePauseLayer::create(), 4);
    EXPECT_TRUE(kit::golden::matches(name("pause_panel"), frame(), kW, kH));
}

TEST_P(PanelGolden, PausePanelOnASquatScreen) {
    // 320 x 450 points (below 480): the buttons sit 38 points higher.
    constexpr int kSquatH = 450;
    kit::OffscreenView* squat = kit::OffscreenView::create(kW, kSquatH);
    ASSERT_NE(squat, nullptr);
    kit::Director* d = kit::Director::getInstance();
    // This replaces the view from SetUp(). The resolution is set again because its scale depends
    // on the size of the view.
    d->setOpenGLView(squat);
    d->setDesignResolutionSize(320, 480, kit::ResolutionPolicy::FIXED_WIDTH);
    kit::Scene* scene = sceneOnSky();
    scene->addChild(PLXGamePauseLayer::create(), 4);
    EXPECT_TRUE(kit::golden::matches(name("pause_panel_squat"), frame(), kW, kSquatH));
}

TEST_P(PanelGolden, CoverOverThePausePanel) {
    kit::Scene* scene = sceneOnSky();
    scene->addChild(PLXGamePauseLayer::create(), 4);
    CoverLayer* cover = CoverLayer::create();
    scene->addChild(cover, 99);
    cover->showCover();
    // 0.35 s: the indicator has turned three steps (90 degrees).
    for (int i = 0; i < 21; ++i) kit::Director::getInstance()->mainLoop();
    EXPECT_FLOAT_EQ(cover->getChildByTag(CoverLayer::kTagIndicator)->getRotation(), 90.f);
    EXPECT_TRUE(kit::golden::matches(name("cover"), frame(), kW, kH));
}

// The generator turns the language code into the end of the test's name, so a failure tells which
// language broke.
INSTANTIATE_TEST_SUITE_P(Languages, PanelGolden, ::testing::Values("en", "ja", "ko"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
