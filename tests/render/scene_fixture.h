#pragma once
// A Director drawing into an off-screen EGL view: 240 x 360 pixels, 120 points wide, content
// scale 2 (the game's setup at a small size). frame() runs one mainLoop and reads it back.

#include "base/autorelease_pool.h"
#include "core/director.h"
#include "nodes/scene.h"
#include "platform/file_utils.h"
#include "views/offscreen_view.h"
#include "render/renderer.h"
#include "render/texture_cache.h"
#include "golden.h"

#include <gtest/gtest.h>

namespace kit {

class SceneFixture : public ::testing::Test {
protected:
    static constexpr int kW = 240, kH = 360;

    void SetUp() override {
        view = OffscreenView::create(kW, kH);
        ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
        Director* d = Director::getInstance();
        d->setOpenGLView(view);
        d->setDesignResolutionSize(120, 180, ResolutionPolicy::FIXED_WIDTH);
        d->setContentScaleFactor(2.f);
        FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
        FileUtils::getInstance()->setSearchResolutionsOrder({"hd"});
        Renderer::getInstance()->setClearColor(Color4F(0, 0, 0, 1));
    }
    void TearDown() override {
        Director::getInstance()->purge();
        Director::getInstance()->setOpenGLView(nullptr);
        TextureCache::getInstance()->purge();
    }
    /// Runs one frame and returns its pixels (rows from the top).
    std::vector<uint8_t> frame() {
        Director::getInstance()->mainLoop();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(Renderer::getInstance()->readPixels(px, w, h));
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        return px;
    }
    /// Runs scene for one frame and compares it with the golden name.
    ::testing::AssertionResult matchesGolden(const std::string& name, golden::Options opt = {}) {
        return golden::matches(name, frame(), kW, kH, opt);
    }
    /// The pixel at (x, y) from the top-left, as r, g, b, a.
    static std::array<int, 4> at(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * kW + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    /// The pixel under a design point (y up).
    static std::array<int, 4> atPoint(const std::vector<uint8_t>& px, float x, float y) {
        return at(px, int(x * 2.f), kH - 1 - int(y * 2.f));
    }
    static bool near(const std::array<int, 4>& got, const std::array<int, 4>& want, int tol = 3) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(got[i] - want[i]) > tol) return false;
        return true;
    }

    AutoreleasePool pool;
    OffscreenView* view = nullptr;
};

}  // namespace kit
