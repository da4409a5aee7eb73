#include "desktop_runner.h"

#include "autoplay.h"
#include "desktop_options.h"
#include "dialog_overlay.h"
#include "demo_player.h"
#include "desktop_utils.h"
#include "frame_picture.h"
#include "run_outcome.h"
#include "touch_script.h"

#include "GameApp.h"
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
#include "physics/debug_draw.h"
#include "platform/file_utils.h"
#include "views/offscreen_view.h"
#include "views/sdl_window_view.h"
#include "render/renderer.h"

#include <SDL.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace skyhop {

namespace {

constexpr unsigned kHeadlessDefaultFrames = 36000;  // ten minutes of play
constexpr unsigned kHeadlessDialogFrames = 60;      // a headless dialog is declined after a second
constexpr unsigned long kStallTicks = 120;          // headless: a stopped loop nothing restarts
constexpr int kTouchId = 0;
const char* const kWindowTitle = "skyhop";

// Ctrl+C or a polite kill ends the run like a quit: the summary is still printed. A second
// signal ends the program at once (the handler resets itself).
volatile std::sig_atomic_t gStopSignal = 0;

void onStopSignal(int sig) {
    gStopSignal = sig;
}

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


// The run on screen, watched for its summary line.
struct RunWatch {
    PLXGameScene* scene = nullptr;  // retained while watched
    RunSummary summary;             // as of its last end (a continue plays on)
    unsigned startFrame = 0;
    bool over = false;              // ended (and not continued since)
    bool ended = false;             // ended at least once
};

class Program {
public:
    Program(const DesktopOptions& options, TouchScript script, bool headless)
        : opts_(options), script_(std::move(script)), headless_(headless) {}

    int run(double startedAt);

private:
    bool openView();
    void onKey(int key);
    bool startGame();
    int loop();
    // One pass of the loop, in its order.
    bool hostTurn();
    void idleWhileStopped();
    void gameFrame();
    bool isFinished();
    void paceWindow();
    void finish();
    // Input: the script, the demo player, the host's questions.
    void applyScript(unsigned frame);
    void applyDemo();
    void touch(ScriptEvent::Kind kind, float x, float y);
    void tap(const kit::Vec2& at);
    bool pressPicture(const ScriptEvent& ev);
    void answerDialogsHeadless(unsigned frame);
    void syncDialogOverlay();
    void updateTitle();
    // Pictures.
    bool drawFrameInto(const std::string& path);
    void takeShots(unsigned frame);
    // Runs and their summary lines.
    void watchRuns();
    void beginRun(PLXGameScene* scene);
    void endRun(RunEnd ifNotOver);
    void shutdown();

    DesktopOptions opts_;
    TouchScript script_;
    size_t scriptNext_ = 0;
    float lastTouchX_ = kScriptDefaultX, lastTouchY_ = kScriptDefaultY;  // where the finger went down
    bool headless_;
    unsigned frameLimit_ = 0;
    double startedAt_ = 0.0;

    kit::GLView* view_ = nullptr;  // retained
    kit::SdlWindowView* window_ = nullptr;
    DesktopUtils* utils_ = nullptr;
    std::unique_ptr<DemoPlayer> demo_;

    RunWatch run_;
    unsigned runsEnded_ = 0;

