#include "desktop_runner.h"

#include "autoplay.h"
#include "desktop_options.h"
#include "host_overlay.h"
#include "demo_player.h"
#include "desktop_utils.h"
#include "frame_picture.h"
#include "run_outcome.h"
#include "touch_script.h"

#include "GameApp.h"
#include "GameAssets.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/LocalizedString.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/sdl_mixer_audio_backend.h"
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

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <csignal>
#include <fstream>
#include <random>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace skyhop {

namespace {

// A sanitizer build ends through exit() with everything freed, so its checks at exit run and see
// only what the program leaked; any other build ends at once and leaves memory to the system.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFreeAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kFreeAtExit = true;
#else
constexpr bool kFreeAtExit = false;
#endif
#else
constexpr bool kFreeAtExit = false;
#endif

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

// ALSA, which SDL's audio loads, prints its own complaints on stderr (nine lines in a window on a
// machine without a sound card); they go to the debug log instead.
extern "C" void alsaErrorToLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    kit::log("ALSA: %s (%s:%d %s, error %d)", text, file ? file : "?", line, function ? function : "?", err);
}

void routeAlsaErrors() {
    // The library SDL opens itself (it stays loaded, so SDL gets this very copy); without ALSA
    // there is nothing to route.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&alsaErrorToLog);
}

// Where the debug log goes for one session: skyhop.log in the writable folder (written anew at
// each start), standard error too with --verbose, nowhere with --quiet. Summary lines (standard
// output) and real errors (standard error) do not go through it.
class DebugLog {
public:
    DebugLog() = default;
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
    ~DebugLog() {
        if (!file_) return;
        kit::setLogSink({});
        std::fclose(file_);
    }

    void route(const DesktopOptions& options) {
        kit::setLogToStderr(options.verbose);
        if (options.quiet) return;
        const std::string folder = kit::FileUtils::getInstance()->getWritablePath();
        path_ = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "skyhop.log";
        // Not through a link another user left there; only the user reads it.
        int fd = -1;
        if (kit::FileUtils::createDirectories(folder))
            fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) file_ = ::fdopen(fd, "w");
        if (!file_) {
            if (fd >= 0) ::close(fd);
            std::fprintf(stderr, "skyhop: the log %s could not be written; it goes to standard error\n", path_.c_str());
            kit::setLogToStderr(true);
            return;
        }
        std::setvbuf(file_, nullptr, _IOLBF, 0);  // a crash keeps every line before it
        FILE* file = file_;
        kit::setLogSink([file](const std::string& line) {
            std::fputs(line.c_str(), file);
            std::fputc('\n', file);
        });
    }

private:
    FILE* file_ = nullptr;
    std::string path_;
};

// Why no window can be shown here; "" when one can. A display that does not answer (a stale
// DISPLAY) makes SDL fall back to a driver that shows nothing, which would leave the game
// running in a window nobody sees.
std::string windowUnavailableReason() {
    if (!hasDisplay()) return "no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set";
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    const std::string chosen = env("SDL_VIDEODRIVER"), x11 = env("DISPLAY"), wayland = env("WAYLAND_DISPLAY");
    // Only the display that is named is asked (SDL's other drivers would say nothing useful, and
    // Wayland's complains on stderr when there is none).
    const char* driver = !chosen.empty() ? nullptr : wayland.empty() ? "x11" : x11.empty() ? "wayland" : nullptr;
    const std::string named = !chosen.empty() ? "SDL_VIDEODRIVER=" + chosen
                              : driver && std::string(driver) == "x11" ? "DISPLAY=" + x11
                              : driver ? "WAYLAND_DISPLAY=" + wayland
                                       : "DISPLAY=" + x11 + " and WAYLAND_DISPLAY=" + wayland;
    if (SDL_VideoInit(driver) != 0) {
        const std::string error = SDL_GetError();
        return "the display of " + named + " does not answer: " + error;
    }
    const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const int displays = SDL_GetNumVideoDisplays();
    SDL_VideoQuit();
    if (current == "offscreen" || current == "dummy" || current == "evdev")
        return "with " + named + " SDL's video driver is \"" + current + "\", which shows nothing";
    if (displays < 1) return "SDL's video driver " + current + " has no screen with " + named;
    return "";
}


class Program {
public:
    Program(const DesktopOptions& options, TouchScript script, bool headless)
        : opts_(options), script_(std::move(script)), headless_(headless) {}

