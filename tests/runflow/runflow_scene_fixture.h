#pragma once
// A headless play scene for the run-flow tests: the real assets and sprite sheets, a null view of
// 640 x 1136 pixels (320 x 568 points), fixed 1/60 s frames through the Director, a seeded random
// source, silent recorded audio, the recording host stand-in and a private writable folder.

#include "TestOsUtils.h"
#include "game_fixture.h"
#include "temp_dir.h"

#include "Data/ContinueInfoEntity.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Scenes/CoverLayer.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGamePauseLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"
#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace runflow_test {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        test_support::useWritableFolder(dir_.path());
        resetRecords();
        test_support::loadGameSheets();
        kit::Director* director = kit::Director::getInstance();
        director->purge();
        director->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, 1136.f)));
        director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
        director->setContentScaleFactor(2.f);
        auto backend = std::make_unique<kit::RecordingAudioBackend>();
        audio = backend.get();
        kit::AudioEngine::getInstance()->useBackend(std::move(backend));
        Utils::setRandomSeed(20240601u);
        os()->reset();
        manager()->activeMode = kGameModeNormal;
        manager()->commonEt->isSound = true;
        restartFrameLoop();
    }

    /// Whatever stopped the frame loop in an earlier test lets it go.
    static void restartFrameLoop() {
        manager()->startAnimation(kControlTypeAds);
        manager()->startAnimation(kControlTypeBackground);
        kit::Director::getInstance()->startAnimation();
    }

    void TearDown() override {
        restartFrameLoop();
        kit::Director::getInstance()->purge();
        PLXGameScene::clearSharedInstance();
        scene = nullptr;
        manager()->activeMode = kGameModeNormal;
        Utils::setSystemRandom();
        os()->reset();
        kit::setLogToStderr(true);
    }

    static PLXGameManager* manager() { return PLXGameManager::sharedInstance(); }

    /// Every record back to a first start: no plays, no bests, one continue available.
    static void resetRecords() {
        for (PLXScoreInfoEntity* record : {manager()->normalScoreEt, manager()->hardScoreEt, manager()->timeScoreEt}) {
            record->playCount = 0;
            record->highScore = 0;
            record->totalScore = 0;
            record->submittedScore = 0;
            record->lastScore = 0;
        }
        manager()->commonEt->isReview = false;
        manager()->commonEt->isOver100m = false;
        manager()->commonEt->isOver500m = false;
        manager()->getContinueEt()->clearData();
    }
    /// Sets the plays counted so far (all in the normal mode).
    static void setPlays(int plays) { manager()->normalScoreEt->playCount = plays; }
    static TestOsUtils* os() { return TestOsUtils::instance(); }

    /// Builds the shared play scene in mode and runs it; with waitUntilPlayable, frames until
    /// the 0.2 s load has passed.
    void startScene(GameMode mode, bool waitUntilPlayable = true) {
        manager()->activeMode = mode;
        scene = PLXGameScene::createSharedInstance();
        ASSERT_NE(scene, nullptr);
        kit::Director::getInstance()->runWithScene(scene);
        if (waitUntilPlayable) {
            for (int i = 0; i < 60 && scene->gameState != kGameStatePlaying; ++i) frame();
            ASSERT_EQ(scene->gameState, kGameStatePlaying);
        }
    }

    void frame() { kit::Director::getInstance()->mainLoop(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Frames for about seconds of game time.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    PLXGameMainLayer* field() const { return scene->getMainLayer(); }

    PLXGameScene* scene = nullptr;
    kit::RecordingAudioBackend* audio = nullptr;

private:
    test_support::TempDir dir_;
};

}  // namespace runflow_test
