#pragma once
// The whole game started the way a host starts it (GameApp::initRenderer) on a view of 640 x 1136
// pixels (320 x 568 points): the real assets and sprite sheets, a fresh writable folder (a fresh
// install), the recording host stand-in, recorded audio, fixed 1/60 s frames, a seeded random
// source. Buttons are pressed by touching their pictures' positions through the view.

#include "TestOsUtils.h"
#include "game_fixture.h"
#include "temp_dir.h"

#include "Data/BaseData.h"
#include "Data/ContinueInfoEntity.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "GameApp.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Scenes/PLXGameScene.h"
#include "Scenes/PLXHowtoLayer.h"
#include "Scenes/PLXHowtoScene.h"
#include "Scenes/PLXModeLayer.h"
#include "Scenes/PLXModeScene.h"
#include "Scenes/PLXTopLayer.h"
#include "Scenes/PLXTopScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"
#include "base/log.h"
#include "core/application.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/sprite_frame_cache.h"
#include "nodes/transition_scene.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>


namespace menus_test {

/// The screens of the menus, and how a test reaches them.
enum class Screen { Title, Mode, HowtoFromTitle, HowtoBeforePlay, Play };

inline const char* screenName(Screen s) {
    switch (s) {
        case Screen::Title: return "title";
        case Screen::Mode: return "mode select";
        case Screen::HowtoFromTitle: return "how-to from the title";
        case Screen::HowtoBeforePlay: return "how-to before the first game";
        case Screen::Play: return "play";
    }
    return "?";
}

inline void PrintTo(Screen s, std::ostream* os) { *os << screenName(s); }

class GameTest : public ::testing::Test {
public:
    static constexpr int kFrameW = 640, kFrameH = 1136;

    void SetUp() override {
        kit::setLogToStderr(false);
        kit::Application::setLanguageOverride(test_support::testLanguage());
        dir_ = std::make_unique<test_support::TempDir>();
        ASSERT_FALSE(dir_->path().empty());
        kit::FileUtils* files = kit::FileUtils::getInstance();
        files->setResourceRoot(SKYHOP_TEST_ASSETS);
        useWritableFolder();
        freshRecords();
        auto backend = std::make_unique<kit::RecordingAudioBackend>();
        audio = backend.get();
        kit::AudioEngine::getInstance()->useBackend(std::move(backend));
        Utils::setRandomSeed(20261224u);
        os()->reset();
    }

    void TearDown() override {
        GameApp::end();
        PLXGameScene::clearSharedInstance();
        kit::SpriteFrameCache::getInstance()->removeSpriteFrames();
        kit::TextureCache::getInstance()->purge();
        kit::AudioEngine::getInstance()->useBackend(nullptr);
        Utils::setSystemRandom();
        os()->reset();
        dir_.reset();
        kit::setLogToStderr(true);
    }

    /// The settings store and the key/value data are read again from the test's folder.
    void useWritableFolder() { test_support::useWritableFolder(dir_->path()); }

    /// The records of a first start (the manager lives for the process, tests share it).
    static void freshRecords() {
        for (PLXScoreInfoEntity* r : {manager()->normalScoreEt, manager()->hardScoreEt, manager()->timeScoreEt}) {
            r->playCount = 0;
            r->highScore = 0;
            r->totalScore = 0;
            r->submittedScore = 0;
            r->lastScore = 0;
            r->maxCombo = 0;
        }
        PLXCommonInfoEntity* c = manager()->commonEt;
        c->isSound = true;
        c->isExplain = false;
        c->isSnsPosted = false;
        c->isReview = false;
        c->isOver100m = false;
        c->isOver500m = false;
        c->isUpdate1_3_0 = false;
        c->isHowtoBeforePlay = false;
        manager()->getContinueEt()->clearData();
        manager()->activeMode = kGameModeNormal;
        manager()->controlType = kControlTypeNone;
        manager()->isAnimation = true;
    }

    /// Starts the game on a view (a null view of the frame size by default), as a host does.
    void start(kit::GLView* v = nullptr) {
        view = v ? v : kit::GLView::createNull(kit::Size(float(kFrameW), float(kFrameH)));
        const kit::Size frame = view->getFrameSize();
        ASSERT_TRUE(GameApp::initRenderer(view, int(frame.width), int(frame.height)));
        ASSERT_NE(GameApp::sharedApp(), nullptr);
    }

