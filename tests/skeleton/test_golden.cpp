// One pose of the test skeleton drawn off-screen through EGL, as the game would draw it: a plain
// instance and a mirrored one (negative x scale, as the player facing left), compared with a
// golden image. A few pixels are also checked by hand so the golden cannot hide a flipped picture.

#include "golden.h"

#include "base/autorelease_pool.h"
#include "core/director.h"
#include "nodes/scene.h"
#include "views/offscreen_view.h"
#include "render/renderer.h"
#include "render/texture_cache.h"
#include "skeleton/skeleton_animation.h"
#include "skeleton/skeleton_data_cache.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

const std::string kData = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/";

Color4B pixelAt(const std::vector<uint8_t>& rgba, int w, int x, int yFromTop) {
    const size_t i = (size_t(yFromTop) * size_t(w) + size_t(x)) * 4;
    return Color4B(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

bool near(const Color4B& a, const Color4B& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::string str(const Color4B& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

}  // namespace

TEST(SkeletonGolden, APoseAndItsMirrorDrawnOffScreen) {
    AutoreleasePool pool;
    Director* director = Director::getInstance();
    director->purge();
    SkeletonDataCache::getInstance()->purge();
    TextureCache::getInstance()->purge();

    // 64 x 64 points on 128 x 128 pixels: the content scale factor of the game.
    OffscreenView* view = OffscreenView::create(128, 128);
    ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
    director->setOpenGLView(view);
    director->setDesignResolutionSize(64, 64, ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(2.f);
    Renderer::getInstance()->setClearColor(Color4F(0.1f, 0.1f, 0.15f, 1.f));

    Scene* scene = Scene::create();
    director->runWithScene(scene);
    SkeletonAnimation* plain = SkeletonAnimation::create(kData + "stick.json", kData + "stick.atlas", 1.f);
    SkeletonAnimation* mirrored = SkeletonAnimation::create(kData + "stick.json", kData + "stick.atlas", 1.f);
    ASSERT_TRUE(plain && mirrored);
    scene->addChild(plain);
    scene->addChild(mirrored);
    // plain: "wave" a quarter in, the arm up at 45 degrees.
    plain->setPosition(16, 20);
    plain->setAnimation(0, "wave", true);
    plain->update(0.25f);
    // mirrored: "raise" at 0.75 s: moved by (3, 6) points, arm at 52.5 degrees, the tip showing
    // the small red picture at three quarters opacity.
    mirrored->setPosition(48, 40);
    mirrored->setScaleX(-1.f);
    mirrored->setAnimation(0, "raise", false);
    mirrored->update(0.75f);
    plain->pauseSchedulerAndActions();
    mirrored->pauseSchedulerAndActions();

    director->mainLoop();
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().drawCalls, 1u);  // both skeletons share the page
    EXPECT_EQ(Renderer::getInstance()->getFrameStats().quads, 4u);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::getInstance()->readPixels(rgba, w, h));
    ASSERT_EQ(w, 128);
    ASSERT_EQ(h, 128);

    // The yellow mark is the picture's top-left corner: up and to the left on the plain body
    // (points x 8..12, y 24..28), up and to the right on the mirrored one (x 49..53, y 50..54).
    const Color4B yellow(250, 220, 40, 255), red(220, 40, 40, 255);
    EXPECT_TRUE(near(pixelAt(rgba, w, 20, 76), yellow)) << str(pixelAt(rgba, w, 20, 76));
    EXPECT_TRUE(near(pixelAt(rgba, w, 20, 96), red)) << str(pixelAt(rgba, w, 20, 96));
    EXPECT_TRUE(near(pixelAt(rgba, w, 102, 24), yellow)) << str(pixelAt(rgba, w, 102, 24));
    EXPECT_TRUE(near(pixelAt(rgba, w, 78, 24), red)) << str(pixelAt(rgba, w, 78, 24));

    EXPECT_TRUE(golden::matches("skeleton_pose", rgba, w, h));

    // The view stays with the Director: tearing Mesa down before exit is not what this tests.
    director->purge();
}
