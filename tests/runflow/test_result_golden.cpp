// Golden images of the result panel drawn headless through EGL, in the language this program was
// built for (RESULT_TEST_LANG): a new best with its badge and confetti, and a time attack that
// missed the goal (dashes, buttons at once, no continue).

#include "result_fixture.h"

#include "Scenes/PLXGameResultLayer.h"

#include "golden.h"
#include "nodes/layer_color.h"
#include "platform/views/offscreen_view.h"
#include "render/renderer.h"
#include "render/texture_cache.h"

#include <string>
#include <vector>

namespace {

class ResultGoldenTest : public result_test::RunflowTest {
protected:
    static constexpr int kW = 640, kH = 1136;

    kit::GLView* makeView() override {
        view = kit::OffscreenView::create(kW, kH);
        return view;
    }
    void SetUp() override {
        RunflowTest::SetUp();
        ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
        kit::Renderer::getInstance()->setClearColor(kit::Color4F(0, 0, 0, 1));
    }
    void TearDown() override {
        RunflowTest::TearDown();
        kit::Director::getInstance()->setOpenGLView(nullptr);
        kit::TextureCache::getInstance()->purge();
    }

    // A play-field-like backdrop (the sky's top colour) with the panel over it.
    PLXGameResultLayer* panelOverSky() {
        kit::Scene* scene = stage();
        kit::LayerColor* sky = kit::LayerColor::create(kit::Color4B(56, 112, 178, 255));
        scene->addChild(sky, 0);
        PLXGameResultLayer* panel = PLXGameResultLayer::create();
        scene->addChild(panel, 5, 5);
        return panel;
    }

    std::vector<uint8_t> shot() {
        frame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::Renderer::getInstance()->readPixels(px, w, h));
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        return px;
    }

    static std::string named(const char* base) { return std::string(base) + "_" + RESULT_TEST_LANG; }

    kit::OffscreenView* view = nullptr;
};

TEST_F(ResultGoldenTest, NewRecordWithConfetti) {
    recordRun(kGameModeNormal, 523.45, 6);
    PLXGameResultLayer* panel = panelOverSky();
    panel->showResult();
    // Count-up, celebration, buttons; then long enough for the confetti to fall into view.
    for (int i = 0; i < 600 && !panel->getChildByTag(PLXGameResultLayer::kTagMenu)->isVisible(); ++i) frame();
    run(1.2f);
    // Particles on a software rasteriser: a few more pixels may differ at their edges.
    EXPECT_TRUE(kit::golden::matches(named("result_new_record"), shot(), kW, kH, {6, 200}));
}

TEST_F(ResultGoldenTest, TimeAttackWithoutATime) {
    manager()->getScoreEt(kGameModeTime100m)->updateScore(24.5);
    recordRun(kGameModeTime100m, 0.0, 3);
    PLXGameResultLayer* panel = panelOverSky();
    panel->showResult();
    run(1.f);
    EXPECT_TRUE(kit::golden::matches(named("result_time_no_time"), shot(), kW, kH));
}

}  // namespace
