/*
 * Puts process-wide engine singletons into a known state for a test: sprite frames, resource and
 * writable folders, and the Director's screen. Because that state is shared, a call here also
 * affects what runs later in the same process. The last two functions are the two sides of a
 * threading test: reserveStormEntry queues host events through TestOsUtils, and
 * playWhileHostsReserve replays them between frames until the hosts have finished.
 */
#include "game_fixture.h"

#include "Data/BaseData.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "TestOsUtils.h"
#include "base/autorelease_pool.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "temp_dir.h"

#include <cstdlib>

namespace test_support {

void loadGameSheets(const std::string& lang, bool force) {
    static std::string loaded;
    if (force) loaded.clear();
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(SKYHOP_TEST_ASSETS);
    files->setSearchResolutionsOrder({"hd"});
    // The root and search order above are set even when the sheets are kept; the remembered
    // language covers the frames alone.
    if (loaded == lang) return;
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    frames->removeSpriteFrames();
    frames->addSpriteFramesWithFile("cmm_parts_1_" + lang + ".plist");
    frames->addSpriteFramesWithFile("game_parts_1_" + lang + ".plist");
    frames->addSpriteFramesWithFile("game_parts_2.plist");
    frames->addSpriteFramesWithFile("game_parts_3.plist");
    frames->addSpriteFramesWithFile("std_parts_1.plist");
    loaded = lang;
}

std::string testLanguage() {
    const char* lang = std::getenv("SKYHOP_TEST_LANG");
    return lang && *lang ? std::string(lang) : std::string("en");
}

void loadGameAssets() {
    static bool once = false;
    if (!once) {
        once = true;
        // The scene saves the records when a run ends: keep them out of the user's folder.
        static const TempDir records;
        // The folder lives until the process exits. Later calls do not point back to it after
        // useWritableFolder has moved the path.
        kit::FileUtils::getInstance()->setWritablePath(records.path());
    }
    loadGameSheets("en");
}

void useGameScreen() {
    kit::Director* director = kit::Director::getInstance();
    director->purge();
    director->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, 1136.f)));
    director->setDesignResolutionSize(320.f, 480.f, kit::ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(2.f);
}

void useWritableFolder(const std::string& dir) {
    kit::FileUtils::getInstance()->setWritablePath(dir);
    kit::UserDefault::purge();
    BaseData::purgeDataDictionary();
}

void reserveStormEntry(int thread, long round, int kinds) {
    TestOsUtils* os = TestOsUtils::instance();
    PLXGameManager* manager = PLXMainManager::getGameManager();
    // With 5 kinds, rounds 4, 9 and 14 take case 4 and the default stays out of reach; a sixth
    // kind opens it. kinds must not be 0.
    switch (round % kinds) {
    // Tags stay distinct while round is below 100000000: thread 2, round 10 gives 200000010.
    case 0: os->reserveResultDialog(static_cast<long>(thread) * 100000000L + round, round % 2 == 1); break;
    case 1: os->reserveCallback(kCallbackShowVideoAds); break;
    case 2: os->reserveResultVideoAds(round % 3 == 0); break;
    case 3: os->reserveCallback(kCallbackCloseVideoAds); break;
    case 4:
        os->reserveCallback(kCallbackCloseAdsInterstitial);
        manager->stopAnimation(kControlTypeAds);
        manager->startAnimation(kControlTypeAds);
        break;
    default: os->reserveCallback(kCallbackSubmitRankData); break;
    }
}

long playWhileHostsReserve(const std::atomic<int>& hostsDone, int hosts) {
    TestOsUtils* os = TestOsUtils::instance();
    PLXGameManager* manager = PLXMainManager::getGameManager();
    kit::Director* director = kit::Director::getInstance();
    long frames = 0;
    // hostsDone is read first: once every host has finished, nothing new can be queued, so a
    // pending count of 0 is final.
    while (hostsDone.load() < hosts || os->pendingCount() > 0) {
        kit::AutoreleasePool pool;
        os->invokeCallback();
        director->mainLoop();
        if (++frames % 64 == 0) {
            manager->stopAnimation(kControlTypeBackground);
            manager->startAnimation(kControlTypeBackground);
        }
    }
    kit::AutoreleasePool pool;
    os->invokeCallback();
    return frames;
}

}  // namespace test_support
