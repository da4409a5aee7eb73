// skyhop_screens: a picture of every screen of the game in one language, for people to see
// (docs/screens, made by scripts/screens). Headless through EGL, fixed 1/60 s frames, seeded, on
// fresh records in a temporary folder: the same build makes the same pictures.
//
//   skyhop_screens --lang en|ja|ko --out DIR [--seed N] [--device NAME [--scale S]] [--keep-close]
//
// --scale S (0.1 to 1) draws the device's screen at S times its pixels: the same design points
// and layout, drawn quicker.
// Pictures: DIR/NAME_LANG.png for each screen below. With --device the screen is that device's
// (its pixels, safe area and the ad view's slot under the game, as the desktop program lays it
// out), the host's banners are up where the game asks for them, two more screens are drawn (the
// mode select and the title after a run, the banner still up), and each picture's layout is
// printed: "layout NAME frame|button|banner X Y W H" in design points (y up; the slot's banners
// below 0).
// Each picture written is said on standard output ("wrote PATH"); with --keep-close a picture
// that matches the one already there within the Screens test's tolerance is left alone ("kept
// PATH"), so a clean tree stays clean on another machine.

#include "autoplay.h"
#include "demo_player.h"
#include "desktop_options.h"
#include "process_environment.h"
#include "desktop_utils.h"
#include "host_overlay.h"
#include "frame_picture.h"
#include "screen_tolerance.h"

#include "GameApp.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Scenes/CoverLayer.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Scenes/PLXHowtoScene.h"
#include "Scenes/PLXModeScene.h"
#include "Scenes/PLXTopScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/application.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/menu_item.h"
#include "nodes/transition_scene.h"
#include "platform/file_utils.h"
#include "views/offscreen_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using skyhop::DemoButtons;

constexpr int kWidth = 320;   // pixels: one per design point of a 9:16 phone, small enough to
constexpr int kHeight = 568;  // draw quickly in software and to sit side by side in a page
constexpr unsigned kLongWait = 3600;  // frames: a minute, the most any screen is waited for

