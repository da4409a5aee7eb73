// A whole seeded run under the autoplay policy, played twice: the same frames, heights and log
// lines. Also: the policy plays only through the touch entry points and gets somewhere.
#include "run_harness.h"

#include <gtest/gtest.h>

namespace {

TEST(WholeRun, SeededAutoplayRunsReplayExactly) {
    for (GameMode mode : {kGameModeNormal, kGameModeHard, kGameModeTime100m}) {
        const auto a = playfield_run::playRun(mode, 7u, 60 * 90, true);
        const auto b = playfield_run::playRun(mode, 7u, 60 * 90, true);
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        EXPECT_GT(a.frames, 60);
        EXPECT_GT(a.touches, 2u);
        EXPECT_EQ(a.frames, b.frames);
        EXPECT_EQ(a.heights, b.heights);
        EXPECT_EQ(a.score, b.score);
        EXPECT_EQ(a.playTime, b.playTime);
        EXPECT_EQ(a.touches, b.touches);
        EXPECT_EQ(a.cause, b.cause);
        ASSERT_EQ(a.logs.size(), b.logs.size());
        EXPECT_EQ(a.logs, b.logs);
        // The run climbed, and the log tells its story in the game's own lines.
        EXPECT_GT(a.score, 5.0);
        const auto has = [&](const char* text) {
            for (const auto& line : a.logs) {
                if (line.find(text) != std::string::npos) return true;
            }
            return false;
        };
        EXPECT_TRUE(has("ステージレベル："));
        EXPECT_TRUE(has("右壁に衝突しました！"));
        EXPECT_TRUE(has("左壁に衝突しました！"));
        EXPECT_TRUE(has("★壁蹴りしました。(掴まっているとき)"));
    }
}

TEST(WholeRun, AnotherSeedPlaysADifferentShaft) {
    const auto a = playfield_run::playRun(kGameModeNormal, 7u, 60 * 60, true);
    const auto b = playfield_run::playRun(kGameModeNormal, 8u, 60 * 60, true);
    EXPECT_NE(a.logs, b.logs);
}

}  // namespace