    void frame() { kit::Director::getInstance()->mainLoop(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Frames until the 0.2 s cross-fade of a scene change is over.
    void settle() { frames(20); }

    static kit::Scene* running() { return kit::Director::getInstance()->getRunningScene(); }
    template <typename T>
    static T* runningAs() {
        return dynamic_cast<T*>(running());
    }
    /// The first child of the running scene of type T (the screen's layer), or null.
    template <typename T>
    static T* layer() {
        kit::Scene* s = running();
        if (!s) return nullptr;
        for (kit::Node* child : s->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }

    /// The menu items of a layer, in the order of their menus and of the items in them.
    static std::vector<kit::MenuItem*> items(kit::Node* layer) {
        std::vector<kit::MenuItem*> out;
        if (!layer) return out;
        for (kit::Node* child : layer->getChildren())
            if (auto* menu = dynamic_cast<kit::Menu*>(child))
                for (kit::Node* n : menu->getChildren())
                    if (auto* item = dynamic_cast<kit::MenuItem*>(n)) out.push_back(item);
        return out;
    }
    /// The item of layer with tag, or null.
    static kit::MenuItem* itemTagged(kit::Node* layer, int tag) {
        for (kit::MenuItem* item : items(layer))
            if (item->getTag() == tag) return item;
        return nullptr;
    }
    /// The centre of a node's picture in design points (world space).
    static kit::Vec2 worldCentre(kit::Node* node) {
        const kit::Size s = node->getContentSize();
        return node->convertToWorldSpace(kit::Vec2(s.width / 2.f, s.height / 2.f));
    }

    /// A finger down and up on a design point, through the view (window pixels, y down).
    void touchAt(const kit::Vec2& point, int id = 1) {
        const kit::Size design = kit::Director::getInstance()->getWinSize();
        const kit::Size frame = view->getFrameSize();
        const float x = point.x * frame.width / design.width;
        const float y = (design.height - point.y) * frame.height / design.height;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    }
    /// A tap on the middle of a button's picture.
    void tap(kit::Node* item) {
        ASSERT_NE(item, nullptr);
        touchAt(worldCentre(item));
    }

    /// From the title (already running) to the screen, settled.
    void goTo(Screen screen) {
        switch (screen) {
            case Screen::Title:
                break;
            case Screen::Mode:
                tap(items(layer<PLXTopLayer>()).at(0));
                break;
            case Screen::HowtoFromTitle:
                tap(items(layer<PLXTopLayer>()).at(2));
                break;
            case Screen::HowtoBeforePlay:
                tap(items(layer<PLXTopLayer>()).at(0));
                settle();
                tap(itemTagged(layer<PLXModeLayer>(), PLXModeLayer::kTagNormal));
                break;
            case Screen::Play:
                goTo(Screen::HowtoBeforePlay);
                tap(items(layer<PLXHowtoLayer>()).at(0));
                break;
        }
        settle();
    }
    /// The layer of the screen now running (a PLXBaseLayer), or null.
    static PLXBaseLayer* screenLayer() { return layer<PLXBaseLayer>(); }

    /// Effects played since the last clear ("playEffect(file, false)").
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const std::string& c : audio->callTexts())
            if (c.rfind("playEffect(", 0) == 0) out.push_back(c);
        return out;
    }
    /// The screens reported to analytics so far.
    static std::vector<std::string> analyticsScenes() {
        std::vector<std::string> out;
        for (const auto& c : os()->callsNamed("sendAnalyticsScene")) out.push_back(c.args.at(0));
        return out;
    }

    static PLXGameManager* manager() { return PLXMainManager::getGameManager(); }
    static TestOsUtils* os() { return TestOsUtils::instance(); }
    std::string folder() const { return dir_->path(); }

    kit::GLView* view = nullptr;  // the Director's; alive while the game runs
    kit::RecordingAudioBackend* audio = nullptr;

private:
    std::unique_ptr<test_support::TempDir> dir_;
};

}  // namespace menus_test
