// The pause panel's buttons and the modal cover under a finger, headless.

#include "runflow_scene_fixture.h"

#include "Scenes/PLXModeScene.h"

#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/scene.h"

namespace {

using runflow_test::SceneTest;

/// A touch at a design point (y up), down and up in the same frame.
void tapAt(float x, float y) { kit::Director::getInstance()->getOpenGLView()->tapDesignPoint(kit::Vec2(x, y), 7); }

// The cover tests call buildCoveredButton to fill cover and centre; the pause button tests never
// do, so in those cover stays null and they work on a panel or on the play scene instead.
class PanelTest : public SceneTest {
protected:
    /// A plain scene holding a button at the default menu priority under a cover.
    void buildCoveredButton() {
        kit::Scene* plain = kit::Scene::create();
        const kit::Size win = kit::Director::getInstance()->getWinSize();
        auto* picture = kit::LayerColor::create(kit::Color4B(255, 0, 0, 255), 100, 100);
        // The callback counts into the fixture through this, so buttonTaps shows whether a touch
        // got past the cover.
        auto* item = kit::MenuItemSprite::create(picture, nullptr, [this](kit::MenuItem*) { ++buttonTaps; });
        // Anchored at its middle in a menu placed mid-window, the 100 by 100 button lies under
        // centre, the point the tests tap.
        item->setAnchorPoint(kit::Vec2(0.5f, 0.5f));
        kit::Menu* menu = kit::Menu::create(item);
        menu->setPosition(kit::Vec2(win.width / 2, win.height / 2));
        plain->addChild(menu, 5);
        cover = CoverLayer::create();
        plain->addChild(cover, 99);
        kit::Director::getInstance()->runWithScene(plain);
        frame();
        centre = kit::Vec2(win.width / 2, win.height / 2);
    }
    CoverLayer* cover = nullptr;
    kit::Vec2 centre;
    int buttonTaps = 0;
};

TEST_F(PanelTest, TheCoverSwallowsEveryTouchWhileShown) {
    buildCoveredButton();
    tapAt(centre.x, centre.y);
    EXPECT_EQ(buttonTaps, 1) << "a hidden cover lets touches through";
    cover->showCover();
    tapAt(centre.x, centre.y);
    tapAt(5, 5);
    EXPECT_EQ(buttonTaps, 1) << "the cover at -130 takes the touch before the menu at -128";
    // One more tap must now get through, 1 + 1 = 2: swallowing ends with the hide and leaves the
    // menu working.
    cover->hideCover();
    tapAt(centre.x, centre.y);
    EXPECT_EQ(buttonTaps, 2);
}

TEST_F(PanelTest, TheIndicatorTurnsOnlyWhileShownAndKeepsItsAngle) {
    buildCoveredButton();
    kit::Node* indicator = cover->getChildByTag(CoverLayer::kTagIndicator);
    seconds(0.5f);
    EXPECT_EQ(indicator->getRotation(), 0.f) << "a hidden cover does not turn";
    EXPECT_FALSE(indicator->isVisible());
    cover->showCover();
    cover->showCover();  // twice: still one cover, turning at the same pace
    // The two samples fix the pace at 5 degrees a frame, with the first frame after a show not
    // turning: (25 - 1) * 5 = 120 here and (7 - 1) * 5 = 30 more below.
    frames(25);           // 0.4 s + a frame
    EXPECT_FLOAT_EQ(indicator->getRotation(), 120.f);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(cover->isCoverShown());
    EXPECT_EQ(cover->getChildrenCount(), 2u);
    cover->hideCover();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(indicator->getRotation(), 120.f);
    cover->showCover();
    frames(7);
    // Turning goes on from the angle kept while hidden, 120 + 30; a show that reset the indicator
    // would give 30.
    EXPECT_FLOAT_EQ(indicator->getRotation(), 150.f);
}

TEST_F(PanelTest, PauseButtonsSitHigherOnSquatScreens) {
    struct Case {
        float framePixelsHigh;
        float base;
    };
    // The design is 320 points wide on 640 pixels, so the heights are 568, 480 and 450 points. The
    // middle case is the boundary: 480 points still gets the low base, 450 the high one.
    for (Case c : {Case{1136.f, -206.f}, Case{960.f, -206.f}, Case{900.f, -168.f}}) {
        kit::Director* director = kit::Director::getInstance();
        director->purge();
        director->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, c.framePixelsHigh)));
        director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
        PLXGamePauseLayer* panel = PLXGamePauseLayer::create();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(PLXGamePauseLayer::buttonBaseY(), c.base) << c.framePixelsHigh;
        std::vector<float> ys;
        for (kit::Node* child : panel->getChildren()) {
            if (auto* menu = dynamic_cast<kit::Menu*>(child)) {
                EXPECT_EQ(menu->getPosition(), panel->centre);
                // Item positions are relative to the menu, which sits at the panel's centre; the
                // tapping test below adds that centre back.
                for (kit::Node* item : menu->getChildren()) ys.push_back(item->getPositionY());
            }
        }
        // Comparing the whole list also fixes the order, lowest button first: -206, -150, -94, or
        // -168, -112, -56 on the short screen.
        EXPECT_EQ(ys, (std::vector<float>{c.base, c.base + 56, c.base + 112})) << c.framePixelsHigh;
    }
}

TEST_F(PanelTest, PauseButtonsLeadBackIntoTheScene) {
    startScene(kGameModeNormal);
    const kit::Vec2 centre = scene->getPauseLayer()->centre;
    const float b = PLXGamePauseLayer::buttonBaseY();
    // Hidden, the panel takes no touch.
    tapAt(centre.x, centre.y + b + 112);
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    const std::vector<std::string> tapSound = {"playEffect(cmm_select.mp3, false)"};
    scene->onPause();
    // Cleared after the pause, so the list compared below holds just what the tap played.
    audio->clearCalls();
    tapAt(centre.x, centre.y + b + 112);  // resume
    EXPECT_EQ(scene->gameState, kGameStatePlaying);
    EXPECT_EQ(audio->callTexts(), tapSound);

    scene->onPause();
    audio->clearCalls();
    tapAt(centre.x, centre.y + b + 56);  // retry
    EXPECT_TRUE(scene->isSceneChanging);
    EXPECT_NE(PLXGameScene::sharedInstance(), scene) << "a new run in a new scene";
    EXPECT_EQ(audio->callTexts(), tapSound);
    seconds(0.5f);
    // The retry put another scene in place of the fixture's, so the pointer has to move on before
    // the next pause.
    scene = PLXGameScene::sharedInstance();
    ASSERT_EQ(kit::Director::getInstance()->getRunningScene(), scene);
    // Bounded at 60 frames, so a scene that never starts playing cannot hang the test.
    for (int i = 0; i < 60 && scene->gameState != kGameStatePlaying; ++i) frame();

    scene->onPause();
    audio->clearCalls();
    tapAt(centre.x, centre.y + b);  // mode select
    EXPECT_TRUE(scene->isSceneChanging);
    EXPECT_EQ(audio->callTexts(), tapSound);
    seconds(0.5f);
    // The mode button leads to the mode select, not to the title.
    EXPECT_NE(dynamic_cast<PLXModeScene*>(kit::Director::getInstance()->getRunningScene()), nullptr);
}

}  // namespace