    unsigned frames_ = 0;  // frames drawn by the program
    unsigned lingerLeft_ = 0;
    double framesStartedAt_ = 0.0;
    unsigned long stoppedTicks_ = 0;  // headless: idle ticks without an ad's progress
    double nextTick_ = 0.0;
    bool quit_ = false;
    bool failed_ = false;
    bool stalled_ = false;
    std::map<unsigned, unsigned> dialogSeenAt_;  // headless: dialog id -> frame it was first seen
    DialogOverlay* overlay_ = nullptr;           // the oldest open dialog, over the game (retained)
    std::string title_;
};

bool Program::openView() {
    if (opts_.noDraw) {
        // The engine's null view: the scene is updated and its quads counted, nothing drawn.
        view_ = kit::GLView::createNull();
    } else if (headless_) {
        kit::OffscreenView* view = kit::OffscreenView::create(opts_.width, opts_.height);
        if (!view) {
            std::fprintf(stderr, "skyhop: no GL: the off-screen EGL context could not be made\n");
            return false;
        }
        view_ = view;
    } else {
        kit::SdlWindowView* window = kit::SdlWindowView::create(kWindowTitle, opts_.width, opts_.height);
        if (!window) {
            std::fprintf(stderr, "skyhop: no window with GL ES could be opened (try --headless)\n");
            return false;
        }
        window_ = window;
        view_ = window;
        window_->setKeyHandler([this](int key) { onKey(key); });
    }
    view_->retain();
    return true;
}

void Program::onKey(int key) {
    GameApp* app = GameApp::sharedApp();
    if (!app) return;
    if (key == SDLK_F9) {
        app->enterBackground();
    } else if (key == SDLK_F10) {
        app->enterForeground();
    } else if (key == SDLK_F11) {
        // The renderer initialisation again, as a phone's host calls it for a new surface.
        kit::log("skyhop: GL context thrown away and made again");
        if (window_->recreateContext()) GameApp::initRenderer(window_, opts_.width, opts_.height);
    } else if (key == SDLK_F1) {
        utils_->showRankView();
    }
}

bool Program::startGame() {
    // The renderer initialisation of a phone's host: the first call starts the game at its title.
    if (!GameApp::initRenderer(view_, opts_.width, opts_.height)) {
        std::fprintf(stderr, "skyhop: the game could not start (its title screen could not be built)\n");
        return false;
    }
    // Off-screen nobody clicks: without a script the demo player plays.
    if (opts_.autoplay || (headless_ && opts_.scriptPath.empty())) {
        demo_ = std::make_unique<DemoPlayer>(opts_.mode, opts_.runs);
    }
    return true;
}

void Program::touch(ScriptEvent::Kind kind, float x, float y) {
    kit::GLView* view = kit::Director::getInstance()->getOpenGLView();
    // Design points (y up) to window pixels (y down), as a finger on the glass would give.
    const float px = x * view->getScaleX();
    const float py = view->getFrameSize().height - y * view->getScaleY();
    const int id = kTouchId;
    if (kind == ScriptEvent::Kind::Down) {
        view->handleTouchesBegin(1, &id, &px, &py);
    } else {
        view->handleTouchesEnd(1, &id, &px, &py);
    }
}

void Program::tap(const kit::Vec2& at) {
    touch(ScriptEvent::Kind::Down, at.x, at.y);
    touch(ScriptEvent::Kind::Up, at.x, at.y);
}

bool Program::pressPicture(const ScriptEvent& ev) {
    // The finger goes down where the button is now and lifts where it went down.
    if (ev.kind == ScriptEvent::Kind::Down) {
        kit::Vec2 at;
        if (!findButtonByPicture(kit::Director::getInstance()->getRunningScene(), ev.picture, &at)) {
            kit::log("skyhop: script line %d: no button shows %s", ev.line, ev.picture.c_str());
            lastTouchX_ = -1.f;
            return false;
        }
        lastTouchX_ = at.x;
        lastTouchY_ = at.y;
        touch(ev.kind, at.x, at.y);
    } else if (lastTouchX_ >= 0.f) {
        touch(ev.kind, lastTouchX_, lastTouchY_);
    }
    return true;
}

void Program::applyScript(unsigned frame) {
    while (scriptNext_ < script_.events.size() && script_.events[scriptNext_].frame <= frame) {
        const ScriptEvent& ev = script_.events[scriptNext_++];
        if (!ev.picture.empty()) {
            pressPicture(ev);
            continue;
        }
        switch (ev.kind) {
            case ScriptEvent::Kind::Down:
                lastTouchX_ = ev.x;
                lastTouchY_ = ev.y;
                touch(ev.kind, ev.x, ev.y);
                break;
            case ScriptEvent::Kind::Up:
                touch(ev.kind, lastTouchX_, lastTouchY_);
                break;
            case ScriptEvent::Kind::Back:
                if (!kit::Director::getInstance()->getOpenGLView()->handleBackKey()) quit_ = true;
                break;
            case ScriptEvent::Kind::AnswerYes:
            case ScriptEvent::Kind::AnswerNo:
                if (!utils_->answerOldestDialog(ev.kind == ScriptEvent::Kind::AnswerYes)) {
                    kit::log("skyhop: script line %d: no dialog is open", ev.line);
                }
                break;
        }
    }
}

void Program::applyDemo() {
    kit::Director* director = kit::Director::getInstance();
    const float dt = headless_ ? static_cast<float>(director->getAnimationInterval()) : director->getDeltaTime();
    const DemoAction action = demo_->frame(director->getRunningScene(), dt);
    if (action.tap) tap(action.at);
}

bool Program::drawFrameInto(const std::string& path) {
    if (saveFramePicture(path)) return true;
    std::fprintf(stderr, "skyhop: the picture %s could not be written\n", path.c_str());
    failed_ = true;
    return false;
}

void Program::takeShots(unsigned frame) {
    for (const ShotRequest& shot : opts_.shots) {
        if (shot.frame == frame) drawFrameInto(shot.path);
    }
    if (!opts_.shotsDir.empty() && frame % opts_.shotsEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
        drawFrameInto(opts_.shotsDir + name);
    }
}

void Program::beginRun(PLXGameScene* scene) {
    run_ = RunWatch();
    run_.scene = scene;
    scene->retain();  // so that a later scene at the same address is still told apart
    run_.summary.mode = PLXMainManager::getGameManager()->activeMode;
    run_.startFrame = frames_ - 1;  // the frame that first showed it counts
    PLXGameMainLayer* field = scene->getMainLayer();
    if (opts_.physics && field && field->debugDraw) {
        field->debugDraw->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
    }
}

void Program::endRun(RunEnd ifNotOver) {
    if (!run_.scene) return;
    RunSummary summary = run_.summary;
    if (!run_.over) {
        PLXGameMainLayer* field = run_.scene->getMainLayer();
        summary.height = field ? field->getScore() : 0.0;
        summary.time = field ? field->playTime : 0.0;
        summary.frames = frames_ - run_.startFrame;
        summary.end = ifNotOver;
    }
    std::printf("%s\n", formatSummary(summary).c_str());
    std::fflush(stdout);
    run_.scene->release();
    run_ = RunWatch();
}

void Program::watchRuns() {
    kit::Scene* running = kit::Director::getInstance()->getRunningScene();
    const bool switching = dynamic_cast<kit::TransitionScene*>(running) != nullptr;
    // Left for another screen (retry, mode select): its line is printed.
    if (run_.scene && running != run_.scene && !switching) endRun(RunEnd::Quit);
    PLXGameScene* shown = dynamic_cast<PLXGameScene*>(running);
    if (shown && shown != run_.scene) beginRun(shown);
    if (!run_.scene) return;

    const bool over = run_.scene->gameState == kGameStateOver;
    if (over && !run_.over) {
        PLXGameMainLayer* field = run_.scene->getMainLayer();
        run_.summary.height = field ? field->getScore() : 0.0;
        run_.summary.time = field ? field->playTime : 0.0;
        run_.summary.frames = frames_ - run_.startFrame;
        run_.summary.end = runEndOf(field);
        if (!run_.ended) ++runsEnded_;
        run_.ended = true;
    } else if (!over && run_.over) {
        kit::log("skyhop: the run goes on after a continue");
    }
    run_.over = over;
}

void Program::answerDialogsHeadless(unsigned frame) {
    // With a script, its "answer" lines answer; the demo player answers as a person would;
    // otherwise nobody is there: decline after a while.
    if (!opts_.scriptPath.empty()) return;
    for (const DialogRequest& dialog : utils_->openDialogs()) {
        auto seen = dialogSeenAt_.emplace(dialog.id, frame).first;
        const unsigned wait = demo_ ? DemoPlayer::kSettleFrames : kHeadlessDialogFrames;
        if (frame - seen->second >= wait) {
            utils_->answerDialog(dialog.id, demo_ && demo_->answerFor(dialog.tag));
            dialogSeenAt_.erase(seen);
        }
    }
}

void Program::syncDialogOverlay() {
    // The oldest open dialog is drawn over whatever screen is showing.
    const std::vector<DialogRequest> open = utils_->openDialogs();
    kit::Scene* running = kit::Director::getInstance()->getRunningScene();
    if (overlay_ && (open.empty() || open.front().id != overlay_->getDialogId())) {
        overlay_->removeFromParentAndCleanup(true);
        overlay_->release();
        overlay_ = nullptr;
    }
    if (open.empty() || !running || dynamic_cast<kit::TransitionScene*>(running)) return;
    if (!overlay_) {
        overlay_ = DialogOverlay::create(open.front(), kit::Director::getInstance()->getWinSize(),
                                         [this](unsigned id, bool yes) { utils_->answerDialog(id, yes); });
        if (!overlay_) return;
        overlay_->retain();
    }
    if (overlay_->getParent() != running) {
        overlay_->removeFromParentAndCleanup(false);
        running->addChild(overlay_, DialogOverlay::kZOrder);
    }
}

void Program::updateTitle() {
    const std::string status = utils_->getStatusText();
    const std::string title = status.empty() ? kWindowTitle : std::string(kWindowTitle) + " - " + status;
    if (title == title_) return;
    title_ = title;
    if (SDL_Window* w = SDL_GetWindowFromID(window_->getWindowId())) SDL_SetWindowTitle(w, title.c_str());
}

bool Program::hostTurn() {
    // The window's events and dialogs first; false when the program is to end.
    if (window_) {
        if (!window_->pollEvents()) quit_ = true;
        updateTitle();
    }
    if (utils_->isExitRequested() || gStopSignal != 0) quit_ = true;
    return !quit_;
}

void Program::idleWhileStopped() {
    // Stopped for an ad or the background: no frame runs and none is counted.
    kit::Director::getInstance()->mainLoop();
    if (!headless_) {
        std::this_thread::sleep_for(std::chrono::duration<double>(kit::Director::getInstance()->getAnimationInterval()));
        nextTick_ = nowSeconds();
        return;
    }
    // Headless, an idle tick is a tick of host time too, so an ad counts down while the loop is
    // stopped. An ad that makes no progress (it waits for a frame that cannot come) is a stall.
    utils_->advanceHostClock();
    if (utils_->isAdProgressing(kStallTicks)) {
        stoppedTicks_ = 0;
    } else if (++stoppedTicks_ > kStallTicks) {
        std::fprintf(stderr, "skyhop: the frame loop was stopped and nothing restarts it\n");
        stalled_ = true;
        failed_ = true;
        quit_ = true;
    }
}

void Program::gameFrame() {
    stoppedTicks_ = 0;
    const unsigned frame = frames_ + 1;
    applyScript(frame);
    if (demo_) applyDemo();
    if (headless_ || demo_) answerDialogsHeadless(frame);
    // Headless, each frame is a tick of host time, and no ad runs while the frame does.
    if (headless_) utils_->advanceHostClock();
    kit::Director::getInstance()->mainLoop();
    ++frames_;
    if (frames_ == 1) {
        framesStartedAt_ = nowSeconds();
        kit::log("skyhop: start-up %.0f ms to the first frame", (framesStartedAt_ - startedAt_) * 1000.0);
    }
    watchRuns();
    syncDialogOverlay();
    takeShots(frames_);  // a dialog that came up in this frame shows in its picture
}

bool Program::isFinished() {
    if (frameLimit_ != 0 && frames_ >= frameLimit_) return true;
    if (!headless_) return false;
    // Headless, the program ends once there is nothing more to play: the demo player back at the
    // title, or a script played out with its last run over; then the lingering frames.
    const bool played = demo_ ? demo_->isDone()
                              : !opts_.scriptPath.empty() && scriptNext_ >= script_.events.size() && run_.over;
    if (!played) return false;
    if (lingerLeft_ == 0) return true;
    --lingerLeft_;
    return false;
}

void Program::paceWindow() {
    if (!window_) return;
    const double interval = kit::Director::getInstance()->getAnimationInterval();
    nextTick_ += interval;
    const double wait = nextTick_ - nowSeconds();
    if (wait > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    } else if (wait < -interval) {
        nextTick_ = nowSeconds();  // late: do not rush to catch up
    }
}

int Program::loop() {
    kit::Director* director = kit::Director::getInstance();
    nextTick_ = nowSeconds();
    lingerLeft_ = opts_.linger;
    while (hostTurn()) {
        if (!director->isAnimating()) {
            idleWhileStopped();
            continue;
        }
        gameFrame();
        if (isFinished()) break;
        paceWindow();
    }
    finish();
    return failed_ ? kExitFailure : kExitOk;
}

void Program::finish() {
    endRun(stalled_ ? RunEnd::Stalled : quit_ ? RunEnd::Quit : RunEnd::FrameLimit);
    if (!opts_.shotsDir.empty() && frames_ > 0) drawFrameInto(opts_.shotsDir + "/end.png");
    for (const ShotRequest& shot : opts_.shots) {
        if (shot.frame > frames_) {
            std::fprintf(stderr, "skyhop: the program ended at frame %u; %s (frame %u) was not taken\n", frames_,
                         shot.path.c_str(), shot.frame);
        }
    }
    if (frames_ > 1) {
        const double seconds = nowSeconds() - framesStartedAt_;
        kit::log("skyhop: %u frames in %.2f s (%.0f frames per second)", frames_, seconds,
                 seconds > 0.0 ? (frames_ - 1) / seconds : 0.0);
    }
}

void Program::shutdown() {
    if (overlay_) {
        overlay_->removeFromParentAndCleanup(true);
        overlay_->release();
        overlay_ = nullptr;
    }
    if (run_.scene) run_.scene->release();
    run_ = RunWatch();
    if (utils_) utils_->shutdown();
    GameApp::end();
    PLXGameScene::clearSharedInstance();
    demo_.reset();
    kit::AudioEngine::end();
    if (view_) view_->release();
    view_ = nullptr;
    window_ = nullptr;
}

int Program::run(double startedAt) {
    startedAt_ = startedAt;
    frameLimit_ = opts_.frameLimit != 0 ? opts_.frameLimit : (headless_ ? kHeadlessDefaultFrames : 0);

    kit::FileUtils* files = kit::FileUtils::getInstance();
    if (files->fullPathForFilename(LocalizedStringFileName()).empty() ||
        files->fullPathForFilename("physics_wall.plist").empty()) {
        std::fprintf(stderr, "skyhop: no game assets under %s (set SKYHOP_ASSETS)\n", files->getResourceRoot().c_str());
        return kExitFailure;
    }
    if (!opts_.shotsDir.empty() && !kit::FileUtils::createDirectories(opts_.shotsDir)) {
        std::fprintf(stderr, "skyhop: the folder %s could not be made\n", opts_.shotsDir.c_str());
        return kExitFailure;
    }

    DesktopUtilsConfig config;
    config.offline = opts_.offline;
    config.videoStock = !opts_.noVideoStock;
    config.interstitialSeconds = opts_.adSeconds;
    config.videoSeconds = opts_.adSeconds;
    // Headless runs step a fixed time per frame and the host's time steps with them, so runs
    // repeat whatever the machine's load; the host answers at once.
    config.hostDelaySeconds = headless_ ? 0.0 : 0.3;
    if (headless_) config.tickSeconds = 1.0 / 60.0;
    DesktopUtils::configureShared(config);
    utils_ = DesktopUtils::sharedInstance();

    // Off-screen there is nobody to listen.
    if (headless_) kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());

