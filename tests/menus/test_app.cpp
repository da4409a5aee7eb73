// The application object: its start-up, the design size of different screens, background and
// foreground, and the renderer initialisation again after a GL context loss on every screen.

#include "menus_fixture.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"

#include "core/notification_center.h"
#include "views/offscreen_view.h"
#include "render/renderer.h"
#include "param_names.h"
#include "render/texture2d.h"
#include "nodes/sprite_frame.h"

#include <cmath>
#include <set>

namespace menus_test {
namespace {

using App = GameTest;

// The test writes known records and app data to the store, then spoils the copies in memory, so
// the values checked after start() can only have come from reading the store.
TEST_F(App, StartUpSetsTheEngineUpLoadsTheRecordsAndRunsTheTitle) {
    manager()->normalScoreEt->highScore = 42.5;
    manager()->saveData();
    // Zeroed after the save: if start-up did not load the records, the check below would find 0
    // instead of 42.5.
    manager()->normalScoreEt->highScore = 0;
    // The app data as stored, and a different value in memory that start-up must read over.
    AdsData* ads = AppData::sharedInstance()->getAdsData();
    ads->setInterstitialEnable(false);
    AppData::sharedInstance()->saveData(true);
    ads->setInterstitialEnable(true);
    kit::Director* director = kit::Director::getInstance();
    // A half-speed interval and visible statistics are the opposite of what start-up must set, so
    // the checks for 1/60 and for hidden statistics cannot pass on values that were already there.
    director->setAnimationInterval(1.0 / 30.0);
    director->setDisplayStats(true);
    start();
    EXPECT_EQ(director->getOpenGLView(), view) << "the host's view is the shared one";
    EXPECT_EQ(GameApp::sharedGLView(), view);
    EXPECT_EQ(kit::Application::getInstance(), GameApp::sharedApp());
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.f);
    EXPECT_EQ(kit::FileUtils::getInstance()->getSearchResolutionsOrder(), std::vector<std::string>{"hd"});
    EXPECT_DOUBLE_EQ(manager()->normalScoreEt->highScore, 42.5) << "records loaded";
    EXPECT_FALSE(ads->getInterstitialEnable()) << "app data loaded";
    // Puts the flag back in memory and in the store, so that the false written above does not stay
    // behind for whatever reads the app data next.
    ads->setInterstitialEnable(true);
    AppData::sharedInstance()->saveData(true);
    // Every sound preloaded, the sheets of all five descriptions in the frame cache.
    size_t preloaded = 0;
    // rfind with position 0 can match at the very start only, so this is a prefix test and does
    // not search the rest of the text.
    for (const std::string& c : audio->callTexts())
        if (c.rfind("preloadEffect(", 0) == 0) ++preloaded;
    EXPECT_EQ(preloaded, 9u);
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    for (const char* frame : {"top_bg.png", "mode_1_btn_u.png", "score_std_0.png", "cmm_btn_start_u.png"})
        EXPECT_NE(frames->getSpriteFrameByName(frame), nullptr) << frame;
    // The title runs at once, without a cross-fade.
    EXPECT_NE(runningAs<PLXTopScene>(), nullptr);
    // The whole list is compared, so a second scene reported during start-up would fail here as
    // well as a missing one.
    EXPECT_EQ(analyticsScenes(), std::vector<std::string>{"TopView"});
}

// The pictures of start-up: the title's sheets are decoded and uploaded before its first frame,
// the others (and the skeletons' pages) are decoded while it shows and uploaded between frames.
// A frame draws only pictures that are up by its end (one drawn early is taken at once), so every
// screen on the way into a run shows its pictures in the frame that first shows it.
TEST_F(App, TheTitleComesBeforeThePlaySheetsAndEveryScreenFindsItsPicturesUp) {
    kit::OffscreenView* offscreen = kit::OffscreenView::create(160, 284);
    ASSERT_NE(offscreen, nullptr) << "EGL surfaceless context (Mesa) is required";
    start(offscreen);
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    auto textureOf = [frames](const char* name) -> kit::Texture2D* {
        kit::SpriteFrame* f = frames->getSpriteFrameByName(name);
        return f ? f->getTexture() : nullptr;
    };
    for (const char* name : {"top_bg.png", "top_title.png", "cmm_btn_start_u.png"}) {
        ASSERT_NE(textureOf(name), nullptr) << name;
        EXPECT_NE(textureOf(name)->getName(), 0u) << name << ": the title's sheets are up before its first frame";
        EXPECT_FALSE(textureOf(name)->isDecodePending()) << name;
    }
    std::set<const kit::Texture2D*> later;
    for (const char* name : {"game_wall1.png", "game_bg_gradation.png", "score_std_0.png"}) {
        kit::Texture2D* t = textureOf(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_GT(t->getPixelsWide(), 0) << name << ": the size is known at once";
        EXPECT_TRUE(t->isDecodePending()) << name << ": decoded while the title shows";
        EXPECT_EQ(t->getName(), 0u) << name << ": nothing is uploaded before the first frame but the title's";
        later.insert(t);
    }
    kit::Texture2D* banners = kit::TextureCache::getInstance()->getTextureForKey("game_title.png");
    ASSERT_NE(banners, nullptr) << "the banners' page is asked for ahead of the first run";
    EXPECT_TRUE(banners->isDecodePending());
    later.insert(banners);

    // Frames, each checked: what it drew is up, and the title draws none of the later pictures.
    kit::Renderer* renderer = kit::Renderer::getInstance();
    std::vector<kit::Renderer::CapturedPiece> pieces;
    auto checkedFrames = [&](int n, const char* where) {
        for (int i = 0; i < n; ++i) {
            pieces.clear();
            renderer->setCapture(&pieces);
            frame();
            renderer->setCapture(nullptr);
            const bool title = runningAs<PLXTopScene>() != nullptr;
            for (const auto& piece : pieces) {
                if (!piece.texture) continue;
                EXPECT_NE(piece.texture->getName(), 0u) << where << ": " << piece.texture->getPath() << " drawn, not up";
                if (title) {
                    EXPECT_EQ(later.count(piece.texture), 0u) << "the title drew " << piece.texture->getPath();
                }
            }
        }
    };
    checkedFrames(30, "title");
    tap(items(layer<PLXTopLayer>()).at(0));
    checkedFrames(20, "mode select");
    ASSERT_NE(runningAs<PLXModeScene>(), nullptr);
    tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagNormal));
    checkedFrames(20, "how-to");
    ASSERT_NE(runningAs<PLXHowtoScene>(), nullptr);
    tap(items(layer<PLXHowtoLayer>()).at(0));
    checkedFrames(40, "play");
    ASSERT_NE(runningAs<PLXGameScene>(), nullptr);
    // What the run has not drawn yet goes up as its decode ends (here: all at once).
    kit::TextureCache::getInstance()->uploadAllDecoded();
    EXPECT_EQ(kit::TextureCache::getInstance()->getDecodingCount(), 0u);
    for (const kit::Texture2D* t : later) EXPECT_NE(t->getName(), 0u) << t->getPath();
}

