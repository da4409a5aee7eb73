#include "game_fixture.h"

#include "Data/BaseData.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/sprite_frame_cache.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "temp_dir.h"

namespace test_support {

void loadGameAssets() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(SKYHOP_TEST_ASSETS);
    files->setSearchResolutionsOrder({"hd"});
    // The scene saves the records when a run ends: keep them out of the user's folder.
    static const TempDir records;
    files->setWritablePath(records.path());
    kit::SpriteFrameCache* frames = kit::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("game_parts_1_en.plist");
    frames->addSpriteFramesWithFile("game_parts_2.plist");
    frames->addSpriteFramesWithFile("game_parts_3.plist");
    frames->addSpriteFramesWithFile("cmm_parts_1_en.plist");
    frames->addSpriteFramesWithFile("std_parts_1.plist");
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

}  // namespace test_support
