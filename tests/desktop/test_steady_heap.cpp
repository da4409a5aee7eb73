// Steady play touches no heap: once a seeded run is warm, a frame of the play scene with every
// layer up, driven by the demo player through the view as the program drives it (touches, the
// autoplay policy, jumps, landings, holds, sound effects, the log), makes no operator new call.
// The pieces that used to allocate: the sound effect's file path, the landing and hold timers,
// log lines, the jump's actions, the touches, the demo player's own lists.
// Frames in which the stage builds the next stretch of the shaft or releases one below (new
// blocks, walls and enemies, a few frames a second at most) are not steady frames: those make
// and free nodes.
#include "TestOsUtils.h"
#include "demo_player.h"
#include "game_fixture.h"
#include "heap_counter.h"

#include "Data/PLXCommonInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "Scenes/PLXGameMainLayer.h"
#include "Scenes/PLXGameScene.h"
#include "Utils/Utils.h"

#include "audio/audio_engine.h"
#include "audio/silent_audio_backend.h"
#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

namespace {

// Where counted allocations came from (raw return addresses, named only when a test fails).
constexpr int kDepth = 10;
constexpr int kKept = 4096;
void* g_stacks[kKept][kDepth];
int g_depths[kKept];
int g_kept = 0;

void recordStack() {
    if (g_kept < kKept) {
        g_depths[g_kept] = backtrace(g_stacks[g_kept], kDepth);
        ++g_kept;
    }
}

std::string describeStacks() {
    std::string out;
    for (int i = 0; i < g_kept; ++i) {
        out += "  allocation:";
        for (int d = 2; d < g_depths[i] && d < 8; ++d) {
            Dl_info info;
            const char* name = dladdr(g_stacks[i][d], &info) && info.dli_sname ? info.dli_sname : "?";
            int status = 0;
            char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
            std::string n = status == 0 && demangled ? demangled : name;
            std::free(demangled);
            out += " < " + n.substr(0, n.find('('));
        }
        out += "\n";
    }
    return out;
}

TEST(SteadyHeap, APlayFrameDrivenByTheDemoPlayerAllocatesNothing) {
    kit::setLogToStderr(false);
    test_support::loadGameAssets();
    kit::AudioEngine::getInstance()->useBackend(std::make_unique<kit::SilentAudioBackend>());
    test_support::useGameScreen();
    PLXGameManager::sharedInstance()->activeMode = kGameModeNormal;
    PLXGameManager::sharedInstance()->commonEt->isSound = true;  // effects are played (silently)
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder before anything is counted
    heap_counter::setHook(recordStack);

    kit::Director* director = kit::Director::getInstance();
    const float dt = float(director->getAnimationInterval());
    for (uint32_t seed : {1u, 7u}) {
        SCOPED_TRACE(seed);
        Utils::setRandomSeed(seed);
        PLXGameScene::clearSharedInstance();
        PLXGameScene* scene = PLXGameScene::createSharedInstance();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        skyhop::DemoPlayer player(kGameModeNormal, 1);
        kit::GLView* view = director->getOpenGLView();
        long allocations = 0;
        int counted = 0;
        g_kept = 0;
        constexpr int kWarmup = 600;  // the banner, the first segments, every kind of piece seen once
        int stageFrames = 0;
        PLXGameMainLayer* field = scene->getMainLayer();
        auto stage = [&] {
            return std::make_tuple(field->getChildrenCount(), field->blocks.size(), field->leftWalls.size(),
                                   field->rightWalls.size());
        };
        for (int i = 0; i < kWarmup + 900 && scene->gameState != kGameStateOver; ++i) {
            const bool measured = i >= kWarmup && field->getIsStart();
            const auto before = stage();
            const int keptBefore = g_kept;
            TestOsUtils::instance()->clearCalls();  // the stand-in's record is the test's, not the game's
            if (measured) heap_counter::start();
            const skyhop::DemoAction action = player.frame(director->getRunningScene(), dt);
            if (action.tap) view->tapDesignPoint(action.at);
            director->mainLoop();
            const long made = heap_counter::stop();
            if (!measured) continue;
            if (stage() != before) {
                ++stageFrames;
                g_kept = keptBefore;  // their sources are not steady play's
                continue;
            }
            allocations += made;
            ++counted;
        }
        EXPECT_GT(counted, 600) << "the run ended before enough steady play (" << stageFrames << " stage frames)";
        EXPECT_EQ(allocations, 0) << "over " << counted << " steady frames:\n" << describeStacks();
        director->purge();
    }
    heap_counter::setHook(nullptr);
    PLXGameScene::clearSharedInstance();
}

}  // namespace
