// Golden images of the result panel drawn headless through EGL, in the language the program runs
// in (SKYHOP_TEST_LANG): a new best with its badge and confetti, and a time attack that
// missed the goal (dashes, buttons at once, no continue).

#include "result_fixture.h"

#include "Scenes/PLXGameResultLayer.h"

#include "golden.h"
#include "nodes/layer_color.h"
#include "nodes/menu_item.h"
#include "views/offscreen_view.h"
#include "render/image_io.h"
#include "render/renderer.h"
#include "render/texture_cache.h"

#include <array>
#include <cstdlib>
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

    static std::string named(const char* base) { return std::string(base) + "_" + test_support::testLanguage(); }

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

// With GL the share takes its picture at once: the panel with the title, without the buttons,
// written to the writable folder and posted by its full path.
TEST_F(ResultGoldenTest, ShareShotShowsTheTitleAndNoButtons) {
    recordRun(kGameModeNormal, 150.0, 2);
    PLXGameResultLayer* panel = panelOverSky();
    panel->showResult();
    run(4.f);
    ASSERT_TRUE(panel->getChildByTag(PLXGameResultLayer::kTagMenu)->isVisible());
    host()->clearCalls();
    panel->onSnsTapped(panel->getSnsButtons().at(0));
    const auto posts = host()->callsNamed("postSns");
    ASSERT_EQ(posts.size(), 1u);
    const std::string path = kit::FileUtils::getInstance()->getWritablePath() + "screenshot.jpg";
    EXPECT_EQ(posts[0].args[1], path);
    std::vector<uint8_t> bytes = kit::image_io::readFile(path);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(kit::image_io::decodeRGBA(bytes.data(), bytes.size(), rgba, w, h));
    if (const char* keep = std::getenv("RESULT_KEEP_SHOT")) kit::image_io::writeFile(keep, rgba.data(), w, h);
    // The title sits at the top; the retry button's place shows the panel's card, not orange.
    auto at = [&](float x, float y) {  // design points, y up; the shot is in pixels
        const int px = static_cast<int>(x * w / 320.f), py = h - 1 - static_cast<int>(y * h / 568.f);
        const uint8_t* p = &rgba[(static_cast<size_t>(py) * w + px) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const kit::Vec2 centre = Utils::getCenterPos();
    const auto retry = at(centre.x + 90.f, centre.y - 206.f + 52.f);
    EXPECT_FALSE(retry[0] > 200 && retry[1] < 160 && retry[2] < 80) << "the retry button is in the shot";
    // The title's place at the top (anchor top centre, 5 points below the edge, half size) is
    // mostly picture; without the title it would show the shaded backdrop.
    kit::Node* title = panel->getChildByTag(PLXGameResultLayer::kTagTitle);
    const kit::Size half = title->getContentSize() * 0.5f;
    ASSERT_GT(half.width, 0.f);
    const float top = Utils::getScreenSize().height - 5.f;
    const auto backdrop = at(8.f, top - half.height / 2.f);
    int samples = 0, picture = 0;
    for (float y = top - half.height * 0.9f; y < top - half.height * 0.1f; y += 2.f) {
        for (float x = centre.x - half.width * 0.4f; x < centre.x + half.width * 0.4f; x += 2.f) {
            const auto c = at(x, y);
            ++samples;
            if (std::abs(c[0] - backdrop[0]) + std::abs(c[1] - backdrop[1]) + std::abs(c[2] - backdrop[2]) > 60) ++picture;
        }
    }
    EXPECT_GT(picture * 5, samples) << picture << " of " << samples << " samples differ from the backdrop";
    // After the shot everything is back.
    EXPECT_TRUE(panel->getChildByTag(PLXGameResultLayer::kTagMenu)->isVisible());
    EXPECT_FALSE(panel->getChildByTag(PLXGameResultLayer::kTagTitle)->isVisible());
    const auto shown = shot();
    const uint8_t* p = &shown[(static_cast<size_t>(kH - 1 - static_cast<int>((centre.y - 154.f) * 2.f)) * kW +
                               static_cast<size_t>((centre.x + 90.f) * 2.f)) * 4];
    EXPECT_TRUE(p[0] > 200 && p[1] < 160 && p[2] < 80) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
}

}  // namespace
