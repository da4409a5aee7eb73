// skyhop_demo_script: the demo player's taps as a touch script for the JVM host.
//
// It plays the session the JVM will play (the same library code, the same seed, the same surface
// size and fixed 1/60 s frames, the Android bridge without a JVM behind it), from a fresh
// writable folder: start on the title, the normal mode, the how-to's start, runs played by the
// demo player with touches through the view, retry after each result, mode select after the
// last, then the back key and yes to the exit question; a message dialog (an unlock) is closed
// with its button half a second after it shows. Every touch is written as a script line
// with its frame, so replaying the script in the JVM plays the same runs; each run's height is
// written as a comment. A run of the fifth play would show an interstitial, whose length the JVM
// host decides: at most four runs are played.
//
//   skyhop_demo_script [--seed N] [--size WxH] [--runs N] [--data DIR] > demo.script

#include "autoplay.h"

#include "GameApp.h"
#include "Managers/AndroidUtils.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Scenes/PLXHowtoScene.h"
#include "Scenes/PLXModeScene.h"
#include "Scenes/PLXTopScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "platform/file_utils.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The Android bridge as the library has it (no JVM behind it: every Java call does nothing), and
// a note of each message dialog, which the JVM's person answers with its only button.
class DemoUtils : public AndroidUtils {
public:
    void showDialog(const std::string& title, const std::string& message, const std::string& yes,
                    const std::string& no, long tag) override {
        if (tag == 0) ++openMessages;
        AndroidUtils::showDialog(title, message, yes, no, tag);
    }
    using AndroidUtils::showDialog;
    int openMessages = 0;
};

DemoUtils* demoUtils() {
    static DemoUtils* const utils = new DemoUtils();
    return utils;
}

}  // namespace

OsUtils* OsUtils::sharedUtils() { return demoUtils(); }

namespace {

struct Options {
    unsigned seed = 1;
    int width = 640, height = 1136;
    int runs = 3;
    std::string data;
};

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--seed" && v) {
            o->seed = unsigned(std::strtoul(v, nullptr, 10));
        } else if (a == "--size" && v && std::sscanf(v, "%dx%d", &o->width, &o->height) == 2 && o->width > 0 &&
                   o->height > 0) {
        } else if (a == "--runs" && v) {
            o->runs = std::atoi(v);
            if (o->runs < 1 || o->runs > 4) return false;
        } else if (a == "--data" && v) {
            o->data = v;
        } else {
            return false;
        }
        ++i;
    }
    return !o->data.empty();
}

// What the script and the frames have in common: touches before a frame, in design points.
class Session {
public:
    Session(const Options& o) : options_(o) {}

