// The sky drawn in one pass (its colour, gradation, landscape and haze cut into bands, each band
// one opaque quad) against the same frame drawn layer by layer: at every height the sky passes
// through, in the normal and the hard mode's colours, the pictures must match within the golden
// tests' tolerance, and the frame must shade fewer pixels, its clear painting the sky colour. Each case draws one state of the play scene twice,
// through the off-screen view at the phone's pixels.
#include "runflow_scene_fixture.h"

#include "Scenes/PLXGameBgLayer.h"

#include "core/director.h"
#include "render/render_target.h"
#include "render/renderer.h"
#include "views/offscreen_view.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace runflow_test {
namespace {

constexpr int kW = 640, kH = 1136;

struct SkyCase {
    const char* name;
    GameMode mode;
    double height;  // metres climbed
    bool gradationAlone;  // a band of the gradation alone on screen, no stars
};

void PrintTo(const SkyCase& c, std::ostream* os) { *os << c.name; }

/// The golden tests' rule: at most 8 pixels differ by more than 3 in some channel.
::testing::AssertionResult alike(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size() || got.empty()) return ::testing::AssertionFailure() << "no picture to compare";
    size_t differing = 0, beyondOne = 0;
    int worst = 0;
    for (size_t i = 0; i < got.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(got[i + c]) - int(want[i + c])));
        worst = std::max(worst, d);
        differing += d > 3;
        beyondOne += d > 1;
    }
    if (differing > 8)
        return ::testing::AssertionFailure() << differing << " pixels differ by more than 3 (worst " << worst << ")";
    return ::testing::AssertionSuccess() << beyondOne << " pixels differ by more than 1 (worst " << worst << ")";
}

class ComposedSkyTest : public SceneTest, public ::testing::WithParamInterface<SkyCase> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        view = kit::OffscreenView::create(kW, kH);
        ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
        kit::Director* director = kit::Director::getInstance();
        director->setOpenGLView(view);
        director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
        director->setContentScaleFactor(2.f);
        kit::Renderer::getInstance()->setClearColor(kit::Color4F(0.f, 0.f, 0.f, 1.f));
    }
    void TearDown() override {
        kit::Renderer::getInstance()->setFillSaving(true);
        SceneTest::TearDown();
        kit::Director::getInstance()->setOpenGLView(nullptr);
    }

    struct Drawn {
        std::vector<uint8_t> pixels;
        kit::Renderer::FrameStats stats;
    };
    /// The running scene drawn once as it stands (nothing advances between two draws), into
    /// the frame or into a render target cleared to black (as a transition draws it).
    Drawn draw(bool saving, bool intoTarget = false) {
        kit::Renderer* renderer = kit::Renderer::getInstance();
        kit::Director* director = kit::Director::getInstance();
        renderer->setFillSaving(saving);
        renderer->beginFrame(director->getWinSize(), view->getFrameSize());
        kit::RenderTarget* target = intoTarget ? kit::RenderTarget::create(kW, kH) : nullptr;
        if (target) {
            renderer->pushRenderTarget(target, director->getWinSize());
            renderer->clear(kit::Color4F(0.f, 0.f, 0.f, 1.f));
        }
        director->getRunningScene()->visit(renderer, kit::AffineTransform::identity());
        Drawn d;
        int w = 0, h = 0;
        if (target) {
            EXPECT_TRUE(renderer->readPixels(d.pixels, w, h));
            renderer->popRenderTarget();
        }
        renderer->endFrame();
        d.stats = renderer->getFrameStats();
        if (!target) {
            EXPECT_TRUE(renderer->readPixels(d.pixels, w, h));
        }
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        return d;
    }
    kit::OffscreenView* view = nullptr;
};

TEST_P(ComposedSkyTest, LooksAsLayerByLayer) {
    const SkyCase& c = GetParam();
    startScene(c.mode);
    ASSERT_NE(scene, nullptr);
    frames(30);
    field()->score = c.height;
    frames(2);  // the sky follows the height in its update
    // What is left over the sky (the hero, the walls, the display) is drawn alike both ways.
    const Drawn layered = draw(false);
    const Drawn composed = draw(true);
    const ::testing::AssertionResult same = alike(composed.pixels, layered.pixels);
    EXPECT_TRUE(same);
    RecordProperty("difference", same.message());
    const kit::Color4F black(0.f, 0.f, 0.f, 1.f);
    EXPECT_TRUE(layered.stats.clearedTo == black);
    EXPECT_FALSE(composed.stats.clearedTo == black) << "cleared to the sky colour";
    // The sky alone was 1.8 to 2.6 screens layer by layer; in bands it is at most one.
    EXPECT_LT(composed.stats.shadedPixels, layered.stats.shadedPixels - 0.75 * kW * kH);
    EXPECT_LE(composed.stats.blendedPixels, layered.stats.blendedPixels);
    // Where the gradation shows alone (its rows are each one colour), no texture is read: the
    // band is strips of colour (under the stars it is drawn as before, so as not to hide them).
    if (c.gradationAlone) {
        EXPECT_GE(composed.stats.untexturedCalls, 1u) << "the gradation's band as colour strips";
    }

    // Into a render target (a transition's) the clear is the target's: the colour is one quad.
    const Drawn layeredTarget = draw(false, true);
    const Drawn composedTarget = draw(true, true);
    EXPECT_TRUE(alike(composedTarget.pixels, layeredTarget.pixels)) << "in a render target";
    EXPECT_TRUE(alike(composedTarget.pixels, composed.pixels)) << "in a render target and in the frame";
    EXPECT_TRUE(composedTarget.stats.clearedTo == black);
}

// Heights: the landscape high (0 m) and sinking through the haze (60, 123 m), its hills at the
// haze's lower edge (250 m), gone (330 m); the stars fading in (450 m) and out at full (700 m).
const SkyCase kSkyCases[] = {
    {"normal_0m", kGameModeNormal, 0.0, true},          {"normal_60m", kGameModeNormal, 60.0, true},
    {"normal_123m", kGameModeNormal, 123.45, true},     {"normal_250m", kGameModeNormal, 250.0, true},
    {"normal_330m", kGameModeNormal, 330.0, true},      {"hard_40m", kGameModeHard, 40.0, true},
    {"hard_300m", kGameModeHard, 300.0, true},          {"normal_450m_stars", kGameModeNormal, 450.0, false},
    {"normal_700m_stars", kGameModeNormal, 700.0, false}, {"hard_520m_stars", kGameModeHard, 520.0, false},
};
INSTANTIATE_TEST_SUITE_P(Heights, ComposedSkyTest, ::testing::ValuesIn(kSkyCases),
                         [](const ::testing::TestParamInfo<SkyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runflow_test
