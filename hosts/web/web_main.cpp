// The web page's host: the game in a WebGL 1 canvas, its frames driven by the browser's animation
// frames. The page's script (page.js) hands it the pointer, the keys, the page's visibility and the
// canvas's context loss through the skyhop_* exports below; sound and storage go through
// web_library.js.
//
// Options come as a command line (the page turns its query string into one): the desktop
// program's (--seed, --lang, --script, --autoplay, --runs, --mode, --size, --ad-seconds, --offline,
// --no-video-stock, --frames) and --speed N: with a script or the demo player every frame steps
// a fixed 1/60 s (the session repeats the desktop's headless one) and N of them run per animation
// frame; --speed 0 steps fixed frames only when the page asks (skyhop_step: tests take pictures of
// exact frames). Played by hand, frames take the wall clock's time, capped after a stall.

#include "demo_player.h"
#include "desktop_options.h"
#include "host_overlay.h"
#include "run_outcome.h"
#include "touch_script.h"
#include "web_audio_backend.h"
#include "web_utils.h"

#include "GameApp.h"
#include "GameAssets.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/LocalizedString.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/application.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/scene.h"
#include "nodes/transition_scene.h"
#include "platform/file_utils.h"
#include "render/renderer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" {
// web_library.js
void skyhop_page_ended(int status);
int skyhop_page_language(char* out, int size);
}

namespace skyhop {

namespace {

const char* const kCanvas = "#canvas";
const char* const kAssetsRoot = "/assets/";
const char* const kWritableFolder = "/data/";
constexpr int kTouchId = 0;
constexpr int kExitCodeFailure = 1;  // as the desktop program's statuses
constexpr int kExitCodeUsage = 2;

// The canvas's WebGL 1 context as the Director's view. The browser shows what was drawn when the
// animation frame returns: there is nothing to swap.
class WebView : public kit::GLView {
public:
    static WebView* create(int width, int height) {
        auto* view = new WebView();
        view->setFrameSize(float(width), float(height));
        if (!view->makeContext()) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        return view;
    }

    bool hasContext() const override { return context_ > 0 && !lost_; }
    bool isHeadless() const override { return false; }
    void makeCurrent() override {
        if (context_ > 0) emscripten_webgl_make_context_current(context_);
    }

    /// A new context on the canvas (the first, or after the browser restored a lost one); the
    /// renderer forgets the names of the old one and builds its own objects.
    bool makeContext() {
        if (context_ > 0) emscripten_webgl_destroy_context(context_);
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.alpha = false;
        attrs.depth = true;
        attrs.stencil = true;  // the clipping nodes
        attrs.antialias = false;
        attrs.premultipliedAlpha = false;
        attrs.preserveDrawingBuffer = true;  // a still frame while the loop is stopped stays shown
        attrs.majorVersion = 1;
        attrs.minorVersion = 0;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            kit::log("skyhop: no WebGL 1 context on the canvas (%d)", static_cast<int>(context_));
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        lost_ = false;
        kit::Renderer* renderer = kit::Renderer::getInstance();
        if (renderer->hasContext()) renderer->onContextLost();
        renderer->onContextCreated(0);
        return true;
    }

    /// The browser took the context away: nothing is drawn until it is restored.
    void contextLost() {
        lost_ = true;
        kit::Renderer* renderer = kit::Renderer::getInstance();
        if (renderer->hasContext()) renderer->onContextLost();
    }
    bool isLost() const { return lost_; }

private:
    WebView() = default;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    bool lost_ = false;
};

class Page {
public:
    int start(int argc, char** argv);

    void touch(int phase, float x, float y);
    void key(int code);
    void visibility(bool visible);
    void contextLost();
    bool contextRestored();
    bool findButton(const std::string& picture, float* x, float* y) const;
    /// 0: the dialog's no, 1: its yes, 2: the ad card's close button.
    bool hostButton(int which, float* x, float* y) const;
    bool animationFrame();
    /// Fixed frames asked for by the page (--speed 0); false once the game has ended.
    bool stepFrames(unsigned n);
    /// The frame on screen drawn again (after a context restore).
    void redraw() { drawStill(); }

private:
    bool step();
    void idleTick();
    void gameFrame();
    void applyScript();
    void input(const ScriptEvent& ev);
    void touchAt(ScriptEvent::Kind kind, float x, float y);
    void answerDialogsForDemo(unsigned frame);
    void hostBack();
    void syncOverlay();
    void drawStill();
    bool isFinished() const;
    void finish(int status);

