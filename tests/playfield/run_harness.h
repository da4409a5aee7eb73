#pragma once
// Whole runs under the autoplay policy, headless, fixed 1/60 s frames, seeded: what the whole-run
// test replays and what the benchmarks measure.

#include "autoplay.h"

#include "Data/PLXCommonInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Parts/PLXBlockB2Sprite.h"
#include "Parts/PLXHumanSprite.h"
#include "Scenes/PLXContactListener.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace playfield_run {

/// Why a run ended.
enum class Cause { None, Enemy, Needle, Ground, HoldTimeout, Fall, TimeUp, Goal };

inline const char* causeName(Cause c) {
    switch (c) {
        case Cause::None: return "none";
        case Cause::Enemy: return "enemy";
        case Cause::Needle: return "needle";
        case Cause::Ground: return "ground";
        case Cause::HoldTimeout: return "hold timeout";
        case Cause::Fall: return "fall";
        case Cause::TimeUp: return "time up";
        case Cause::Goal: return "goal";
    }
    return "?";
}

/// Forwards to the play field and notes what the player touched when a drop was requested.
class CauseListener : public PLXContactListener {
public:
    using PLXContactListener::PLXContactListener;
    void BeginContact(b2Contact* contact) override {
        const bool before = layer && layer->isDrop;
        PLXContactListener::BeginContact(contact);
        if (!layer || before || !layer->isDrop || cause != Cause::None) return;
        b2Body* a = contact->GetFixtureA()->GetBody();
        b2Body* b = contact->GetFixtureB()->GetBody();
        b2Body* other = (layer->player && a == layer->player->body) ? b : a;
        if (other == layer->groundBody) {
            cause = Cause::Ground;
        } else if (auto* block = dynamic_cast<PLXBlockB2Sprite*>(PLXB2Sprite::fromBody(other))) {
            cause = block->blockType == kBlockTypeNeedle ? Cause::Needle : Cause::Enemy;
        }
    }
    Cause cause = Cause::None;
};

struct RunResult {
    Cause cause = Cause::None;
    int frames = 0;
    double score = 0.0;       ///< metres
    float playTime = 0.f;     ///< seconds
    unsigned touches = 0;
    std::vector<double> heights;     ///< highestY after every frame
    std::vector<std::string> logs;   ///< every log line of the run (when captured)
    double updateSeconds = 0.0;      ///< CPU time spent in the field's frames (update only)
    double stepSeconds = 0.0;        ///< of which inside b2World::Step
    double mainLoopSeconds = 0.0;    ///< the whole engine frame of those frames (timers, actions,
                                     ///< skeleton animations of the field's sprites, the tree walk)
    int timedFrames = 0;             ///< frames of a run in progress (the ones timed)
};

/// Loads what a run needs once per process (resource root, the game's sheets, a null view).
inline void prepareEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    kit::setLogToStderr(false);
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(SKYHOP_TEST_ASSETS);
    files->setSearchResolutionsOrder({"hd"});
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("game_parts_1_en.plist");
    frames->addSpriteFramesWithFile("game_parts_2.plist");
    frames->addSpriteFramesWithFile("game_parts_3.plist");
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
}

/// Plays one seeded run under the policy until it ends (or maxFrames). The Director drives the
/// frames; the policy decides before each one, as a touch would arrive.
inline RunResult playRun(GameMode mode, uint32_t seed, int maxFrames, bool captureLogs) {
    prepareEngine();
    RunResult result;
    std::unique_ptr<kit::ScopedLogCapture> logs;
    if (captureLogs) logs = std::make_unique<kit::ScopedLogCapture>();

    kit::Director* director = kit::Director::getInstance();
    director->purge();
    director->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, 1136.f)));
    director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(2.f);
    Utils::setRandomSeed(seed);
    PLXGameManager* manager = PLXGameManager::sharedInstance();
    manager->activeMode = mode;
    manager->commonEt->isSound = true;

    PLXGameScene* scene = PLXGameScene::create();
    if (!scene) return result;
    PLXGameMainLayer* field = scene->getMainLayer();
    auto* listener = new CauseListener(field);
    field->setContactListener(listener);
    director->runWithScene(scene);
    skyhop::AutoplayDriver driver(field);

    const float dt = static_cast<float>(director->getAnimationInterval());
    bool holdTimeout = false;
    for (int i = 0; i < maxFrames; ++i) {
        driver.frame(dt);
        const bool wasDropRequested = field->isDrop && field->isReleaseFixed;
        const auto loopStart = std::chrono::steady_clock::now();
        director->mainLoop();
        const double loopSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart).count();
        if (field->getIsStart()) {
            result.mainLoopSeconds += loopSeconds;
            result.updateSeconds += field->getLastUpdateSeconds();
            result.stepSeconds += field->getLastStepSeconds();
            ++result.timedFrames;
        }
        if (wasDropRequested && field->getIsDropped()) holdTimeout = true;
        ++result.frames;
        result.heights.push_back(field->highestY);
        if (scene->gameState == kGameStateOver) break;
    }
    // The hold timer's request is recognised by its pair of flags before the frame that drops.
    if (scene->gameState == kGameStateOver) {
        if (listener->cause != Cause::None) {
            result.cause = listener->cause;
        } else if (holdTimeout) {
            result.cause = Cause::HoldTimeout;
        } else if (mode == kGameModeTime100m && !field->getIsDropped()) {
            result.cause = Cause::Goal;
        } else if (mode == kGameModeTime100m && field->playTime >= 100.f) {
            result.cause = Cause::TimeUp;
        } else {
            result.cause = Cause::Fall;
        }
    }
    result.score = field->getScore();
    result.playTime = field->playTime;
    result.touches = driver.touches();
    if (logs) result.logs = logs->lines();
    director->purge();
    return result;
}

}  // namespace playfield_run