// One device size with the results expected from it. The design height is 320 * h / w, for
// instance 320 * 1136 / 640 = 568 points.
struct Screen2 {
    float w, h;         // pixels
    float designH;      // points
    bool tablet;
};

class DesignSize : public GameTest, public ::testing::WithParamInterface<Screen2> {};

TEST_P(DesignSize, TheDesignIs320PointsWideAndFollowsTheAspectRatio) {
    const Screen2& c = GetParam();
    // The view goes in with start(), so the design size is worked out from these pixels before the
    // title or another screen is laid out.
    start(kit::GLView::createNull(kit::Size(c.w, c.h)));
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(win.width, 320.f);
    // A tolerance is needed because the height comes from a float division that need not be exact:
    // 1242 x 2688 pixels give about 692.56 points.
    EXPECT_NEAR(win.height, c.designH, 1e-3);
    EXPECT_EQ(os()->isTablet(), c.tablet);
    // The mode select's top button sits higher on a tablet.
    goTo(Screen::Mode);
    // Item 3 is the button back to the title, as the tap below proves. Its y is negative because
    // the menu items are placed relative to the layer's centre.
    EXPECT_FLOAT_EQ(items(layer<PLXModeLayer>()).at(3)->getPosition().y, c.tablet ? -147.f : -185.f);
    // Buttons are where their pictures are whatever the scale: a touch finds the start again.
    tap(items(layer<PLXModeLayer>()).at(3));
    settle();
    EXPECT_NE(runningAs<PLXTopScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, DesignSize,
                         ::testing::Values(Screen2{1080.f, 1920.f, 320.f * 16.f / 9.f, false},
                                           Screen2{640.f, 1136.f, 568.f, false},
                                           Screen2{768.f, 1024.f, 320.f * 4.f / 3.f, true},
                                           Screen2{1242.f, 2688.f, 320.f * 2688.f / 1242.f, false}),
    [](const ::testing::TestParamInfo<Screen2>& info) {
                             return std::to_string(int(info.param.w)) + "x" + std::to_string(int(info.param.h));
                         });

TEST_F(App, BackgroundStopsTheLoopAndForegroundRestartsIt) {
    start();
    std::vector<std::string> posted;
    kit::NotificationCenter* centre = kit::NotificationCenter::getInstance();
    // Each observer copies its name but holds posted by reference. Both must be removed before the
    // test returns, or a later notification would write to a vector that is gone.
    for (const char* name : {"notificationEnterBackground", "notificationEnterForeground"})
        centre->addObserver(this, name, [&posted, name](kit::Ref*) { posted.push_back(name); });
    kit::Director* director = kit::Director::getInstance();
    // Music has to be playing for the pause to mean anything. The call log is cleared afterwards,
    // so the lists compared below hold just what the background and foreground changes asked for.
    kit::AudioEngine::getInstance()->playBackgroundMusic("bgm_test.mp3", true);
    audio->clearCalls();
    GameApp::sharedApp()->enterBackground();
    EXPECT_EQ(audio->callTexts(), std::vector<std::string>{"pauseBackgroundMusic()"}) << "the music waits at home";
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(manager()->controlType, kControlTypeBackground);
    // The frame count is taken while the loop is stopped. The five frames requested next must
    // leave it as it is, and the two after the return to the foreground must raise it.
    const unsigned before = director->getTotalFrames();
    frames(5);
    EXPECT_EQ(director->getTotalFrames(), before) << "no frames in the background";
    audio->clearCalls();
    GameApp::sharedApp()->enterForeground();
    EXPECT_EQ(audio->callTexts(), std::vector<std::string>{"resumeBackgroundMusic()"});
    EXPECT_TRUE(director->isAnimating());
    kit::AudioEngine::getInstance()->stopBackgroundMusic();
    frames(2);
    EXPECT_GT(director->getTotalFrames(), before);
    // Comparing the ordered list shows that each notification was posted exactly once, the
    // background one first.
    EXPECT_EQ(posted, (std::vector<std::string>{"notificationEnterBackground", "notificationEnterForeground"}));
    centre->removeObserver(this, "notificationEnterBackground");
    centre->removeObserver(this, "notificationEnterForeground");
}

TEST_F(App, AnInterstitialShownBeforeTheBackgroundKeepsTheLoopStoppedUntilItCloses) {
    start();
    kit::Director* director = kit::Director::getInstance();
    os()->showAdsInterstitial();
    // An assertion that ends the test: if the advertisement had not stopped the loop, the check
    // after the foreground call would say nothing about who may restart it.
    ASSERT_FALSE(director->isAnimating());
    GameApp::sharedApp()->enterBackground();
    GameApp::sharedApp()->enterForeground();
    EXPECT_FALSE(director->isAnimating()) << "only the advertisement's close restarts the loop";
    // No frame is run between this call and the check, so closing the advertisement has to restart
    // the loop directly. A stopped loop could not deliver it later.
    os()->reserveCallback(kCallbackCloseAdsInterstitial);
    EXPECT_TRUE(director->isAnimating());
}

TEST_F(App, UnreadableSheetsLeaveThePicturesOutButTheGameStartsAndWorks) {
    // Sheets named by the texts that are not there: every picture is missing.
    test_support::TempDir empty;
    kit::FileUtils::getInstance()->setResourceRoot(empty.path());
    kit::ScopedLogCapture log;
    start();
    kit::FileUtils::getInstance()->setResourceRoot(SKYHOP_TEST_ASSETS);
    // Each sheet is told by its text keys, never as a sheet file named like a key.
    size_t told = 0;
    for (const std::string& line : log.lines()) {
        if (line.rfind("GameApp: no sprite sheet for the text keys FILE_", 0) == 0) ++told;
        EXPECT_EQ(line.find("the sprite sheet FILE_"), std::string::npos) << line;
    }
    EXPECT_EQ(told, 5u);
    ASSERT_NE(runningAs<PLXTopScene>(), nullptr);
    // The screens are built with empty pictures in place; their buttons still answer.
    PLXTopLayer* top = layer<PLXTopLayer>();
    ASSERT_NE(top, nullptr);
    top->onGameTapped(nullptr);
    settle();
    ASSERT_NE(runningAs<PLXModeScene>(), nullptr);
    layer<PLXModeLayer>()->onStartTapped(nullptr);
    settle();
    ASSERT_NE(runningAs<PLXHowtoScene>(), nullptr);
}

TEST_F(App, WithoutAViewNothingStarts) {
    EXPECT_FALSE(GameApp::initRenderer(nullptr, 640, 1136));
    EXPECT_EQ(GameApp::sharedApp(), nullptr);
    EXPECT_EQ(kit::Application::getInstance(), nullptr);
}

// --- a GL context loss ----------------------------------------------------------------------------

class ContextLoss : public GameTest, public ::testing::WithParamInterface<Screen> {
public:
    // The pixel size has the ratio of a 320 x 568 design at half scale, which keeps the pictures
    // small: 160 * 284 = 45440 pixels.
    static constexpr int kW = 160, kH = 284;

    // Draws one frame and returns what it left in the view. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    std::vector<uint8_t> pixels() {
        frame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::Renderer::getInstance()->readPixels(px, w, h));
        return px;
    }
    // Pixels that differ by more than a little in some channel.
    static size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        // Bounded by the shorter buffer, four bytes to a pixel. Writing i + 3 < size() rather than
        // subtracting from the size keeps an empty buffer from wrapping round to a huge limit.
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
            // The largest channel difference decides: green going from 20 to 28 is ignored, 20 to
            // 29 counts the pixel once.
            if (d > 8) ++n;
        }
        return n;
    }
};