    DesktopOptions opts_;
    TouchScript script_;
    size_t scriptNext_ = 0;
    unsigned speed_ = 1;
    bool speedGiven_ = false;
    bool fixedStep_ = false;
    WebView* view_ = nullptr;  // retained
    WebUtils* utils_ = nullptr;
    HostOverlay* overlay_ = nullptr;  // retained
    std::unique_ptr<DemoPlayer> demo_;
    std::vector<std::pair<unsigned, unsigned>> dialogSeenAt_;  // demo: dialog id, frame first seen
    float lastX_ = kScriptDefaultX, lastY_ = kScriptDefaultY;
    RunWatcher run_;
    unsigned frames_ = 0;
    unsigned idleTicks_ = 0;
    unsigned frameLimit_ = 0;
    bool ended_ = false;
};

Page& page() {
    static Page* p = new Page();
    return *p;
}

bool Page::findButton(const std::string& picture, float* x, float* y) const {
    kit::Vec2 at;
    if (!findButtonByPicture(kit::Director::getInstance()->getRunningScene(), picture, &at)) return false;
    const kit::Vec2 px = kit::Director::getInstance()->getOpenGLView()->convertToFrame(at);
    *x = px.x;
    *y = px.y;
    return true;
}

bool Page::hostButton(int which, float* x, float* y) const {
    if (!overlay_) return false;
    if (which != 2 && overlay_->getDialogId() == 0) return false;
    const kit::Rect& r = which == 1 ? overlay_->getYesRect() : which == 0 ? overlay_->getNoRect() : overlay_->getCloseRect();
    if (r.size.width <= 0.f) return false;
    const kit::Vec2 px = kit::Director::getInstance()->getOpenGLView()->convertToFrame(
        kit::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2));
    *x = px.x;
    *y = px.y;
    return true;
}

void Page::touchAt(ScriptEvent::Kind kind, float x, float y) {
    kit::GLView* view = kit::Director::getInstance()->getOpenGLView();
    const kit::Vec2 at = view->convertToFrame(kit::Vec2(x, y));
    const float px = at.x, py = at.y;
    const int id = kTouchId;
    if (kind == ScriptEvent::Kind::Down) {
        view->handleTouchesBegin(1, &id, &px, &py);
    } else if (kind == ScriptEvent::Kind::Move) {
        view->handleTouchesMove(1, &id, &px, &py);
    } else if (kind == ScriptEvent::Kind::Cancel) {
        view->handleTouchesCancel(1, &id, &px, &py);
    } else {
        view->handleTouchesEnd(1, &id, &px, &py);
    }
}

void Page::touch(int phase, float x, float y) {
    // The canvas's pixels (y down), straight to the view as a finger's.
    if (ended_ || !view_) return;
    const int id = kTouchId;
    if (phase == 0) {
        view_->handleTouchesBegin(1, &id, &x, &y);
    } else if (phase == 1) {
        view_->handleTouchesMove(1, &id, &x, &y);
    } else if (phase == 2) {
        view_->handleTouchesEnd(1, &id, &x, &y);
    } else {
        view_->handleTouchesCancel(1, &id, &x, &y);
    }
}

void Page::hostBack() {
    // The back key: a dialog's no, an ad's close, else the game's own.
    if (utils_->answerOldestDialog(false)) return;
    if (utils_->closeAd()) return;
    view_->handleBackKey();
}

void Page::key(int code) {
    if (ended_ || !view_) return;
    if (code == 1) {
        hostBack();
    } else if (code == 2) {
        utils_->answerOldestDialog(true);  // Enter: a dialog's yes
    } else if (code == 3) {
        utils_->showRankView();
    }
}

void Page::visibility(bool visible) {
    GameApp* app = GameApp::sharedApp();
    if (ended_ || !app) return;
    kit::log("skyhop: the page is %s", visible ? "shown" : "hidden");
    if (visible) {
        app->enterForeground();
    } else {
        app->enterBackground();
    }
}

void Page::contextLost() {
    if (!view_) return;
    kit::log("skyhop: the WebGL context was lost");
    view_->contextLost();
}

bool Page::contextRestored() {
    if (!view_ || !view_->makeContext()) return false;
    // The renderer initialisation again, as a phone's host calls it for a new surface.
    const kit::Size size = view_->getFrameSize();
    const bool ok = GameApp::initRenderer(view_, int(size.width), int(size.height));
    kit::log("skyhop: the WebGL context was restored%s", ok ? "" : " but the game's state was not");
    return ok;
}

void Page::input(const ScriptEvent& ev) {
    GameApp* app = GameApp::sharedApp();
    if (playServiceEvent(ev, *utils_, app)) return;
    switch (ev.kind) {
        case ScriptEvent::Kind::Down:
        case ScriptEvent::Kind::Move:
            if (!ev.picture.empty()) {
                kit::Vec2 at;
                if (!findButtonByPicture(kit::Director::getInstance()->getRunningScene(), ev.picture, &at)) {
                    kit::log("skyhop: script line %d: no button shows %s", ev.line, ev.picture.c_str());
                    lastX_ = -1.f;
                    return;
                }
                lastX_ = at.x;
                lastY_ = at.y;
            } else {
                lastX_ = ev.x;
                lastY_ = ev.y;
            }
            touchAt(ev.kind, lastX_, lastY_);
            break;
        case ScriptEvent::Kind::Up:
        case ScriptEvent::Kind::Cancel:
            if (!ev.picture.empty() && lastX_ < 0.f) return;
            touchAt(ev.kind, ev.hasPoint ? ev.x : lastX_, ev.hasPoint ? ev.y : lastY_);
            break;
        case ScriptEvent::Kind::Back: hostBack(); break;
        case ScriptEvent::Kind::Enter: utils_->answerOldestDialog(true); break;
        case ScriptEvent::Kind::Quit:
        case ScriptEvent::Kind::End: frameLimit_ = frames_; break;
        default: break;  // played above
    }
}

void Page::applyScript() {
    const unsigned next = frames_ + 1;
    while (scriptNext_ < script_.events.size()) {
        const ScriptEvent& ev = script_.events[scriptNext_];
        if (ev.frame > next || (ev.frame == next && ev.tick > idleTicks_)) break;
        ++scriptNext_;
        input(ev);
    }
}

void Page::answerDialogsForDemo(unsigned frame) {
    // The demo player answers as a person would, after a moment.
    for (const DialogRequest& dialog : utils_->openDialogs()) {
        auto seen = dialogSeenAt_.begin();
        while (seen != dialogSeenAt_.end() && seen->first != dialog.id) ++seen;
        if (seen == dialogSeenAt_.end()) {
            dialogSeenAt_.push_back({dialog.id, frame});
            continue;
        }
        if (frame - seen->second >= DemoPlayer::kSettleFrames) {
            dialogSeenAt_.erase(seen);
            utils_->answerDialog(dialog.id, demo_->answerFor(dialog.tag));
        }
    }
}

void Page::syncOverlay() {
    kit::Scene* running = kit::Director::getInstance()->getRunningScene();
    if (!overlay_) {
        overlay_ = HostOverlay::create(
            kit::Director::getInstance()->getWinSize(),
            [this](unsigned id, bool yes) { utils_->answerDialog(id, yes); }, [this] { utils_->closeAd(); });
        if (!overlay_) return;
        overlay_->retain();
    }
    overlay_->show(utils_->hostScreen());
    if (!running || dynamic_cast<kit::TransitionScene*>(running)) return;
    if (overlay_->getParent() != running) {
        overlay_->removeFromParentAndCleanup(false);
        running->addChild(overlay_, HostOverlay::kZOrder);
    }
}

void Page::drawStill() {
    // The game's last frame with what the host shows over it now (an ad's countdown).
    if (!view_->hasContext()) return;
    kit::Director* director = kit::Director::getInstance();
    kit::Renderer* renderer = kit::Renderer::getInstance();
    renderer->beginFrame(director->getWinSize(), view_->getFrameSize());
    if (kit::Scene* scene = director->getRunningScene()) scene->visit(renderer, kit::AffineTransform::identity());
    renderer->endFrame();
}

bool Page::isFinished() const {
    if (frameLimit_ != 0 && frames_ >= frameLimit_) return true;
    if (demo_) return demo_->isDone();
    return !opts_.scriptPath.empty() && scriptNext_ >= script_.events.size() && run_.isOver();
}

void Page::idleTick() {
    // The frame loop is stopped (an ad, the background): no frame runs, host time goes on.
    ++idleTicks_;
    kit::Director::getInstance()->mainLoop();
    utils_->tick();
    syncOverlay();
    drawStill();
}

void Page::gameFrame() {
    const unsigned frame = frames_ + 1;
    if (demo_) {
        kit::Director* director = kit::Director::getInstance();
        const DemoAction action = demo_->frame(director->getRunningScene(), float(director->getAnimationInterval()));
        if (action.tap) {
            touchAt(ScriptEvent::Kind::Down, action.at.x, action.at.y);
            touchAt(ScriptEvent::Kind::Up, action.at.x, action.at.y);
        }
        answerDialogsForDemo(frame);
    }
    utils_->tick();
    kit::Director::getInstance()->mainLoop();
    ++frames_;
    idleTicks_ = 0;
    run_.watch(frames_);
    syncOverlay();
}

bool Page::step() {
    applyScript();
    if (utils_->isExitRequested()) {
        finish(0);
        return false;
    }
    if (view_->isLost()) return true;
    if (!kit::Director::getInstance()->isAnimating()) {
        idleTick();
        return true;
    }
    gameFrame();
    if (isFinished()) {
        finish(0);
        return false;
    }
    return true;
}

bool Page::stepFrames(unsigned n) {
    for (unsigned i = 0; i < n && !ended_; ++i) step();
    return !ended_;
}

bool Page::animationFrame() {
    if (ended_) return false;
    if (fixedStep_ && speed_ == 0) return true;  // the page steps
    const unsigned n = fixedStep_ ? speed_ : 1;
    for (unsigned i = 0; i < n; ++i) {
        if (!step()) return false;
        // A stopped loop waits for the browser's time (an ad counts down in real ticks).
        if (!kit::Director::getInstance()->isAnimating()) break;
    }
    return true;
}

void Page::finish(int status) {
    if (ended_) return;
    ended_ = true;
    run_.end(frameLimit_ != 0 && frames_ >= frameLimit_ ? RunEnd::FrameLimit : RunEnd::Quit, frames_);
    std::printf("skyhop: the game ended after %u frames\n", frames_);
    std::fflush(stdout);
    skyhop_page_ended(status);
}

int Page::start(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The page's own option, then the desktop program's.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--speed") continue;
        unsigned long long n = 0;
        if (i + 1 >= args.size() || !parseUnsigned(args[i + 1], 1000, &n)) {
            std::fprintf(stderr, "skyhop: --speed needs a number from 0 to 1000\n");
            return kExitCodeUsage;
        }
        speed_ = unsigned(n);
        speedGiven_ = true;
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        break;
    }
    std::string error;
    if (!parseDesktopArguments(args, &opts_, &error)) {
        std::fprintf(stderr, "skyhop: %s\n", error.c_str());
        return kExitCodeUsage;
    }
    if (!opts_.scriptPath.empty()) {
        std::vector<std::string> errors;
        if (!loadTouchScript(opts_.scriptPath, &script_, &errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "skyhop: %s\n", e.c_str());
            return kExitCodeUsage;
        }
        if (!script_.options.empty()) {
            std::vector<std::string> all = script_.options;
            all.insert(all.end(), args.begin(), args.end());
            if (!parseDesktopArguments(all, &opts_, &error)) {
                std::fprintf(stderr, "skyhop: %s: options line: %s\n", opts_.scriptPath.c_str(), error.c_str());
                return kExitCodeUsage;
            }
        }
    }
    if (!opts_.lang.empty()) {
        kit::Application::setLanguageOverride(opts_.lang);
    } else {
        char lang[64] = {0};
        skyhop_page_language(lang, sizeof lang);
        kit::Application::setDeviceLanguage(lang);
    }
    if (opts_.hasSeed) Utils::setRandomSeed(opts_.seed);
    frameLimit_ = opts_.frameLimit;

    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(kAssetsRoot);
    files->setWritablePath(kWritableFolder);
    if (files->fullPathForFilename(LocalizedStringFileName()).empty()) {
        std::fprintf(stderr, "skyhop: no game assets under %s\n", kAssetsRoot);
        return kExitCodeFailure;
    }

