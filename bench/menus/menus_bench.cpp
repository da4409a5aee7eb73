// What starting the game and building its menu screens cost, headless on a null view of
// 640 x 1136 pixels (nothing is drawn; image sizes come from the files):
//   StartUp     the whole renderer initialisation of a fresh process's first call: records,
//               app data, sounds, the five sprite sheets, the title scene (and the shutdown);
//   BuildScreen one screen built from the cached sheets (title, mode select, how-to);
//   ScreenFrame one frame of a settled screen, with its draw calls per frame as a counter.
#include "TestOsUtils.h"
#include "temp_dir.h"

#include "GameApp.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Scenes/PLXHowtoScene.h"
#include "Scenes/PLXModeScene.h"
#include "Scenes/PLXTopScene.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "render/texture_cache.h"
#include "render/renderer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

kit::Scene* buildScreen(int which) {
    switch (which) {
        case 0: return PLXTopScene::create();
        case 1: return PLXModeScene::create();
        default: return PLXHowtoScene::create();
    }
}

const char* const kScreens[] = {"title", "mode select", "how-to"};

void setUp() {
    static test_support::TempDir folder;
    kit::setLogToStderr(false);
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(SKYHOP_TEST_ASSETS);
    files->setWritablePath(folder.path());
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
}

void start() {
    kit::GLView* view = kit::GLView::createNull(kit::Size(640.f, 1136.f));
    GameApp::initRenderer(view, 640, 1136);
}

void StartUp(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        start();
        benchmark::DoNotOptimize(GameApp::sharedApp());
        state.PauseTiming();
        GameApp::end();
        // A first start reads every sheet and picture again.
        kit::SpriteFrameCache::getInstance()->removeSpriteFrames();
        kit::TextureCache::getInstance()->purge();
        kit::UserDefault::purge();
        kit::AutoreleasePool::frame()->clear();
        TestOsUtils::instance()->clearCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond);

void BuildScreen(benchmark::State& state) {
    setUp();
    start();
    const int which = int(state.range(0));
    state.SetLabel(kScreens[which]);
    for (auto _ : state) {
        kit::Scene* scene = buildScreen(which);
        benchmark::DoNotOptimize(scene);
        kit::AutoreleasePool::frame()->clear();
        TestOsUtils::instance()->clearCalls();
    }
    GameApp::end();
}
BENCHMARK(BuildScreen)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void ScreenFrame(benchmark::State& state) {
    setUp();
    start();
    const int which = int(state.range(0));
    state.SetLabel(kScreens[which]);
    kit::Director* director = kit::Director::getInstance();
    director->replaceScene(buildScreen(which));
    for (int i = 0; i < 30; ++i) director->mainLoop();
    for (auto _ : state) director->mainLoop();
    state.counters["draw_calls"] = kit::Renderer::getInstance()->getFrameStats().drawCalls;
    state.counters["quads"] = kit::Renderer::getInstance()->getFrameStats().quads;
    TestOsUtils::instance()->clearCalls();
    GameApp::end();
}
BENCHMARK(ScreenFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
