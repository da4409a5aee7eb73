// Culling and out-of-order batching change no pixel: a seeded run with every layer of the play
// scene (the sky drawn layer by layer), drawn through the off-screen view twice, once with every submission drawn as it comes
// (nothing culled, no batch joined out of order, every skeleton posed) and once as the renderer
// draws by default; the pictures at several frames must be the same to the byte.
#include "runflow_scene_fixture.h"

#include "autoplay.h"

#include "views/offscreen_view.h"
#include "render/renderer.h"
#include "render/texture_cache.h"

#include <algorithm>
#include <map>
#include <vector>

namespace runflow_test {
namespace {

// A quarter of the phone's pixels keeps the run quick; every layer is still drawn.
constexpr int kW = 160, kH = 284;

class CulledPicturesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        view = kit::OffscreenView::create(kW, kH);
        ASSERT_NE(view, nullptr) << "EGL surfaceless context (Mesa) is required";
        kit::Director* director = kit::Director::getInstance();
        director->setOpenGLView(view);
        director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
        director->setContentScaleFactor(2.f);
    }
    void TearDown() override {
        kit::Renderer::getInstance()->setPlainSubmission(false);
        kit::Renderer::getInstance()->setFillSaving(true);
        SceneTest::TearDown();
        kit::Director::getInstance()->setOpenGLView(nullptr);
    }

    struct Run {
        std::map<int, std::vector<uint8_t>> pictures;
        unsigned drawCalls = 0, quads = 0, culled = 0;  // summed over the frames
        int frames = 0;
    };

    // The seeded run under the demo player's policy, pictures at the given frames.
    Run play(bool plain, const std::vector<int>& at) {
        Run run;
        kit::Renderer* renderer = kit::Renderer::getInstance();
        renderer->setPlainSubmission(plain);
        // The sky's one-pass drawing rounds a shade differently (tests/runflow/test_composed_sky):
        // off both ways, so that culling and batching alone are compared.
        renderer->setFillSaving(false);
        Utils::setRandomSeed(7u);
        kit::Director::getInstance()->purge();
        PLXGameScene::clearSharedInstance();
        startScene(kGameModeNormal);
        if (!scene) return run;
        skyhop::AutoplayDriver driver(field());
        for (int f = 1; f <= at.back() && scene->gameState != kGameStateOver; ++f) {
            driver.frame(1.f / 60.f);
            frame();
            const kit::Renderer::FrameStats s = renderer->getFrameStats();
            run.drawCalls += s.drawCalls;
            run.quads += s.quads;
            run.culled += s.culled;
            run.frames = f;
            if (std::find(at.begin(), at.end(), f) != at.end()) {
                int w = 0, h = 0;
                EXPECT_TRUE(renderer->readPixels(run.pictures[f], w, h));
            }
        }
        return run;
    }
    kit::OffscreenView* view = nullptr;
};

TEST_F(CulledPicturesTest, AWholeRunLooksTheSameWithAndWithoutThem) {
    const std::vector<int> at = {30, 240, 480, 720};
    const Run plain = play(true, at);
    const Run culled = play(false, at);
    ASSERT_EQ(plain.frames, culled.frames) << "the same run";
    ASSERT_GE(plain.pictures.size(), 3u) << "the run ended too early to compare";
    for (const auto& [f, px] : plain.pictures) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(culled.pictures.count(f));
        const std::vector<uint8_t>& other = culled.pictures.at(f);
        ASSERT_EQ(px.size(), other.size());
        size_t differing = 0;
        for (size_t i = 0; i < px.size(); ++i) differing += px[i] != other[i];
        EXPECT_EQ(differing, 0u) << "bytes differ at frame " << f;
    }
    // And they did something: fewer calls and quads, and quads dropped off screen.
    EXPECT_EQ(plain.culled, 0u);
    EXPECT_GT(culled.culled, 0u);
    EXPECT_LT(culled.quads, plain.quads);
    EXPECT_LT(culled.drawCalls, plain.drawCalls);
}

}  // namespace
}  // namespace runflow_test
