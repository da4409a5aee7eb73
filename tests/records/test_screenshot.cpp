// The share screenshot: the running scene drawn off-screen and written as "screenshot.jpg".

#include "Managers/OsUtils.h"
#include "TestOsUtils.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "nodes/layer_color.h"
#include "nodes/scene.h"
#include "platform/file_utils.h"
#include "platform/image.h"
#include "views/offscreen_view.h"
#include "temp_dir.h"
#include "log_lines.h"

#include <gtest/gtest.h>

namespace {

// Draws a known two-colour scene into an off-screen view, has the screenshot helper save it, then
// decodes the file and compares single pixels. Each test first points the shared FileUtils at its
// own temporary folder, which is where the helper's file is looked for. The Director is shared as
// well, so the scene and view are taken out of it afterwards.
class ScreenShotTest : public ::testing::Test {
protected:
    void SetUp() override { kit::FileUtils::getInstance()->setWritablePath(dir.path()); }
    // Runs after a skip or a failed assertion as well, so the next test does not start with this
    // one's scene or view.
    void TearDown() override {
        kit::Director::getInstance()->purge();
        kit::Director::getInstance()->setOpenGLView(nullptr);
    }
    kit::AutoreleasePool pool;
    test_support::TempDir dir;
};

TEST_F(ScreenShotTest, WritesTheRunningSceneAsJpeg) {
    kit::OffscreenView* view = kit::OffscreenView::create(320, 480);
    if (!view) GTEST_SKIP() << "no EGL surfaceless context";
    kit::Director* director = kit::Director::getInstance();
    director->setOpenGLView(view);
    director->setDesignResolutionSize(160, 240, kit::ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(2.f);

    // Left half green, right half blue.
    kit::Scene* scene = kit::Scene::create();
    kit::LayerColor* left = kit::LayerColor::create(kit::Color4B(20, 200, 40, 255), 80, 240);
    kit::LayerColor* right = kit::LayerColor::create(kit::Color4B(30, 40, 210, 255), 80, 240);
    right->setPosition(kit::Vec2(80, 0));
    scene->addChild(left);
    scene->addChild(right);
    director->runWithScene(scene);
    director->mainLoop();

    const std::string name = TestOsUtils::instance()->saveScreenShot();
    ASSERT_EQ(name, "screenshot.jpg");
    kit::Image image;
    ASSERT_TRUE(image.initWithFile(dir.path() + name));
    // The screen in points times the content scale.
    ASSERT_EQ(image.getWidth(), 320);
    ASSERT_EQ(image.getHeight(), 480);
    // Four bytes per pixel and 320 pixels per row: (40, 240) starts at byte (240 * 320 + 40) * 4 =
    // 307360.
    auto px = [&](int x, int y) { return image.getData() + (static_cast<size_t>(y) * 320 + x) * 4; };
    // x = 40 and x = 280 are the middles of the two halves, far from the colour edge at x = 160;
    // the tolerance of 12 allows for JPEG loss.
    EXPECT_NEAR(px(40, 240)[1], 200, 12);
    EXPECT_NEAR(px(40, 240)[2], 40, 12);
    EXPECT_NEAR(px(280, 240)[2], 210, 12);
    EXPECT_NEAR(px(280, 240)[1], 40, 12);
}

TEST_F(ScreenShotTest, NoNameWithoutAPicture) {
    // The null view has no GL context: nothing can be drawn, so no (stale) file is offered.
    kit::Director::getInstance()->setOpenGLView(nullptr);
    test_support::writeFile(dir.path() + "screenshot.jpg", "an older picture");
    // The capture has to exist before the call, or the logged line would be missed.
    kit::ScopedLogCapture log;
    EXPECT_EQ(TestOsUtils::instance()->saveScreenShot(), "");
    EXPECT_FALSE(test_support::linesContaining(log, "saveScreenShot").empty());
}

}  // namespace