    // A script or the demo player plays the desktop's headless session: fixed steps, and the
    // host's time steps with them.
    fixedStep_ = opts_.autoplay || !opts_.scriptPath.empty() || (speedGiven_ && speed_ == 0);
    WebUtilsConfig config;
    config.offline = opts_.offline;
    config.videoStock = !opts_.noVideoStock;
    config.adSeconds = opts_.adSeconds;
    WebUtils::configureShared(config);
    utils_ = WebUtils::sharedInstance();
    kit::Director::getInstance()->setFixedStep(fixedStep_);
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<WebAudioBackend>());

    std::string brokenFile, fault;
    GameAssets::useAssetFolders();
    if (GameAssets::findBrokenEssentialAsset(&brokenFile, &fault)) {
        std::fprintf(stderr, "skyhop: the game asset %s is broken: %s\n", brokenFile.c_str(), fault.c_str());
        return kExitCodeFailure;
    }
    view_ = WebView::create(opts_.width, opts_.height);
    if (!view_) return kExitCodeFailure;
    view_->retain();
    if (!GameApp::initRenderer(view_, opts_.width, opts_.height)) {
        std::fprintf(stderr, "skyhop: the game could not start (its title screen could not be built)\n");
        return kExitCodeFailure;
    }
    if (opts_.autoplay) demo_ = std::make_unique<DemoPlayer>(opts_.mode, opts_.runs);
    kit::log("skyhop: the game runs in the page (%dx%d%s)", opts_.width, opts_.height,
             fixedStep_ ? ", fixed steps" : "");
    emscripten_request_animation_frame_loop([](double, void*) -> EM_BOOL { return page().animationFrame(); },
                                            nullptr);
    return 0;
}

}  // namespace

}  // namespace skyhop

