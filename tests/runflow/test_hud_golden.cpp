// Golden images of a run's screen with the head-up display up (field, sky, display) in each mode,
// drawn through the off-screen EGL view, in English, Japanese and Korean. Each picture shows a
// different state of the jump button: up (normal), pressed (hard), half transparent (time attack).
#include "runflow_scene_fixture.h"

#include "golden.h"

#include "Scenes/PLXGameInfoLayer.h"

#include "views/offscreen_view.h"
#include "render/renderer.h"
#include "render/texture_cache.h"

#include <ostream>
#include <string>
#include <vector>

namespace runflow_test {
namespace {

// Half the phone's pixels: 1 pixel per design point keeps the pictures small.
constexpr int kPixelsWide = 320, kPixelsHigh = 568;

struct GoldenCase {
    const char* lang;
    GameMode mode;
    const char* name;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name << " " << c.lang; }

/// A play scene drawn through the off-screen view in a language.
class OffscreenSceneTest : public SceneTest {
protected:
    virtual const char* language() const { return "en"; }
    void SetUp() override {
        SceneTest::SetUp();
        test_support::loadGameSheets(language());
        view = kit::OffscreenView::create(kPixelsWide, kPixelsHigh);
        ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
        kit::Director* director = kit::Director::getInstance();
        director->setOpenGLView(view);
        director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
        director->setContentScaleFactor(2.f);
        kit::Renderer::getInstance()->setClearColor(kit::Color4F(0, 0, 0, 1));
    }
    void TearDown() override {
        SceneTest::TearDown();
        kit::Director::getInstance()->setOpenGLView(nullptr);
        kit::TextureCache::getInstance()->purge();
        test_support::loadGameSheets("en");
    }
    std::vector<uint8_t> pixels() {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::Renderer::getInstance()->readPixels(px, w, h));
        EXPECT_EQ(w, kPixelsWide);
        EXPECT_EQ(h, kPixelsHigh);
        return px;
    }
    kit::OffscreenView* view = nullptr;
};

class HudGoldenTest : public OffscreenSceneTest, public ::testing::WithParamInterface<GoldenCase> {
protected:
    const char* language() const override { return GetParam().lang; }
};

TEST_P(HudGoldenTest, RunScreenWithTheDisplay) {
    const GoldenCase& c = GetParam();
    startScene(c.mode);
    seconds(1.6f);  // the start banner has come and gone
    PLXGameInfoLayer* hud = scene->getInfoLayer();
    ASSERT_NE(hud, nullptr);
    field()->score = 123.45;
    if (c.mode == kGameModeTime100m) {
        field()->playTime = 42.195f;
        field()->isDownArea = true;
    }
    if (c.mode == kGameModeHard) hud->updateActBtn(false);
    seconds(1.6f);  // the count-up has arrived and the digits have shrunk back
    frame();
    EXPECT_TRUE(kit::golden::matches(std::string("hud_") + c.name + "_" + c.lang, pixels(), kPixelsWide, kPixelsHigh));
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndLanguages, HudGoldenTest,
    ::testing::Values(GoldenCase{"en", kGameModeNormal, "normal"}, GoldenCase{"en", kGameModeHard, "hard"},
                      GoldenCase{"en", kGameModeTime100m, "time"}, GoldenCase{"ja", kGameModeNormal, "normal"},
                      GoldenCase{"ja", kGameModeHard, "hard"}, GoldenCase{"ja", kGameModeTime100m, "time"},
                      GoldenCase{"ko", kGameModeNormal, "normal"}, GoldenCase{"ko", kGameModeHard, "hard"},
                      GoldenCase{"ko", kGameModeTime100m, "time"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
        return std::string(info.param.name) + "_" + info.param.lang;
    });

// The banners over the run, once their fade-in has played (their pictures are the same in every
// language).
struct BannerShot {
    const char* name;
    void (PLXGameInfoLayer::*show)();
};
void PrintTo(const BannerShot& c, std::ostream* os) { *os << c.name; }

class HudBannerGoldenTest : public OffscreenSceneTest, public ::testing::WithParamInterface<BannerShot> {};

TEST_P(HudBannerGoldenTest, BannerOverTheRun) {
    startScene(kGameModeNormal);
    PLXGameInfoLayer* hud = scene->getInfoLayer();
    ASSERT_NE(hud, nullptr);
    frames(60);
    (hud->*GetParam().show)();
    seconds(0.6f);  // in animations last 0.35 s (start) and 0.45 s (the end banners)
    EXPECT_TRUE(kit::golden::matches(std::string("hud_banner_") + GetParam().name, pixels(), kPixelsWide, kPixelsHigh));
}

const BannerShot kBannerShots[] = {{"start", &PLXGameInfoLayer::showLabelStart},
                                   {"gameover", &PLXGameInfoLayer::showLabelGameover},
                                   {"finish", &PLXGameInfoLayer::showLabelFinish}};
INSTANTIATE_TEST_SUITE_P(Banners, HudBannerGoldenTest, ::testing::ValuesIn(kBannerShots),
                         [](const ::testing::TestParamInfo<BannerShot>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runflow_test
