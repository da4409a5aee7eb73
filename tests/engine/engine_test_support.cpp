/*
 * Gives each engine test the same Director state and drops what the test left behind. SetUp purges
 * before it configures, so settings of an earlier test don't carry over, and frames() steps the
 * main loop by hand, so time passes only when a test asks.
 */
#include "engine_test_support.h"

#include "core/gl_view.h"
#include "core/notification_center.h"
#include "platform/file_utils.h"

namespace kit_test {

void EngineTest::SetUp() {
    kit::Director* d = director();
    d->purge();
    d->setOpenGLView(kit::GLView::createNull(kit::Size(640.f, 1136.f)));
    d->setDesignResolutionSize(320.f, 568.f, kit::ResolutionPolicy::FIXED_WIDTH);
    d->setContentScaleFactor(2.f);
    d->setAnimationInterval(1.0 / 60.0);
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(SKYHOP_TEST_ASSETS);
    files->setSearchResolutionsOrder({"hd"});
}

void EngineTest::TearDown() {
    director()->purge();
    kit::NotificationCenter::getInstance()->purge();
    // Cleared last, so that anything the purges hand to the pool goes too.
    kit::AutoreleasePool::frame()->clear();
}

void EngineTest::frames(int n) {
    for (int i = 0; i < n; ++i) director()->mainLoop();
}

}  // namespace kit_test