    int run(double startedAt);

private:
    bool openView();
    void onKey(int key);
    void remakeContext();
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
    void applyScript();
    void applyDemo();
    /// Every input of the session goes through here, and is recorded with --record.
    void input(ScriptEvent ev);
    ScriptEvent at(ScriptEvent::Kind kind, float x = 0.f, float y = 0.f) const;
    void touch(ScriptEvent::Kind kind, float x, float y);
    void tap(const kit::Vec2& at);
    bool pressPicture(const ScriptEvent& ev);
    void hostBack();
    void hostEnter();
    void answer(unsigned id, bool yes);
    void answerDialogsHeadless(unsigned frame);
    void syncOverlay();
    void writeRecording();
    void updateTitle();
    // Pictures.
    bool drawFrameInto(const std::string& path);
    void takeShots(unsigned frame);
    // Runs and their summary lines.
    void watchRuns();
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

    RunWatcher run_;

    unsigned frames_ = 0;  // frames drawn by the program
    unsigned idleTicks_ = 0;  // idle ticks of a stopped loop since the last frame
    bool endAsLimit_ = false;  // ended by a script's "end": as at the frame limit
    std::vector<std::string> recorded_;  // --record: the session's lines
    unsigned lingerLeft_ = 0;
    double framesStartedAt_ = 0.0;
    unsigned long stoppedTicks_ = 0;  // headless: idle ticks without an ad's progress
    double nextTick_ = 0.0;
    bool quit_ = false;
    bool failed_ = false;
    bool stalled_ = false;
    std::map<unsigned, unsigned> dialogSeenAt_;  // headless: dialog id -> frame it was first seen
    HostOverlay* overlay_ = nullptr;             // what the host shows over the game (retained)
    AdCard::Kind shownAd_ = AdCard::Kind::None;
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
        window_->setBackHandler([this] { input(at(ScriptEvent::Kind::Back)); });
        window_->setFocusHandler([this](bool focused) {
            input(at(focused ? ScriptEvent::Kind::Foreground : ScriptEvent::Kind::Background));
        });
        window_->setTouchHandler([this](int phase, float fx, float fy) {
            // Frame pixels (y down) to design points (y up), as the script's touches are given.
            const kit::Vec2 design = view_->convertToDesign(fx, fy);
            const float x = design.x, y = design.y;
            static const ScriptEvent::Kind kinds[] = {ScriptEvent::Kind::Down, ScriptEvent::Kind::Move,
                                                      ScriptEvent::Kind::Up, ScriptEvent::Kind::Cancel};
            ScriptEvent ev = at(kinds[phase < 0 || phase > 3 ? 3 : phase], x, y);
            ev.hasPoint = true;
            input(ev);
        });
    }
    // A phone's layout: the ad view's slot under the game's view, kept for the whole session so
    // the game's frame does not change as banners come and go.
    view_->setHostStrip(opts_.hostStrip);
    view_->retain();
    return true;
}

void Program::onKey(int key) {
    GameApp* app = GameApp::sharedApp();
    if (!app) return;
    if (key == SDLK_F9) {
        input(at(ScriptEvent::Kind::Background));
    } else if (key == SDLK_F10) {
        input(at(ScriptEvent::Kind::Foreground));
    } else if (key == SDLK_F11) {
        remakeContext();
    } else if (key == SDLK_F1) {
        input(at(ScriptEvent::Kind::Leaderboard));
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        input(at(ScriptEvent::Kind::Enter));
    }
}

