#pragma once
// Headless fixture of the score label and result panel tests: the real assets and sheets of the
// language the program was built for, a null view of 640 x 1136 pixels (320 x 568 points), fixed
// 1/60 s frames through the Director, a seeded random source, recorded audio, the recording host
// stand-in and a private writable folder for the records.

#include "Data/AppData.h"
#include "Data/BaseData.h"
#include "Data/ContinueInfoEntity.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "TestOsUtils.h"
#include "game_fixture.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/recording_audio_backend.h"
#include "base/log.h"
#include "core/application.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/scene.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace result_test {

constexpr float kDt = 1.f / 60.f;

/// The five sheets start-up loads, in the language the program runs in (once per process: the
/// text table is filled once as well).
inline void loadAssets() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    const std::string lang = test_support::testLanguage();
    kit::Application::setLanguageOverride(lang);
    test_support::loadGameSheets(lang);
}

class RunflowTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        loadAssets();
        kit::FileUtils::getInstance()->setWritablePath(dir.path());
        kit::UserDefault::purge();
        BaseData::purgeDataDictionary();
        kit::Director* director = kit::Director::getInstance();
        director->purge();
        director->setOpenGLView(makeView());
        director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
        director->setContentScaleFactor(2.f);
        auto backend = std::make_unique<kit::RecordingAudioBackend>();
        audio = backend.get();
        kit::AudioEngine::getInstance()->useBackend(std::move(backend));
        Utils::setRandomSeed(20241224u);
        host()->reset();
        resetRecords();
    }

    void TearDown() override {
        kit::Director::getInstance()->purge();
        manager()->activeMode = kGameModeNormal;
        Utils::setSystemRandom();
        kit::setLogToStderr(true);
    }

    /// The view the Director draws into (null view unless a golden test draws).
    virtual kit::GLView* makeView() { return kit::GLView::createNull(kit::Size(640.f, 1136.f)); }

    static PLXGameManager* manager() { return PLXGameManager::sharedInstance(); }
    static TestOsUtils* host() { return TestOsUtils::instance(); }

    /// Every record back to its first-start values.
    static void resetRecords() {
        PLXGameManager* m = manager();
        for (PLXScoreInfoEntity* r : {m->normalScoreEt, m->hardScoreEt, m->timeScoreEt}) {
            r->playCount = 0;
            r->highScore = 0;
            r->totalScore = 0;
            r->lastScore = 0;
            r->submittedScore = 0;
        }
        m->commonEt->isSound = true;
        m->commonEt->isReview = false;
        m->commonEt->isOver100m = false;
        m->commonEt->isOver500m = false;
        m->getContinueEt()->clearData();
        m->activeMode = kGameModeNormal;
        if (AppData* app = AppData::sharedInstance()) {
            if (AdsData* ads = app->getAdsData()) ads->setVideoEnable(true);
        }
    }

    /// Records one run of mode the way the play scene does, with plays before it (all modes).
    static void recordRun(GameMode mode, double score, int earlierPlays = 1) {
        manager()->activeMode = mode;
        manager()->getScoreEt(kGameModeHard)->playCount += earlierPlays;
        manager()->getScoreEt(mode)->updateScore(score);
    }

    /// A running scene to put nodes on.
    kit::Scene* stage() {
        if (!scene_) {
            scene_ = kit::Scene::create();
            kit::Director::getInstance()->runWithScene(scene_);
            frame();
        }
        return scene_;
    }

    void frame() { kit::Director::getInstance()->mainLoop(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Frames for the given seconds.
    void run(float seconds) { frames(static_cast<int>(seconds / kDt + 0.5f)); }

    int effectCount(const std::string& file) const {
        int n = 0;
        for (const auto& call : audio->calls()) {
            if (call.name == "playEffect" && call.file.find(file) != std::string::npos) ++n;
        }
        return n;
    }

    test_support::TempDir dir;
    kit::RecordingAudioBackend* audio = nullptr;

private:
    kit::Scene* scene_ = nullptr;
};

}  // namespace result_test
