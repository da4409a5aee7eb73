#include "GameApp.h"

#include "GameAssets.h"
#include "GameDefines.h"
#include "Data/AppData.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Scenes/PLXTopScene.h"
#include "Utils/LocalizedString.h"

#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "core/notification_center.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "render/texture_cache.h"

#include <string>
#include <vector>

namespace {

GameApp* g_app = nullptr;
kit::GLView* g_sharedView = nullptr;  // one reference held

void shareView(kit::GLView* view) {
    if (view == g_sharedView) return;
    if (view) view->retain();
    if (g_sharedView) g_sharedView->release();
    g_sharedView = view;
}

}  // namespace

bool GameApp::initRenderer(kit::GLView* view, int widthPixels, int heightPixels) {
    kit::Director* director = kit::Director::getInstance();
    if (g_app) {
        // The context was lost and made again: the running scene carries on in the new one.
        if (view && view != g_sharedView) {
            shareView(view);
            director->setOpenGLView(view);
        }
        director->restoreGLState();
        return true;
    }
    if (!view) {
        kit::log("GameApp: no GL view to start on");
        return false;
    }
    shareView(view);
    view->setFrameSize(float(widthPixels), float(heightPixels));
    g_app = new GameApp();
    return g_app->run() == 0;
}

GameApp* GameApp::sharedApp() { return g_app; }

kit::GLView* GameApp::sharedGLView() { return g_sharedView; }

void GameApp::end() {
    kit::Director* director = kit::Director::getInstance();
    director->purge();
    director->setOpenGLView(nullptr);
    delete g_app;
    g_app = nullptr;
    shareView(nullptr);
}

bool GameApp::applicationDidFinishLaunching() {
    kit::Director* director = kit::Director::getInstance();
    // 1. The host's view; no frame statistics.
    director->setOpenGLView(g_sharedView);
    director->setDisplayStats(false);
    // 2. Sixty frames a second.
    director->setAnimationInterval(1.0 / 60.0);
    // 3. The design width stays 320 points; the height follows the screen.
    const kit::Size frame = director->getOpenGLView()->getFrameSize();
    director->setDesignResolutionSize(kDesignWidth, frame.height / (frame.width / kDesignWidth),
                                      kit::ResolutionPolicy::FIXED_WIDTH);
    // 4. The pictures are drawn at twice the point size.
    director->setContentScaleFactor(kContentScale);
    // 5. The 2x pictures first.
    GameAssets::useAssetFolders();
    // 6. The records.
    PLXMainManager::getGameManager()->loadData();
    // 7. The app data and the ad configuration.
    AppData::sharedInstance()->loadData();
    // 8. The sound effects.
    PLXMainManager::getSoundManager()->preloadSound();
    // 9. The sheets in their order; a sheet that cannot be read leaves its pictures out and the
    //    game still starts. The title's pictures are decoded side by side (or taken as the asset
    //    check decoded them) and uploaded now; the others, and the skeletons' pages, are decoded on
    //    worker threads while the title shows and uploaded between frames.
    GameAssets::handOverCheckedPictures();
    std::vector<kit::SpriteFrameCache::SheetFiles> titleSheets, laterSheets;
    for (const auto& sheet : GameAssets::kSheets) {
        const char* plist = LocalizedString(sheet.plistKey, nullptr);
        const char* texture = LocalizedString(sheet.textureKey, nullptr);
        // A key without text comes back as itself: that is no file name.
        if (plist == sheet.plistKey || texture == sheet.textureKey) {
            kit::log("GameApp: no sprite sheet for the text keys %s and %s: the language file lacks them",
                     sheet.plistKey, sheet.textureKey);
            continue;
        }
        (sheet.title ? titleSheets : laterSheets).push_back({plist, texture});
    }
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    for (const bool later : {false, true}) {
        const std::vector<kit::SpriteFrameCache::SheetFiles>& sheets = later ? laterSheets : titleSheets;
        const std::vector<bool> added = frames->addSpriteFramesWithFiles(sheets, later);
        for (size_t i = 0; i < sheets.size(); ++i)
            if (!added[i]) kit::log("GameApp: the sprite sheet %s could not be read", sheets[i].plist.c_str());
    }
    kit::TextureCache::getInstance()->addImagesDecodedLater(GameAssets::skeletonPages());
    // 10. The title is the first scene, without a transition.
    PLXTopScene* scene = PLXTopScene::create();
    if (!scene) return false;
    director->runWithScene(scene);
    // 11. Started.
    return true;
}

void GameApp::applicationDidEnterBackground() {
    PLXMainManager::getGameManager()->stopAnimation(kControlTypeBackground);
    PLXMainManager::getSoundManager()->pauseAudioForHome();
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_ENTER_BACKGROUND);
}

void GameApp::applicationWillEnterForeground() {
    PLXMainManager::getGameManager()->startAnimation(kControlTypeBackground);
    PLXMainManager::getSoundManager()->resumeAudioForHome();
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_ENTER_FOREGROUND);
}