TEST_P(ContextLoss, RestoresTheScreenWithoutASecondApplication) {
    kit::OffscreenView* offscreen = kit::OffscreenView::create(kW, kH);
    ASSERT_NE(offscreen, nullptr) << "EGL surfaceless context (Mesa) is required";
    start(offscreen);
    goTo(GetParam());
    if (GetParam() == Screen::Play) frames(240);  // past the start banner: the field waits still
    GameApp* app = GameApp::sharedApp();
    kit::Scene* scene = running();
    const std::vector<uint8_t> before = pixels();
    int comeBack = 0;
    // Registered only now, so the count covers nothing but the renderer's second initialisation.
    // It refers to a local variable and is therefore removed at the end of the test.
    kit::NotificationCenter::getInstance()->addObserver(this, kit::kEventComeToForeground,
                                                        [&comeBack](kit::Ref*) { ++comeBack; });

    // The order matters: the context is dropped, frames run without one, a new context is made,
    // and only then is initRenderer called, which needs a current context to load the textures
    // into.
    offscreen->dropContext();
    frames(2);  // frames without a context draw nothing and do not fail
    ASSERT_TRUE(offscreen->createContext());
    // Opened after the first start-up and after the screen was built, so a scene initialisation
    // found in this log can only come from the second initRenderer call.
    kit::ScopedLogCapture log;
    EXPECT_TRUE(GameApp::initRenderer(offscreen, kW, kH));
    EXPECT_EQ(GameApp::sharedApp(), app) << "no second application";
    EXPECT_EQ(kit::Application::getInstance(), app);
    EXPECT_EQ(comeBack, 1);
    EXPECT_FALSE(log.contains("BaseScene: init")) << "no scene was built again";
    EXPECT_FALSE(log.contains("a second application"));
    EXPECT_EQ(running(), scene) << "the screen carries on";

    const std::vector<uint8_t> after = pixels();
    // The textures came back: the screen looks as before (the title moves a little meanwhile).
    EXPECT_LT(differing(before, after), before.size() / 4 / 100) << screenName(GetParam());
    // And it still works: the back key asks (or, in a run, pauses it), as before the loss.
    os()->clearCalls();
    EXPECT_TRUE(offscreen->handleBackKey());
    if (GetParam() == Screen::Play)
        EXPECT_EQ(PLXGameScene::sharedInstance()->gameState, kGameStatePaused);
    else
        EXPECT_EQ(os()->callsNamed("showDialog").size(), 1u);
    kit::NotificationCenter::getInstance()->removeObserver(this, kit::kEventComeToForeground);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ContextLoss,
                         ::testing::Values(Screen::Title, Screen::Mode, Screen::HowtoFromTitle,
                                           Screen::HowtoBeforePlay, Screen::Play),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // gtest allows only letters, digits and underscores in a test name,
                             // so other characters are dropped. The cast is needed because isalnum
                             // is undefined for a negative char.
                             std::string n;
                             for (const char* p = screenName(info.param); *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                             return n;
                         });