// Whether node and its ancestors are shown.
bool shown(const kit::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

// The rectangles (design points) of the buttons that can be pressed under node.
void collectButtons(const kit::Node* node, std::vector<kit::Rect>& out) {
    if (!node || !node->isVisible()) return;
    if (const auto* item = dynamic_cast<const kit::MenuItem*>(node)) {
        if (item->isEnabled() && shown(item)) {
            const kit::Size size = item->getContentSize();
            const kit::Vec2 a = item->convertToWorldSpace(kit::Vec2(0.f, 0.f));
            const kit::Vec2 b = item->convertToWorldSpace(kit::Vec2(size.width, size.height));
            out.emplace_back(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        }
    }
    for (const kit::Node* child : node->getChildren()) collectButtons(child, out);
}

struct Session {
    std::string lang;
    std::string out;
    uint32_t seed = 7;
    std::string device;  // "" for the plain 9:16 picture without the host's views
    float scale = 1.f;   // of the device's pixels
    bool keepClose = false;
    skyhop::DesktopUtils* host = nullptr;
    skyhop::HostOverlay* overlay = nullptr;  // with a device: the host's views (retained)
    bool ok = true;

    /// One frame, as the headless program runs it (with a device, the host's views over it).
    void frame() {
        host->waitUntilHostSettled();
        kit::Director::getInstance()->mainLoop();
        syncOverlay();
    }
    void syncOverlay() {
        if (!overlay) return;
        overlay->show(host->hostScreen());
        kit::Scene* running = kit::Director::getInstance()->getRunningScene();
        if (!running || dynamic_cast<kit::TransitionScene*>(running) || overlay->getParent() == running) return;
        overlay->removeFromParentAndCleanup(false);
        running->addChild(overlay, skyhop::HostOverlay::kZOrder);
    }
    /// With a device: the layout of the screen on stdout.
    void reportLayout(const std::string& name) {
        if (!overlay) return;
        auto line = [&](const char* what, const kit::Rect& r) {
            std::printf("layout %s %s %.2f %.2f %.2f %.2f\n", name.c_str(), what, static_cast<double>(r.origin.x),
                        static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
                        static_cast<double>(r.size.height));
        };
        const kit::Size win = kit::Director::getInstance()->getWinSize();
        line("frame", kit::Rect(0.f, 0.f, win.width, win.height));
        std::vector<kit::Rect> buttons;
        collectButtons(kit::Director::getInstance()->getRunningScene(), buttons);
        for (const kit::Rect& r : buttons) line("button", r);
        for (const kit::Rect& r : overlay->getBannerRects()) line("banner", r);
    }
    void frames(unsigned n) {
        for (unsigned i = 0; i < n; ++i) frame();
    }
    /// Frames until done() holds (at most kLongWait); false when it never did.
    bool until(const std::function<bool()>& done) {
        for (unsigned i = 0; i < kLongWait; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    /// Shows scene at once (no cross-fade) and lets it settle.
    void show(kit::Scene* scene, unsigned settle) {
        kit::Director::getInstance()->replaceScene(scene);
        frames(settle);
    }
    void picture(const std::string& name) {
        reportLayout(name);
        const std::string path = out + "/" + name + "_" + lang + ".png";
        const std::string drawn = keepClose ? path + ".new.png" : path;
        if (skyhop::saveFramePicture(drawn)) {
            std::error_code ec;
            if (keepClose && skyhop::screenFilesMatch(path, drawn)) {
                std::filesystem::remove(drawn, ec);
                std::printf("kept %s\n", path.c_str());
            } else if (keepClose && (std::filesystem::rename(drawn, path, ec), ec)) {
                std::fprintf(stderr, "skyhop_screens: %s could not be written\n", path.c_str());
                ok = false;
            } else {
                std::printf("wrote %s\n", path.c_str());
            }
        } else {
            std::fprintf(stderr, "skyhop_screens: %s could not be written\n", path.c_str());
            ok = false;
        }
    }
    /// A finger down and up at a design point, through the view.
    void tap(const kit::Vec2& at) { kit::Director::getInstance()->getOpenGLView()->tapDesignPoint(at); }
    /// frames of play under the demo player's policy (touches through the jump area).
    void play(PLXGameScene* scene, unsigned n) {
        skyhop::AutoplayDriver driver(scene->getMainLayer());
        const float dt = static_cast<float>(kit::Director::getInstance()->getAnimationInterval());
        for (unsigned i = 0; i < n && scene->gameState != kGameStateOver; ++i) {
            if (driver.decide(dt)) tap(kit::Vec2(skyhop::DemoPlayer::kJumpX, skyhop::DemoPlayer::kJumpY));
            frame();
        }
    }
    /// A new run of mode on screen, playable.
    PLXGameScene* newRun(GameMode mode) {
        PLXMainManager::getGameManager()->activeMode = mode;
        Utils::setRandomSeed(seed);
        PLXGameScene* scene = PLXGameScene::createSharedInstance();
        if (!scene) return nullptr;
        show(scene, 1);
        until([scene] { return scene->gameState == kGameStatePlaying; });
        return scene;
    }
    /// Frames until the result panel's buttons have popped in, then settle more frames.
    bool resultShown(PLXGameScene* scene, unsigned settle) {
        const bool shown = until([scene] { return skyhop::findButtonByPicture(scene, DemoButtons::kRetry, nullptr); });
        frames(settle);
        return shown;
    }
};

PLXGameManager* manager() { return PLXMainManager::getGameManager(); }

void titleScreen(Session& s) {
    s.frames(60);
    s.picture("title");
}

// The back key on the title: the exit question, drawn over the game as the program draws it.
void exitQuestion(Session& s) {
    kit::Director* director = kit::Director::getInstance();
    director->getOpenGLView()->handleBackKey();
    s.frames(2);  // the request reaches the host
    const std::vector<skyhop::DialogRequest> open = s.host->openDialogs();
    if (open.empty()) {
        std::fprintf(stderr, "skyhop_screens: the back key asked nothing\n");
        s.ok = false;
        return;
    }
    if (s.overlay) {
        s.frames(2);
        s.picture("exit");
        s.host->answerDialog(open.front().id, false);
        s.frames(2);
        return;
    }
    skyhop::HostOverlay* overlay = skyhop::HostOverlay::create(director->getWinSize(), nullptr, nullptr);
    if (!overlay) return;
    overlay->show(s.host->hostScreen());
    director->getRunningScene()->addChild(overlay, skyhop::HostOverlay::kZOrder);
    s.frames(2);
    s.picture("exit");
    overlay->removeFromParentAndCleanup(true);
    s.host->answerDialog(open.front().id, false);  // declined: the game goes on
    s.frames(2);
}

void modeSelectScreens(Session& s) {
    s.show(PLXModeScene::create(), 30);
    s.picture("mode_locked");
    // Both modes open, a best and a rank in each.
    manager()->commonEt->isOver100m = true;
    manager()->commonEt->isOver500m = true;
    manager()->getScoreEt(kGameModeNormal)->highScore = 523.41;
    manager()->getScoreEt(kGameModeHard)->highScore = 187.25;
    manager()->getScoreEt(kGameModeTime100m)->highScore = 38.517;
    s.show(PLXModeScene::create(), 30);
    s.picture("mode_unlocked");
}

void howtoScreen(Session& s) {
    manager()->commonEt->isHowtoBeforePlay = true;  // as the mode select leaves it before a first game
    s.show(PLXHowtoScene::create(), 30);
    s.picture("howto");
}

void playScreens(Session& s) {
    const struct {
        GameMode mode;
        const char* name;
    } modes[] = {{kGameModeHard, "play_hard"}, {kGameModeTime100m, "play_time"}, {kGameModeNormal, "play_normal"}};
    PLXGameScene* scene = nullptr;
    for (const auto& m : modes) {
        scene = s.newRun(m.mode);
        if (!scene) continue;
        s.play(scene, 300);
        s.picture(m.name);
    }
    if (!scene) return;
    // The normal run, paused, after the pause banner's wait.
    scene->onPause();
    s.frames(70);
    s.picture("pause");
    scene->onResume();
    s.frames(5);
    if (CoverLayer* cover = scene->getCoverLayer()) {
        cover->showCover();
        s.frames(12);
        s.picture("cover");
        cover->hideCover();
    }
}

void resultScreens(Session& s) {
    // A new best on a later play: celebrated.
    PLXScoreInfoEntity* normal = manager()->getScoreEt(kGameModeNormal);
    normal->highScore = 1.0;
    normal->playCount = 5;  // these two results are plays 6 and 7: no fifth-play interstitial over them
    if (PLXGameScene* scene = s.newRun(kGameModeNormal)) {
        // Five seconds of climbing, then hands off: the wall held too long ends the run.
        s.play(scene, 300);
        if (s.resultShown(scene, 60)) s.picture("result_record");
    }
    // A time attack that never reaches 100 m: one kick, then the wall is held until it drops.
    if (PLXGameScene* scene = s.newRun(kGameModeTime100m)) {
        s.tap(kit::Vec2(skyhop::DemoPlayer::kJumpX, skyhop::DemoPlayer::kJumpY));
        if (s.resultShown(scene, 30)) s.picture("result_no_time");
    }
}

// With a device: back from that result to the mode select and on to the title, the banner the
// result asked for still up.
void afterRunScreens(Session& s) {
    auto press = [&](const char* picture, const char* sceneShows) {
        kit::Vec2 at;
        if (!s.until([&] { return skyhop::findButtonByPicture(kit::Director::getInstance()->getRunningScene(), picture, &at); })) {
            std::fprintf(stderr, "skyhop_screens: no %s to press\n", picture);
            s.ok = false;
            return false;
        }
        s.tap(at);
        const bool there = s.until([&] {
            kit::Scene* running = kit::Director::getInstance()->getRunningScene();
            return running && !dynamic_cast<kit::TransitionScene*>(running) && skyhop::isPictureShown(running, sceneShows);
        });
        s.frames(30);
        return there;
    };
    if (press(DemoButtons::kMode, "mode_stage_bg.png")) s.picture("mode_after_run");
    if (press(DemoButtons::kTop, "top_bg.png")) s.picture("title_after_run");
}

bool parse(int argc, char** argv, Session& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keep-close") {
            s.keepClose = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        if (a == "--lang") {
            s.lang = v;
        } else if (a == "--out") {
            s.out = v;
        } else if (a == "--device") {
            s.device = v;
        } else if (a == "--scale") {
            s.scale = std::strtof(v.c_str(), nullptr);
            if (!(s.scale >= 0.1f && s.scale <= 1.f)) return false;
        } else if (a == "--seed") {
            s.seed = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        } else {
            return false;
        }
    }
    if (!s.device.empty()) {
        bool known = false;
        for (const skyhop::DeviceShape& d : skyhop::deviceShapes()) known = known || s.device == d.name;
        if (!known) return false;
    }
    return (s.lang == "en" || s.lang == "ja" || s.lang == "ko") && !s.out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Session s;
    if (!parse(argc, argv, s)) {
        std::fprintf(stderr, "usage: skyhop_screens --lang en|ja|ko --out DIR [--seed N] [--device NAME [--scale S]] [--keep-close]\n");
        return 2;
    }
    kit::setLogToStderr(std::getenv("SKYHOP_SCREENS_LOG") != nullptr);
    kit::Application::setLanguageOverride(s.lang);
    // Fresh records, every time.
    char folder[] = "/tmp/skyhop-screens-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "skyhop_screens: no temporary folder\n");
        return 1;
    }
    kit::FileUtils::getInstance()->setResourceRoot(skyhop::readHostEnvironment().resourceRoot);
    kit::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
    kit::FileUtils::createDirectories(s.out);
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    // The device's shape as the desktop program takes it (--device), else the small 9:16 picture.
    skyhop::DesktopOptions shape;
    shape.width = kWidth;
    shape.height = kHeight;
    if (!s.device.empty()) {
        std::string error;
        if (!skyhop::parseDesktopArguments({"--device", s.device}, &shape, &error)) {
            std::fprintf(stderr, "skyhop_screens: %s\n", error.c_str());
            return 2;
        }
        shape.width = static_cast<int>(std::lround(shape.width * s.scale));
        shape.height = static_cast<int>(std::lround(shape.height * s.scale));
        shape.hostStrip *= s.scale;
        shape.bannerPixels *= s.scale;
    }
    skyhop::DesktopUtilsConfig config;
    config.safeArea.top = shape.safeTop;
    config.safeArea.bottom = shape.hostStrip > 0.f ? 0.f : shape.safeBottom;
    config.hostDelaySeconds = 0.0;
    config.interstitialSeconds = 0.0;
    config.videoSeconds = 0.0;
    skyhop::DesktopUtils::configureShared(config);
    s.host = skyhop::DesktopUtils::sharedInstance();
    Utils::setRandomSeed(s.seed);

    kit::OffscreenView* view = kit::OffscreenView::create(shape.width, shape.height);
    if (view) view->setHostStrip(shape.hostStrip);
    if (!view || !GameApp::initRenderer(view, shape.width, shape.height)) {
        std::fprintf(stderr, "skyhop_screens: the game could not start headless\n");
        return 1;
    }
    if (!s.device.empty()) {
        skyhop::HostLayout layout;
        layout.strip = view->getHostStripPoints();
        layout.banner = shape.bannerPixels / view->getScaleY();
        s.overlay = skyhop::HostOverlay::create(kit::Director::getInstance()->getWinSize(), layout, nullptr, nullptr);
        if (s.overlay) s.overlay->retain();
    }
    titleScreen(s);
    exitQuestion(s);
    modeSelectScreens(s);
    howtoScreen(s);
    playScreens(s);
    resultScreens(s);
    if (s.overlay) afterRunScreens(s);

    if (s.overlay) {
        s.overlay->removeFromParentAndCleanup(true);
        s.overlay->release();
        s.overlay = nullptr;
    }
    s.host->shutdown();
    GameApp::end();
    PLXGameScene::clearSharedInstance();
    kit::AudioEngine::end();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return s.ok ? 0 : 1;
}