void Program::remakeContext() {
    // The renderer initialisation again, as a phone's host calls it for a new surface.
    kit::log("skyhop: GL context thrown away and made again");
    bool made = false;
    if (window_) {
        made = window_->recreateContext();
    } else if (auto* offscreen = dynamic_cast<kit::OffscreenView*>(view_)) {
        offscreen->dropContext();
        made = offscreen->createContext();
    }
    if (!made) {
        std::fprintf(stderr, "skyhop: the GL context could not be made again\n");
        failed_ = quit_ = true;
        return;
    }
    GameApp::initRenderer(view_, opts_.width, opts_.height);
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

ScriptEvent Program::at(ScriptEvent::Kind kind, float x, float y) const {
    ScriptEvent ev;
    ev.kind = kind;
    ev.frame = frames_ + 1;
    ev.tick = idleTicks_;
    ev.x = x;
    ev.y = y;
    return ev;
}

void Program::input(ScriptEvent ev) {
    if (!opts_.recordPath.empty() && ev.picture.empty()) {
        ScriptEvent where = at(ev.kind, ev.x, ev.y);
        where.hasPoint = ev.hasPoint;
        recorded_.push_back(formatScriptEvent(where));
    }
    if (!ev.picture.empty()) {
        // Recorded as the touch it makes, where the button is now.
        if (pressPicture(ev) && !opts_.recordPath.empty()) {
            ScriptEvent where = at(ev.kind, lastTouchX_, lastTouchY_);
            recorded_.push_back(formatScriptEvent(where));
        }
        return;
    }
    GameApp* app = GameApp::sharedApp();
    if (playServiceEvent(ev, *utils_, app)) return;
    switch (ev.kind) {
        case ScriptEvent::Kind::Down:
            lastTouchX_ = ev.x;
            lastTouchY_ = ev.y;
            touch(ev.kind, ev.x, ev.y);
            break;
        case ScriptEvent::Kind::Move:
            lastTouchX_ = ev.x;
            lastTouchY_ = ev.y;
            touch(ev.kind, ev.x, ev.y);
            break;
        case ScriptEvent::Kind::Up:
        case ScriptEvent::Kind::Cancel:
            touch(ev.kind, ev.hasPoint ? ev.x : lastTouchX_, ev.hasPoint ? ev.y : lastTouchY_);
            break;
        case ScriptEvent::Kind::Back: hostBack(); break;
        case ScriptEvent::Kind::Enter: hostEnter(); break;
        case ScriptEvent::Kind::Quit: quit_ = true; break;
        case ScriptEvent::Kind::End:
            quit_ = true;
            endAsLimit_ = true;
            break;
        default: break;  // played above
    }
}

void Program::answer(unsigned id, bool yes) {
    // As the script line that gives the same answer (the oldest dialog is the one drawn).
    const std::vector<DialogRequest> open = utils_->openDialogs();
    if (!open.empty() && open.front().id == id) {
        input(at(yes ? ScriptEvent::Kind::AnswerYes : ScriptEvent::Kind::AnswerNo));
        return;
    }
    utils_->answerDialog(id, yes);
}

void Program::hostBack() {
    // The back key: a dialog's no, an ad's close, else the game's own.
    if (utils_->answerOldestDialog(false)) return;
    if (utils_->closeAd()) return;
    if (!kit::Director::getInstance()->getOpenGLView()->handleBackKey()) quit_ = true;
}

void Program::hostEnter() {
    // Enter: a dialog's yes (a one-button dialog's only button).
    utils_->answerOldestDialog(true);
}

void Program::touch(ScriptEvent::Kind kind, float x, float y) {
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

void Program::tap(const kit::Vec2& point) {
    input(at(ScriptEvent::Kind::Down, point.x, point.y));
    input(at(ScriptEvent::Kind::Up));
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
        kit::log("skyhop: script line %d: %s at (%.1f, %.1f) of %.1f points high", ev.line, ev.picture.c_str(), at.x,
                 at.y, kit::Director::getInstance()->getWinSize().height);
        touch(ev.kind, at.x, at.y);
    } else if (lastTouchX_ >= 0.f) {
        touch(ev.kind, lastTouchX_, lastTouchY_);
    }
    return true;
}

void Program::applyScript() {
    // Every line due by now: its frame is the next one and its tick has come (or is 0).
    const unsigned next = frames_ + 1;
    while (scriptNext_ < script_.events.size()) {
        const ScriptEvent& ev = script_.events[scriptNext_];
        if (ev.frame > next || (ev.frame == next && ev.tick > idleTicks_)) break;
        ++scriptNext_;
        input(ev);
    }
}

void Program::applyDemo() {
    kit::Director* director = kit::Director::getInstance();
    const float dt = static_cast<float>(director->getAnimationInterval());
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
        if (shot.tick == 0 && shot.frame == frame) drawFrameInto(shot.path);
    }
    if (!opts_.shotsDir.empty() && frame % opts_.shotsEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
        drawFrameInto(opts_.shotsDir + name);
    }
}

void Program::watchRuns() {
    const RunWatcher::Step step = run_.watch(frames_);
    PLXGameMainLayer* field = step.began ? step.began->getMainLayer() : nullptr;
    if (opts_.physics && field && field->debugDraw) {
        field->debugDraw->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
    }
    if (step.continued) kit::log("skyhop: the run goes on after a continue");
}