    void tap(long frame, float x, float y) {
        std::printf("%ld tap %g %g\n", frame, x, y);
        touch(true, x, y);
        pendingUp_ = true;
        upX_ = x;
        upY_ = y;
    }
    // Before each frame: the finger of the last tap goes up.
    void beforeFrame() {
        if (pendingUp_) touch(false, upX_, upY_);
        pendingUp_ = false;
    }

private:
    void touch(bool down, float x, float y) {
        const int ids[1] = {0};
        const float w = float(options_.width), h = float(options_.height);
        const float xs[1] = {x * w / 320.f}, ys[1] = {h - y * w / 320.f};
        kit::GLView* view = kit::Director::getInstance()->getOpenGLView();
        if (down)
            view->handleTouchesBegin(1, ids, xs, ys);
        else
            view->handleTouchesEnd(1, ids, xs, ys);
    }
    const Options& options_;
    bool pendingUp_ = false;
    float upX_ = 0.f, upY_ = 0.f;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: skyhop_demo_script --data DIR [--seed N] [--size WxH] [--runs 1-4]\n");
        return 2;
    }
    kit::setLogToStderr(false);
    kit::FileUtils::getInstance()->setResourceRoot(SKYHOP_DEFAULT_ASSETS);
    kit::FileUtils::getInstance()->setWritablePath(options.data);
    kit::Application::setLanguageOverride("en");
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    Utils::setRandomSeed(options.seed);
    kit::GLView* view = kit::GLView::createNull(kit::Size(float(options.width), float(options.height)));
    if (!GameApp::initRenderer(view, options.width, options.height)) {
        std::fprintf(stderr, "skyhop_demo_script: the game did not start\n");
        return 1;
    }
    std::printf("# The demo player's session: seed %u, surface %dx%d, a fresh writable folder, %d run(s).\n",
                options.seed, options.width, options.height, options.runs);
    std::printf("# Replay it with the same seed and size: hosts/jvm/run --script FILE --seed %u --size %dx%d\n",
                options.seed, options.width, options.height);

    kit::Director* director = kit::Director::getInstance();
    Session session(options);
    enum class Step { Title, Mode, Howto, Play, Result, Back, Answer, Done } step = Step::Title;
    long frame = 0, stepFrame = 0, messageFrame = 0;
    int runsDone = 0;
    std::unique_ptr<skyhop::AutoplayPolicy> policy;
    float worldTime = 0.f;
    skyhop::AutoplayView seen;  // refilled every frame of play
    const float dt = 1.f / 60.f;
    const long limit = 60L * 60 * 30;  // half an hour of play at most
    while (step != Step::Done && frame < limit) {
        ++frame;
        session.beforeFrame();
        kit::Scene* scene = director->getRunningScene();
        auto* game = dynamic_cast<PLXGameScene*>(scene);
        const long since = frame - stepFrame;
        // A message dialog (an unlock) gets its button half a second after it came up.
        if (demoUtils()->openMessages > 0) {
            if (messageFrame == 0) messageFrame = frame;
            if (frame - messageFrame >= 30) {
                std::printf("%ld answer no\n", frame);
                --demoUtils()->openMessages;
                messageFrame = 0;
            }
        }
        switch (step) {
            case Step::Title:
                if (dynamic_cast<PLXTopScene*>(scene) && since >= 60) {
                    session.tap(frame, 160.f, 168.f);
                    step = Step::Mode, stepFrame = frame;
                }
                break;
            case Step::Mode:
                if (dynamic_cast<PLXModeScene*>(scene) && since >= 60) {
                    session.tap(frame, 160.f, 370.f);
                    step = Step::Howto, stepFrame = frame;
                }
                break;
            case Step::Howto:
                if (dynamic_cast<PLXHowtoScene*>(scene) && since >= 60) {
                    session.tap(frame, 160.f, 123.f);
                    stepFrame = frame;
                } else if (game && game->gameState == kGameStatePlaying) {
                    step = Step::Play, stepFrame = frame;
                    policy = std::make_unique<skyhop::AutoplayPolicy>();
                    seen = skyhop::AutoplayView();
                    worldTime = 0.f;
                }
                break;
            case Step::Play:
                if (game && game->gameState == kGameStatePlaying && game->getMainLayer()) {
                    skyhop::autoplayObserve(*game->getMainLayer(), worldTime, seen);
                    worldTime += dt * seen.timeScale;
                    if (policy->decide(seen, dt)) session.tap(frame, 160.f, 60.f);
                } else if (game && game->gameState == kGameStateOver) {
                    ++runsDone;
                    const double height = PLXMainManager::getGameManager()->getActiveScoreEt()->lastScore;
                    std::printf("# run %d: %.2f m (frame %ld)\n", runsDone, height, frame);
                    step = Step::Result, stepFrame = frame;
                }
                break;
            case Step::Result:
                if (since >= 300) {
                    if (runsDone < options.runs) {
                        session.tap(frame, 160.f, 131.f);  // retry
                        step = Step::Howto, stepFrame = frame;
                    } else {
                        session.tap(frame, 160.f, 80.f);  // mode select
                        step = Step::Back, stepFrame = frame;
                    }
                }
                break;
            case Step::Back:
                if (dynamic_cast<PLXModeScene*>(scene) && since >= 60) {
                    std::printf("%ld back\n", frame);
                    step = Step::Answer, stepFrame = frame;
                }
                break;
            case Step::Answer:
                if (since >= 30) {
                    std::printf("%ld answer yes\n", frame);
                    step = Step::Done;
                }
                break;
            case Step::Done:
                break;
        }
        director->mainLoop();
    }
    if (step != Step::Done) {
        std::fprintf(stderr, "skyhop_demo_script: the session did not come to its end in %ld frames\n", limit);
        return 1;
    }
    return 0;
}
