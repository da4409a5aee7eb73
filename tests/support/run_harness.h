#pragma once
// Whole runs under the autoplay policy, headless, fixed 1/60 s frames, seeded: what the whole-run
// test replays and what the benchmarks measure.

#include "autoplay.h"
#include "game_fixture.h"

#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Parts/PLXBlockB2Sprite.h"
#include "Parts/PLXHumanSprite.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/director.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace playfield_run {

/// Why a run ended: the play field's own record of it.
using Cause = EndCause;

inline const char* causeName(Cause c) { return PLXGameMainLayer::getEndCauseName(c); }

struct RunResult {
    Cause cause = kEndCauseNone;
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
    test_support::loadGameAssets();
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
}

/// Plays one seeded run under the policy until it ends (or maxFrames). The Director drives the
/// frames; the policy decides before each one, as a touch would arrive.
inline RunResult playRun(GameMode mode, uint32_t seed, int maxFrames, bool captureLogs) {
    prepareEngine();
    RunResult result;
    std::unique_ptr<kit::ScopedLogCapture> logs;
    if (captureLogs) logs = std::make_unique<kit::ScopedLogCapture>();

    test_support::useGameScreen();
    kit::Director* director = kit::Director::getInstance();
    Utils::setRandomSeed(seed);
    PLXGameManager* manager = PLXGameManager::sharedInstance();
    manager->activeMode = mode;
    manager->commonEt->isSound = true;
    // Every run starts from the same records, so the save and submit lines replay too.
    for (PLXScoreInfoEntity* record : {manager->normalScoreEt, manager->hardScoreEt, manager->timeScoreEt}) {
        record->playCount = 0;
        record->highScore = 0;
        record->totalScore = 0;
        record->submittedScore = 0;
        record->lastScore = 0;
    }

    PLXGameScene* scene = PLXGameScene::create();
    if (!scene) return result;
    PLXGameMainLayer* field = scene->getMainLayer();
    director->runWithScene(scene);
    skyhop::AutoplayDriver driver(field);

    const float dt = static_cast<float>(director->getAnimationInterval());
    for (int i = 0; i < maxFrames; ++i) {
        driver.frame(dt);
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
        ++result.frames;
        result.heights.push_back(field->highestY);
        if (scene->gameState == kGameStateOver) break;
    }
    result.cause = field->getEndCause();
    result.score = field->getScore();
    result.playTime = field->playTime;
    result.touches = driver.touches();
    if (logs) result.logs = logs->lines();
    director->purge();
    return result;
}

}  // namespace playfield_run
