#include "desktop_runner.h"

#include "autoplay.h"
#include "desktop_app.h"
#include "desktop_options.h"
#include "desktop_utils.h"
#include "play_touch_layer.h"
#include "run_outcome.h"
#include "touch_script.h"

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
constexpr double kRestartDelaySeconds = 1.0;        // a click this long after the end starts a new run
constexpr double kStallSeconds = 2.0;               // a stopped loop nothing will restart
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

std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

class Program {
public:
    Program(const DesktopOptions& options, TouchScript script, bool headless)
        : opts_(options), script_(std::move(script)), headless_(headless) {}

    int run(double startedAt);

private:
    bool openView();
    kit::Scene* newRun();
    void startNextRun();
    int loop(double startedAt);
    void applyScript(unsigned frame);
    void touch(ScriptEvent::Kind kind, float x, float y);
    bool drawFrameInto(const std::string& path);
    void takeShots(unsigned frame);
    void reportRun(RunEnd end);
    void answerDialogsHeadless(unsigned frame);
    void showDialogsInWindow();
    void updateTitle();
    void shutdown();

    DesktopOptions opts_;
    TouchScript script_;
    size_t scriptNext_ = 0;
    float lastTouchX_ = kScriptDefaultX, lastTouchY_ = kScriptDefaultY;  // where the finger went down
    bool headless_;
    unsigned frameLimit_ = 0;

    kit::GLView* view_ = nullptr;  // retained
    kit::SdlWindowView* window_ = nullptr;
    std::unique_ptr<DesktopApp> app_;
    DesktopUtils* utils_ = nullptr;

    // The run being played.
    PLXGameScene* scene_ = nullptr;
    std::unique_ptr<AutoplayDriver> autoplay_;
    unsigned runStartFrame_ = 0;
    bool runOver_ = false;
    bool runReported_ = false;
    double runOverAt_ = 0.0;

    unsigned frames_ = 0;  // frames drawn by the program
    bool quit_ = false;
    bool restart_ = false;
    bool failed_ = false;
    bool stalled_ = false;
    std::map<unsigned, unsigned> dialogSeenAt_;  // headless: dialog id -> frame it was first seen
    std::set<unsigned> dialogsShown_;            // window: dialogs already put on screen
    std::string title_;
};

bool Program::openView() {
    if (headless_) {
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
        window_->setKeyHandler([this](int key) {
            if (!app_) return;
            if (key == SDLK_F9) {
                app_->enterBackground();
            } else if (key == SDLK_F10) {
                app_->enterForeground();
            } else if (key == SDLK_F11) {
                kit::log("skyhop: GL context thrown away and made again");
                if (window_->recreateContext()) kit::Director::getInstance()->restoreGLState();
            } else if (key == SDLK_F1) {
                utils_->showRankView();
            }
        });
    }
    view_->retain();
    return true;
}

kit::Scene* Program::newRun() {
    PLXMainManager::getGameManager()->activeMode = opts_.mode;
    PLXGameScene* scene = PLXGameScene::createSharedInstance();
    if (!scene) return nullptr;
    PlayTouchLayer* touches = PlayTouchLayer::create(scene);
    if (!touches) return nullptr;
    scene->addChild(touches, 2);
    touches->onBack = [this] { quit_ = true; };
    touches->onTouchAfterRun = [this] {
        if (!headless_ && runOver_ && nowSeconds() - runOverAt_ >= kRestartDelaySeconds) restart_ = true;
    };
    PLXGameMainLayer* field = scene->getMainLayer();
    if (opts_.physics && field->debugDraw) field->debugDraw->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
    scene_ = scene;
    autoplay_.reset(opts_.autoplay ? new AutoplayDriver(field) : nullptr);
    runStartFrame_ = frames_;
    runOver_ = false;
    runReported_ = false;
    return scene;
}