TEST_F(App, ARecreatedSurfaceWithANewViewBecomesTheSharedView) {
    kit::OffscreenView* first = kit::OffscreenView::create(ContextLoss::kW, ContextLoss::kH);
    ASSERT_NE(first, nullptr);
    start(first);
    settle();
    GameApp* app = GameApp::sharedApp();
    first->dropContext();
    kit::OffscreenView* second = kit::OffscreenView::create(ContextLoss::kW, ContextLoss::kH);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(GameApp::initRenderer(second, ContextLoss::kW, ContextLoss::kH));
    EXPECT_EQ(GameApp::sharedApp(), app);
    EXPECT_EQ(GameApp::sharedGLView(), second);
    EXPECT_EQ(kit::Director::getInstance()->getOpenGLView(), second);
    EXPECT_FLOAT_EQ(kit::Director::getInstance()->getWinSize().width, 320.f) << "the design carries over";
    // The fixture's own pointer still names the first view, so it is moved to the second one
    // before the next frame is run.
    view = second;
    frame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(kit::Renderer::getInstance()->readPixels(px, w, h));
    size_t lit = 0;
    // A pixel is lit when its colours add up to more than 60: (20, 20, 20) is not, (21, 20, 20)
    // is. More than half of the pixels must be, which a blank context cannot reach.
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] + px[i + 1] + px[i + 2] > 60) ++lit;
    EXPECT_GT(lit, px.size() / 4 / 2) << "the title is drawn in the new context";
}

}  // namespace
}  // namespace menus_test
