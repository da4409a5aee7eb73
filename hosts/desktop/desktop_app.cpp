/*
 * Brings the game up on a given view and passes the program's background and foreground changes on
 * to it. Launch sets up the director first, then loads saved data and sounds, then the sprite
 * sheets, and only then builds and runs the first scene, so that scene can rely on all of them. A
 * false result means that no scene was started.
 */
#include "desktop_app.h"

#include "GameDefines.h"
#include "Data/AppData.h"
#include "Managers/PLXGameManager.h"
#include "Managers/PLXMainManager.h"
#include "Managers/PLXSoundBaseManager.h"
#include "Utils/LocalizedString.h"

#include "base/log.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "core/notification_center.h"
#include "nodes/scene.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"

namespace skyhop {

namespace {

// The five sheets, by the text keys of their description and texture files, in load order.
const struct {
    const char* plistKey;
    const char* textureKey;
} kSheets[] = {
    {"FILE_CMM_PARTS_1_PLIST", "FILE_CMM_PARTS_1_PNG"},
    {"FILE_GAME_PARTS_1_PLIST", "FILE_GAME_PARTS_1_PNG"},
    {"FILE_GAME_PARTS_2_PLIST", "FILE_GAME_PARTS_2_PNG"},
    {"FILE_GAME_PARTS_3_PLIST", "FILE_GAME_PARTS_3_PNG"},
    {"FILE_STD_PARTS_1_PLIST", "FILE_STD_PARTS_1_PNG"},
};

}  // namespace

DesktopApp::DesktopApp(kit::GLView* view, SceneFactory firstScene)
    : view_(view), firstScene_(std::move(firstScene)) {
    // Paired with the release in the destructor, so the view stays alive as long as this object
    // does; a null view is skipped in both places.
    if (view_) view_->retain();
}

DesktopApp::~DesktopApp() {
    if (view_) view_->release();
}

bool DesktopApp::applicationDidFinishLaunching() {
    kit::Director* director = kit::Director::getInstance();
    // 1.
    director->setOpenGLView(view_);
    director->setDisplayStats(false);
    // 2.
    director->setAnimationInterval(1.0 / 60.0);
    // 3. The design width stays 320 points; the height follows the screen.
    const kit::Size frame = director->getOpenGLView()->getFrameSize();
    // Dividing by the horizontal scale keeps the frame's proportions: a 640 x 960 frame has scale
    // 2, giving a design height of 480 points.
    director->setDesignResolutionSize(kDesignWidth, frame.height / (frame.width / kDesignWidth),
                                      kit::ResolutionPolicy::FIXED_WIDTH);
    // 4.
    director->setContentScaleFactor(kContentScale);
    // 5.
    kit::FileUtils::getInstance()->setSearchResolutionsOrder({"hd"});
    // 6.
    PLXMainManager::getGameManager()->loadData();
    // 7.
    AppData::sharedInstance()->loadData();
    // 8.
    PLXMainManager::getSoundManager()->preloadSound();
    // 9.
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    missingSheets_.clear();
    for (const auto& sheet : kSheets) {
        const std::string plist = LocalizedString(sheet.plistKey, nullptr);
        const std::string texture = LocalizedString(sheet.textureKey, nullptr);
        // A failed sheet does not end the loop, so the list names every sheet that failed, not
        // just the first.
        if (!frames->addSpriteFramesWithFile(plist, texture)) missingSheets_.push_back(plist);
    }
    // The game would show a screen without pictures; the desktop program says what is missing.
    if (!missingSheets_.empty()) return false;
    // 10.
    kit::Scene* scene = firstScene_ ? firstScene_() : nullptr;
    // Reached with null when the factory is empty or returns no scene.
    if (!scene) return false;
    director->runWithScene(scene);
    // 11.
    return true;
}

void DesktopApp::applicationDidEnterBackground() {
    PLXMainManager::getGameManager()->stopAnimation(kControlTypeBackground);
    PLXMainManager::getSoundManager()->pauseAudioForHome();
    // Posted last, so observers are told after the game and its audio have been paused.
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_ENTER_BACKGROUND);
}

void DesktopApp::applicationWillEnterForeground() {
    // Takes the same control type as the stop on entering the background, so the two calls match.
    PLXMainManager::getGameManager()->startAnimation(kControlTypeBackground);
    PLXMainManager::getSoundManager()->resumeAudioForHome();
    kit::NotificationCenter::getInstance()->postNotification(NOTIFICATION_ENTER_FOREGROUND);
}

}  // namespace skyhop