    if (!openView()) {
        shutdown();
        return kExitFailure;
    }
    kit::log("skyhop: view ready %.0f ms after start", (nowSeconds() - startedAt) * 1000.0);
    if (!startGame()) {
        shutdown();
        return kExitFailure;
    }
    kit::log("skyhop: game started %.0f ms after start", (nowSeconds() - startedAt) * 1000.0);
    const int status = loop();
    shutdown();
    return status;
}

}  // namespace

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

int runDesktop(int argc, char** argv) {
    const double startedAt = nowSeconds();
    // First of all: a stop during start-up ends the program as a quit does, never half-way.
    catchStopSignals();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    DesktopOptions options;
    std::string error;
    if (!parseDesktopArguments(args, &options, &error)) {
        std::fprintf(stderr, "skyhop: %s (see skyhop --help)\n", error.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(desktopUsage().c_str(), stdout);
        return kExitOk;
    }
    if (options.quiet) kit::setLogToStderr(false);
    // Before the first text is looked up: the table is read once.
    if (!options.lang.empty()) kit::Application::setLanguageOverride(options.lang);

    if (options.hasSeed) {
        Utils::setRandomSeed(options.seed);
    } else if (const char* env = std::getenv("SKYHOP_SEED"); env && *env) {
        unsigned long long seed = 0;
        if (!parseUnsigned(env, 0xFFFFFFFFull, &seed)) {
            std::fprintf(stderr, "skyhop: SKYHOP_SEED=\"%s\" is not a number from 0 to 4294967295\n", env);
            return kExitUsage;
        }
        Utils::setRandomSeed(static_cast<uint32_t>(seed));
    }

    TouchScript script;
    if (!options.scriptPath.empty()) {
        std::vector<std::string> errors;
        if (!loadTouchScript(options.scriptPath, &script, &errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "skyhop: %s\n", e.c_str());
            return kExitUsage;
        }
    }

    const bool headless = options.headless || options.noDraw || !hasDisplay();
    Program program(options, std::move(script), headless);
    return program.run(startedAt);
}

}  // namespace skyhop
