// Golden images of the menu screens in the build's language, drawn off-screen through EGL at
// 320 x 568 pixels (one pixel per point). SKYHOP_UPDATE_GOLDENS=1 rewrites them; each was looked
// at before it was committed.

#include "menus_fixture.h"

#include "golden.h"

#include "views/offscreen_view.h"
#include "render/renderer.h"

namespace menus_test {
namespace {

class ScreenGolden : public GameTest {
protected:
    static constexpr int kW = 320, kH = 568;

    void startDrawn() {
        offscreen = kit::OffscreenView::create(kW, kH);
        ASSERT_NE(offscreen, nullptr) << "EGL surfaceless context (Mesa) is required";
        start(offscreen);
    }
    ::testing::AssertionResult matches(const std::string& screen) {
        frame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (!kit::Renderer::getInstance()->readPixels(px, w, h)) return ::testing::AssertionFailure() << "no pixels";
        // The title's float and pulse are exactly repeatable at fixed frames; scaled pictures
        // may still round a few edge pixels differently.
        kit::golden::Options opt;
        opt.maxDiffPixels = 64;
        return kit::golden::matches(screen + "_" + test_support::testLanguage(), px, w, h, opt);
    }

    kit::OffscreenView* offscreen = nullptr;
};

TEST_F(ScreenGolden, Title) {
    startDrawn();
    settle();
    EXPECT_TRUE(matches("title"));
}

TEST_F(ScreenGolden, ModeSelectOfAFreshInstall) {
    startDrawn();
    goTo(Screen::Mode);
    EXPECT_TRUE(matches("mode_fresh"));
}

TEST_F(ScreenGolden, ModeSelectAllUnlockedWithBests) {
    manager()->normalScoreEt->highScore = 734.52;
    manager()->hardScoreEt->highScore = 128.07;
    manager()->timeScoreEt->highScore = 21.345;
    manager()->saveData();
    startDrawn();
    EXPECT_TRUE(manager()->commonEt->isOver500m) << "the title applied the unlocks";
    goTo(Screen::Mode);
    EXPECT_TRUE(matches("mode_unlocked"));
}

TEST_F(ScreenGolden, HowtoFromTheTitle) {
    startDrawn();
    goTo(Screen::HowtoFromTitle);
    EXPECT_TRUE(matches("howto_top"));
}

TEST_F(ScreenGolden, HowtoBeforeTheFirstGame) {
    startDrawn();
    goTo(Screen::HowtoBeforePlay);
    EXPECT_TRUE(matches("howto_start"));
}

}  // namespace
}  // namespace menus_test