void Program::startNextRun() {
    kit::Scene* scene = newRun();
    if (!scene) {
        std::fprintf(stderr, "skyhop: a new run could not be built\n");
        failed_ = true;
        quit_ = true;
        return;
    }
    kit::Director::getInstance()->replaceScene(PLXMainManager::getGameManager()->getTransition(scene));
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

void Program::applyScript(unsigned frame) {
    while (scriptNext_ < script_.events.size() && script_.events[scriptNext_].frame <= frame) {
        const ScriptEvent& ev = script_.events[scriptNext_++];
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

bool Program::drawFrameInto(const std::string& path) {
    const std::string folder = parentFolder(path);
    if (!folder.empty()) kit::FileUtils::createDirectories(folder);
    // The frame just drawn, drawn again without advancing anything: the picture of that frame.
    kit::Director* director = kit::Director::getInstance();
    kit::Renderer* renderer = kit::Renderer::getInstance();
    renderer->requestScreenshot(path);
    renderer->beginFrame(director->getWinSize(), director->getOpenGLView()->getFrameSize());
    if (kit::Scene* scene = director->getRunningScene()) scene->visit(renderer, kit::AffineTransform::identity());
    renderer->endFrame();
    if (!renderer->lastScreenshotSaved()) {
        std::fprintf(stderr, "skyhop: the picture %s could not be written\n", path.c_str());
        failed_ = true;
        return false;
    }
    return true;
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

void Program::reportRun(RunEnd end) {
    if (runReported_ || !scene_) return;
    runReported_ = true;
    PLXGameMainLayer* field = scene_->getMainLayer();
    RunSummary summary;
    summary.mode = opts_.mode;
    summary.height = field ? field->getScore() : 0.0;
    summary.time = field ? field->playTime : 0.0;
    summary.frames = frames_ - runStartFrame_;
    summary.end = end;
    std::printf("%s\n", formatSummary(summary).c_str());
    std::fflush(stdout);
}

void Program::answerDialogsHeadless(unsigned frame) {
    // With a script, its "answer" lines answer; otherwise nobody is there: decline after a while.
    if (!opts_.scriptPath.empty()) return;
    for (const DialogRequest& dialog : utils_->openDialogs()) {
        auto seen = dialogSeenAt_.emplace(dialog.id, frame).first;
        if (frame - seen->second >= kHeadlessDialogFrames) {
            utils_->answerDialog(dialog.id, false);
            dialogSeenAt_.erase(seen);
        }
    }
}

void Program::showDialogsInWindow() {
    for (const DialogRequest& dialog : utils_->openDialogs()) {
        if (!dialogsShown_.insert(dialog.id).second) continue;
        std::vector<SDL_MessageBoxButtonData> buttons;
        if (!dialog.yes.empty()) {
            buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, dialog.yes.c_str()});
        }
        Uint32 noFlags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        if (dialog.yes.empty()) noFlags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.push_back({noFlags, 0, dialog.no.empty() ? "OK" : dialog.no.c_str()});
        const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, nullptr, dialog.title.c_str(),
                                         dialog.message.c_str(), static_cast<int>(buttons.size()),
                                         buttons.data(), nullptr};
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            kit::log("skyhop: the dialog could not be shown: %s", SDL_GetError());
        }
        utils_->answerDialog(dialog.id, pressed == 1);
        // The box was modal: presses the game window got meanwhile are dropped (releases are
        // kept, so a finger that was down before the box still lifts).
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
        SDL_FlushEvent(SDL_KEYDOWN);
        // The box held this thread: the next frame must not take the whole wait as its time
        // step. Stopping and starting from here races nothing: the host threads only start.
        kit::Director* director = kit::Director::getInstance();
        if (director->isAnimating()) {
            director->stopAnimation();
            director->startAnimation();
        }
    }
}

void Program::updateTitle() {
    const std::string status = utils_->getStatusText();
    const std::string title = status.empty() ? kWindowTitle : std::string(kWindowTitle) + " - " + status;
    if (title == title_) return;
    title_ = title;
    if (SDL_Window* w = SDL_GetWindowFromID(window_->getWindowId())) SDL_SetWindowTitle(w, title.c_str());
}

