// The saved records scripts/soak gives its hard and time runs: written by the game's own save code
// (SKYHOP_UPDATE_GOLDENS=1 writes them again), and checked to still open every mode.

#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "base/log.h"
#include "game_fixture.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const std::string kFixture = std::string(SKYHOP_TEST_SOURCE_DIR) + "/data/unlocked/";

TEST(SoakRecords, TheUnlockedRecordsOpenEveryModeAndHaveSeenTheHowTo) {
    kit::setLogToStderr(false);
    const char* update = std::getenv("SKYHOP_UPDATE_GOLDENS");
    if (update && *update && std::string(update) != "0") {
        kit::FileUtils::createDirectories(kFixture);
        test_support::useWritableFolder(kFixture);
        auto manager = std::make_unique<PLXGameManager>();
        manager->getScoreEt(kGameModeNormal)->highScore = 600.0;
        manager->commonEt->isOver100m = true;
        manager->commonEt->isOver500m = true;
        manager->commonEt->isExplain = true;
        manager->saveData();
    }
    // Read from a copy: the checked-in file is never moved aside by a failed read.
    test_support::TempDir copy;
    copy.write(kit::UserDefault::fileName(), test_support::readFile(kFixture + kit::UserDefault::fileName()));
    test_support::useWritableFolder(copy.path());
    auto manager = std::make_unique<PLXGameManager>();
    manager->loadData();
    EXPECT_TRUE(manager->commonEt->isOver100m);
    EXPECT_TRUE(manager->commonEt->isOver500m);
    EXPECT_TRUE(manager->commonEt->isExplain);
    EXPECT_EQ(manager->getScoreEt(kGameModeNormal)->highScore, 600.0);
    kit::UserDefault::purge();
    kit::setLogToStderr(true);
}

}  // namespace