// --- what the page's script calls ------------------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void skyhop_touch(int phase, float x, float y) { skyhop::page().touch(phase, x, y); }

/// 1: the back key, 2: Enter, 3: the leaderboard.
EMSCRIPTEN_KEEPALIVE void skyhop_key(int code) { skyhop::page().key(code); }

EMSCRIPTEN_KEEPALIVE void skyhop_visibility(int visible) { skyhop::page().visibility(visible != 0); }

EMSCRIPTEN_KEEPALIVE void skyhop_context_lost() { skyhop::page().contextLost(); }

EMSCRIPTEN_KEEPALIVE int skyhop_context_restored() { return skyhop::page().contextRestored() ? 1 : 0; }

/// With --speed 0: n fixed frames now; 0 once the game has ended.
EMSCRIPTEN_KEEPALIVE int skyhop_step(int n) { return skyhop::page().stepFrames(n > 0 ? unsigned(n) : 0u) ? 1 : 0; }

/// The game time the last frame stepped, seconds.
EMSCRIPTEN_KEEPALIVE float skyhop_frame_time() { return kit::Director::getInstance()->getDeltaTime(); }

/// The frame on screen drawn again, nothing advanced.
EMSCRIPTEN_KEEPALIVE void skyhop_redraw() { skyhop::page().redraw(); }

/// The middle of a button the host shows (0: the dialog's no, 1: its yes, 2: the ad card's close)
/// in the canvas's pixels; 0 when it is not shown.
EMSCRIPTEN_KEEPALIVE int skyhop_host_button(int which, float* xy) {
    return skyhop::page().hostButton(which, &xy[0], &xy[1]) ? 1 : 0;
}

/// Where the button showing picture is, in the canvas's pixels (xy[0], xy[1]); 0 when none is.
EMSCRIPTEN_KEEPALIVE int skyhop_find_button(const char* picture, float* xy) {
    return skyhop::page().findButton(picture ? picture : "", &xy[0], &xy[1]) ? 1 : 0;
}

}  // extern "C"

int main(int argc, char** argv) {
    const int status = skyhop::page().start(argc, argv);
    if (status != 0) skyhop_page_ended(status);
    // The page goes on after main: the animation frames run the game.
    return status;
}