int Program::loop(double startedAt) {
    kit::Director* director = kit::Director::getInstance();
    const double interval = director->getAnimationInterval();
    double nextTick = nowSeconds();
    double stoppedSince = 0.0;
    unsigned lingerLeft = opts_.linger;
    double framesStartedAt = 0.0;

    for (;;) {
        if (window_) {
            if (!window_->pollEvents()) quit_ = true;
            showDialogsInWindow();
            updateTitle();
        }
        if (utils_->isExitRequested() || gStopSignal != 0) quit_ = true;
        if (quit_) break;
        if (restart_) {
            restart_ = false;
            startNextRun();
            if (quit_) break;
        }

        if (!director->isAnimating()) {
            // Stopped for an ad or the background: no frame runs and none is counted.
            director->mainLoop();
            if (headless_) {
                if (utils_->isAdRunning()) {
                    stoppedSince = 0.0;
                } else if (stoppedSince == 0.0) {
                    stoppedSince = nowSeconds();
                } else if (nowSeconds() - stoppedSince > kStallSeconds) {
                    std::fprintf(stderr, "skyhop: the frame loop was stopped and nothing restarts it\n");
                    stalled_ = true;
                    failed_ = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                std::this_thread::sleep_for(std::chrono::duration<double>(interval));
                nextTick = nowSeconds();
            }
            continue;
        }
        stoppedSince = 0.0;

        const unsigned frame = frames_ + 1;
        applyScript(frame);
        if (autoplay_ && !runOver_) {
            autoplay_->frame(headless_ ? static_cast<float>(interval) : director->getDeltaTime());
        }
        if (headless_) answerDialogsHeadless(frame);
        // Headless frames must not race a simulated ad's first report.
        if (headless_) utils_->waitUntilHostSettled();
        director->mainLoop();
        ++frames_;
        if (frames_ == 1) {
            framesStartedAt = nowSeconds();
            kit::log("skyhop: start-up %.0f ms to the first frame", (framesStartedAt - startedAt) * 1000.0);
        }
        takeShots(frames_);

        if (!runOver_ && scene_ && scene_->gameState == kGameStateOver) {
            runOver_ = true;
            runOverAt_ = nowSeconds();
            reportRun(runEndOf(scene_->getMainLayer()));
        }
        if (runOver_ && headless_) {
            if (lingerLeft == 0) break;
            --lingerLeft;
        }
        if (frameLimit_ != 0 && frames_ >= frameLimit_) break;

        if (window_) {
            nextTick += interval;
            const double wait = nextTick - nowSeconds();
            if (wait > 0.0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            } else if (wait < -interval) {
                nextTick = nowSeconds();  // late: do not rush to catch up
            }
        }
    }

    reportRun(stalled_ ? RunEnd::Stalled : quit_ ? RunEnd::Quit : RunEnd::FrameLimit);
    if (!opts_.shotsDir.empty() && frames_ > 0) drawFrameInto(opts_.shotsDir + "/end.png");
    for (const ShotRequest& shot : opts_.shots) {
        if (shot.frame > frames_) {
            std::fprintf(stderr, "skyhop: the program ended at frame %u; %s (frame %u) was not taken\n", frames_,
                         shot.path.c_str(), shot.frame);
        }
    }
    if (frames_ > 1) {
        const double seconds = nowSeconds() - framesStartedAt;
        kit::log("skyhop: %u frames in %.2f s (%.0f frames per second)", frames_, seconds,
                 seconds > 0.0 ? (frames_ - 1) / seconds : 0.0);
    }
    return failed_ ? kExitFailure : kExitOk;
}

void Program::shutdown() {
    if (utils_) utils_->shutdown();
    kit::Director* director = kit::Director::getInstance();
    director->purge();
    PLXGameScene::clearSharedInstance();
    autoplay_.reset();
    kit::AudioEngine::end();
    director->setOpenGLView(nullptr);
    app_.reset();
    if (view_) view_->release();
    view_ = nullptr;
    window_ = nullptr;
}

int Program::run(double startedAt) {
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
    // Headless runs step a fixed time per frame; the host answers at once so runs repeat.
    config.hostDelaySeconds = headless_ ? 0.0 : 0.3;
    DesktopUtils::configureShared(config);
    utils_ = DesktopUtils::sharedInstance();

    // Off-screen there is nobody to listen.
    if (headless_) kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());

    if (!openView()) {
        shutdown();
        return kExitFailure;
    }
    kit::log("skyhop: view ready %.0f ms after start", (nowSeconds() - startedAt) * 1000.0);
    app_ = std::make_unique<DesktopApp>(view_, [this] { return newRun(); });
    if (app_->run() != 0) {
        for (const std::string& sheet : app_->getMissingSheets()) {
            std::fprintf(stderr, "skyhop: the sprite sheet %s could not be read\n", sheet.c_str());
        }
        if (app_->getMissingSheets().empty()) std::fprintf(stderr, "skyhop: the first run could not be built\n");
        shutdown();
        return kExitFailure;
    }
    kit::log("skyhop: game started %.0f ms after start", (nowSeconds() - startedAt) * 1000.0);
    catchStopSignals();
    const int status = loop(startedAt);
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

    const bool headless = options.headless || !hasDisplay();
    Program program(options, std::move(script), headless);
    return program.run(startedAt);
}

}  // namespace skyhop