void Program::answerDialogsHeadless(unsigned frame) {
    // With a script, its "answer" lines answer; the demo player answers as a person would;
    // otherwise nobody is there: decline after a while.
    if (!opts_.scriptPath.empty()) return;
    for (const DialogRequest& dialog : utils_->openDialogs()) {
        auto seen = dialogSeenAt_.emplace(dialog.id, frame).first;
        const unsigned wait = demo_ ? DemoPlayer::kSettleFrames : kHeadlessDialogFrames;
        if (frame - seen->second >= wait) {
            answer(dialog.id, demo_ && demo_->answerFor(dialog.tag));
            dialogSeenAt_.erase(seen);
        }
    }
}

void Program::syncOverlay() {
    // What the host shows is drawn over whatever screen is showing.
    kit::Scene* running = kit::Director::getInstance()->getRunningScene();
    if (!overlay_) {
        HostLayout layout;
        if (opts_.hostStrip > 0.f) {
            layout.strip = view_->getHostStripPoints();
            layout.banner = opts_.bannerPixels / view_->getScaleY();
        }
        overlay_ = HostOverlay::create(
            kit::Director::getInstance()->getWinSize(), layout,
            [this](unsigned id, bool yes) { answer(id, yes); },
            [this] { utils_->closeAd(); });
        if (!overlay_) return;
        overlay_->retain();
    }
    const HostScreen screen = utils_->hostScreen();
    if (screen.ad.kind != shownAd_) {
        // Where a picture of it can be asked for (--shot FRAME+TICK:FILE).
        static const char* const kNames[] = {"none", "interstitial", "video"};
        kit::log("skyhop: ad card %s at %u+%u", kNames[static_cast<int>(screen.ad.kind)], frames_ + 1, idleTicks_);
        shownAd_ = screen.ad.kind;
    }
    overlay_->show(screen);
    if (!running || dynamic_cast<kit::TransitionScene*>(running)) return;
    if (overlay_->getParent() != running) {
        overlay_->removeFromParentAndCleanup(false);
        running->addChild(overlay_, HostOverlay::kZOrder);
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
    applyScript();
    if (utils_->isExitRequested() || gStopSignal != 0) quit_ = true;
    return !quit_;
}

void Program::idleWhileStopped() {
    // Stopped for an ad or the background: no frame runs and none is counted. An idle tick is a
    // tick of host time too, so an ad counts down while the loop is stopped.
    ++idleTicks_;
    kit::Director::getInstance()->mainLoop();
    utils_->advanceHostClock();
    syncOverlay();
    for (const ShotRequest& shot : opts_.shots) {
        if (shot.tick != 0 && shot.frame == frames_ + 1 && shot.tick == idleTicks_) drawFrameInto(shot.path);
    }
    if (!headless_) {
        // The game's last frame with what the host shows over it now (an ad's countdown).
        showStillFrame();
        paceWindow();
        return;
    }
    // An ad that makes no progress (it waits for a frame that cannot come) is a stall.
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
    if (demo_) applyDemo();
    if (headless_ || demo_) answerDialogsHeadless(frame);
    // Each frame is a tick of host time, and no ad runs while the frame does.
    utils_->advanceHostClock();
    kit::Director::getInstance()->mainLoop();
    ++frames_;
    idleTicks_ = 0;
    if (frames_ == 1) {
        framesStartedAt_ = nowSeconds();
        kit::log("skyhop: start-up %.0f ms to the first frame", (framesStartedAt_ - startedAt_) * 1000.0);
    }
    watchRuns();
    syncOverlay();
    takeShots(frames_);  // a dialog that came up in this frame shows in its picture
    for (unsigned at : opts_.dropContextAt)
        if (at == frames_) remakeContext();
}

bool Program::isFinished() {
    if (frameLimit_ != 0 && frames_ >= frameLimit_) return true;
    if (!headless_) return false;
    // Headless, the program ends once there is nothing more to play: the demo player back at the
    // title, or a script played out with its last run over; then the lingering frames.
    const bool played = demo_ ? demo_->isDone()
                              : !opts_.scriptPath.empty() && scriptNext_ >= script_.events.size() && run_.isOver();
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

void Program::writeRecording() {
    // The end as a line of its own, so the replay ends where this session did.
    recorded_.push_back(formatScriptEvent(at(quit_ && !endAsLimit_ ? ScriptEvent::Kind::Quit : ScriptEvent::Kind::End)));
    const kit::Size frame = view_ ? view_->getFrameSize() : kit::Size(float(opts_.width), float(opts_.height));
    char size[48], safe[64], seconds[32];
    std::snprintf(size, sizeof size, "%dx%d", static_cast<int>(frame.width), static_cast<int>(frame.height));
    std::snprintf(safe, sizeof safe, "%g,%g", static_cast<double>(opts_.safeTop), static_cast<double>(opts_.safeBottom));
    std::snprintf(seconds, sizeof seconds, "%g", opts_.adSeconds);
    // The device first: a --size after it draws the same device at the recorded size.
    std::string options = "options --seed " + std::to_string(opts_.seed) +
                          (opts_.device.empty() ? std::string() : " --device " + opts_.device) + " --size " + size +
                          " --safe-area " + safe +
                          " --ad-seconds " + seconds + " --lang " + kit::Application::getCurrentLanguageCode();
    if (opts_.offline) options += " --offline";
    if (opts_.noVideoStock) options += " --no-video-stock";
    if (opts_.physics) options += " --physics";
    std::ostringstream out;
    out << "# skyhop session, recorded " << (headless_ ? "headless" : "in a window") << "; replay it with\n"
        << "#   skyhop --headless --script " << opts_.recordPath << "\n"
        << "# from the same saved records (a fresh folder when it was recorded on one).\n"
        << options << "\n";
    for (const std::string& line : recorded_) out << line << "\n";
    // Whole or not at all, and never through a link, as every file the program writes.
    if (!kit::FileUtils::writeStringToFile(out.str(), opts_.recordPath)) {
        std::fprintf(stderr, "skyhop: the recording %s could not be written\n", opts_.recordPath.c_str());
        failed_ = true;
    } else {
        kit::log("skyhop: session recorded in %s (%zu lines)", opts_.recordPath.c_str(), recorded_.size());
    }
}

void Program::finish() {
    run_.end(stalled_ ? RunEnd::Stalled : quit_ && !endAsLimit_ ? RunEnd::Quit : RunEnd::FrameLimit, frames_);
    if (!opts_.recordPath.empty()) writeRecording();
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
    run_.drop();
    if (utils_) utils_->shutdown();
    GameApp::end();
    PLXGameScene::clearSharedInstance();
    demo_.reset();
    kit::AudioEngine::end();
    // The process ends right after (endProcess): an off-screen context and the driver's copies
    // of the pictures go with it, and tearing them down first only made the end later (2-3 ms).
    // A window is closed as SDL closes it; a sanitizer build frees everything, so its leak check
    // sees the program's own leaks only.
    if (view_ && (window_ || kFreeAtExit)) view_->release();
    view_ = nullptr;
    window_ = nullptr;
}

int Program::run(double startedAt) {
    startedAt_ = startedAt;
    frameLimit_ = opts_.frameLimit != 0 ? opts_.frameLimit : (headless_ ? kHeadlessDefaultFrames : 0);

    kit::FileUtils* files = kit::FileUtils::getInstance();
    // A folder with neither is not the game's; one file missing from it is named by the check.
    if (files->fullPathForFilename(LocalizedStringFileName()).empty() &&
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
    // Frames step a fixed time (a window paces them to the wall clock) and the host's time steps
    // with them, so a session repeats whatever the machine's load, in a window as headless; the
    // host answers at once.
    config.hostDelaySeconds = 0.0;
    config.tickSeconds = 1.0 / 60.0;
    config.safeArea.top = opts_.safeTop;
    // Under the ad view's slot the game's view does not reach the bottom inset.
    config.safeArea.bottom = opts_.hostStrip > 0.f ? 0.f : opts_.safeBottom;
    kit::Director::getInstance()->setFixedStep(true);
    DesktopUtils::configureShared(config);
    utils_ = DesktopUtils::sharedInstance();

    // Off-screen there is nobody to listen; a window plays through SDL_mixer unless the host's
    // environment asked for silence already.
    kit::AudioEngine* audio = kit::AudioEngine::getInstance();
    if (headless_) audio->useBackend(std::make_unique<kit::SilentAudioBackend>());
    else if (!audio->hasChosenBackend()) {
        routeAlsaErrors();
        audio->useBackend(std::make_unique<kit::SdlMixerAudioBackend>());
    }

    // A broken file the game cannot do without is refused before the game starts, not played
    // around. The check reads and decodes while the view is made (nothing else touches the
    // files, the text table or the shape cache until the game starts).
    GameAssets::useAssetFolders();
    std::string brokenFile, fault;
    // Undrawn, no picture is ever decoded: the check only reads them whole.
    const bool decode = !opts_.noDraw;
    std::future<bool> broken = std::async(std::launch::async, [&] {
        return GameAssets::findBrokenEssentialAsset(&brokenFile, &fault, decode);
    });
    const bool viewOpened = openView();
    if (broken.get()) {
        std::fprintf(stderr, "skyhop: the game asset %s is broken: %s\n", brokenFile.c_str(), fault.c_str());
        shutdown();
        return kExitFailure;
    }
    if (!viewOpened) {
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

void restartWithHugePages(char** argv) {
#if defined(__GLIBC__) && defined(__linux__)
    // With 4 KB pages, the hundred-odd MB that the pictures and the GL driver's copies of them
    // take at start-up cost a fault for every page going in and a free for every page going out
    // (a third of start-up, and most of the end after the last frame); huge pages cost one each
    // 2 MB. The allocator asks for them only when told so as the process starts.
    if (kFreeAtExit || !argv || !argv[0]) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string current = tunables ? tunables : "";
    if (current.find("glibc.malloc.hugetlb") != std::string::npos) return;  // set already, by us or by hand
    std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(thp, modes) || modes.find("[never]") != std::string::npos) return;
    const std::string wanted = (current.empty() ? "" : current + ":") + "glibc.malloc.hugetlb=1";
    if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Not restarted: carry on as started, and hand the environment on as it came.
    if (tunables) setenv("GLIBC_TUNABLES", current.c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

void endProcess(int status) {
    std::fflush(nullptr);
    if (kFreeAtExit) std::exit(status);
    std::_Exit(status);
}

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
    if (options.probeDisplay) {
        const std::string why = windowUnavailableReason();
        if (why.empty()) std::puts("skyhop: a window can be shown here");
        else std::printf("skyhop: no window can be shown here: %s\n", why.c_str());
        return why.empty() ? kExitOk : kExitFailure;
    }
    DebugLog debugLog;
    debugLog.route(options);
    // Before the first text is looked up: the table is read once.
    if (!options.lang.empty()) kit::Application::setLanguageOverride(options.lang);

    TouchScript script;
    if (!options.scriptPath.empty()) {
        std::vector<std::string> errors;
        if (!loadTouchScript(options.scriptPath, &script, &errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "skyhop: %s\n", e.c_str());
            return kExitUsage;
        }
        // A recorded script brings the options it was recorded with; the command line's come after.
        if (!script.options.empty()) {
            std::vector<std::string> all = script.options;
            all.insert(all.end(), args.begin(), args.end());
            if (!parseDesktopArguments(all, &options, &error)) {
                std::fprintf(stderr, "skyhop: %s: options line: %s\n", options.scriptPath.c_str(), error.c_str());
                return kExitUsage;
            }
            if (!options.lang.empty()) kit::Application::setLanguageOverride(options.lang);
        }
    }

    if (!options.hasSeed) {
        if (const char* env = std::getenv("SKYHOP_SEED"); env && *env) {
            unsigned long long seed = 0;
            if (!parseUnsigned(env, 0xFFFFFFFFull, &seed)) {
                std::fprintf(stderr, "skyhop: SKYHOP_SEED=\"%s\" is not a number from 0 to 4294967295\n", env);
                return kExitUsage;
            }
            options.hasSeed = true;
            options.seed = static_cast<uint32_t>(seed);
        } else if (!options.recordPath.empty()) {
            // A recording needs its seed written down: one is drawn here.
            options.hasSeed = true;
            options.seed = std::random_device()();
        }
    }
    if (options.hasSeed) Utils::setRandomSeed(options.seed);

    bool headless = options.headless || options.noDraw || !hasDisplay();
    if (!headless) {
        const std::string why = windowUnavailableReason();
        if (!why.empty()) {
            std::fprintf(stderr, "skyhop: no window can be shown here (%s); playing headless instead%s\n", why.c_str(),
                         options.scriptPath.empty() ? ", the demo player plays" : "");
            headless = true;
        }
    }
    Program program(options, std::move(script), headless);
    return program.run(startedAt);
}

}  // namespace skyhop
